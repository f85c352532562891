/*
 * Defines the vehicle kinds and sub-types, their name tables and the structs that describe a
 * vehicle by them. Each EnumNames table is indexed by the enumerator's number, so enum and table
 * must change together. SubType and VehicleInfo hand their members to a FieldVisitor under fixed
 * string keys.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/fields.h"

namespace tess {

// The kind of a vehicle; it also names the template's resource folder.
enum class VehicleType : std::int32_t { Car = 0, Bike = 1, AirCraft = 2, WaterCraft = 3 };
// Catalogue sub-types for the shop and vehicle lists; no behaviour branches on them.
enum class CarTypes : std::int32_t {
    None = 0,
    Sedan = 1,
    SUV = 2,
    Convertible = 3,
    Sports_Car = 4,
    Armored_Car = 5
};
enum class BikeTypes : std::int32_t {
    None = 0,
    Scooter = 1,
    Standard = 2,
    Sports_Bike = 3,
    Cruiser = 4,
    Dirt_Bike = 5
};
enum class AircraftType : std::int32_t { None = 0, Jet = 1, Prop_Aeroplane = 2, Helicopter = 3 };
enum class WaterCraftTypes : std::int32_t {
    None = 0,
    Boats = 1,
    Ships = 2,
    Hovercraft = 3,
    Submarines = 4
};
// Which wheels of a car get motor torque.
enum class DriveType : std::int32_t { RWD = 0, FWD = 1, AWD = 2 };

// Names are matched by position: AirCraft is 2, so its name is the third entry. Too few entries
// would still compile and leave empty names at the end.
template <>
struct EnumNames<VehicleType> {
    static constexpr std::array<std::string_view, 4> Names{"Car", "Bike", "AirCraft", "WaterCraft"};
};
// The specialisations stand ahead of the structs below because C++ wants them declared before any
// use that would instantiate them.
template <>
struct EnumNames<CarTypes> {
    static constexpr std::array<std::string_view, 6> Names{
        "None", "Sedan", "SUV", "Convertible", "Sports_Car", "Armored_Car"};
};
template <>
struct EnumNames<BikeTypes> {
    static constexpr std::array<std::string_view, 6> Names{"None",        "Scooter", "Standard",
                                                           "Sports_Bike", "Cruiser", "Dirt_Bike"};
};
template <>
struct EnumNames<AircraftType> {
    static constexpr std::array<std::string_view, 4> Names{"None", "Jet", "Prop_Aeroplane",
                                                           "Helicopter"};
};
template <>
struct EnumNames<WaterCraftTypes> {
    static constexpr std::array<std::string_view, 5> Names{"None", "Boats", "Ships", "Hovercraft",
                                                           "Submarines"};
};
template <>
struct EnumNames<DriveType> {
    static constexpr std::array<std::string_view, 3> Names{"RWD", "FWD", "AWD"};
};

// The resource folder of a vehicle kind: "Cars/", "Bikes/", "Aircraft/", "WaterCraft/".
std::string_view VehicleFolder(VehicleType type);

// Holds one sub-type per vehicle kind, each None by default. Nothing here ties the filled field to
// the vehicle's kind, so code that fills it must pick the matching one.
struct SubType {
    CarTypes _CarType = CarTypes::None;
    BikeTypes _BikeType = BikeTypes::None;
    AircraftType _AircraftType = AircraftType::None;
    WaterCraftTypes _WaterCraftTypes = WaterCraftTypes::None;
    void VisitFields(FieldVisitor& v) {
        // The key repeats the member's name as text, so renaming the member does not change the
        // key by itself.
        v.Field("_CarType", _CarType);
        v.Field("_BikeType", _BikeType);
        v.Field("_AircraftType", _AircraftType);
        v.Field("_WaterCraftTypes", _WaterCraftTypes);
    }
};

struct VehicleInfo {
    std::string CodeName;
    // The enum has a fixed underlying type and can hold numbers without an enumerator, which is
    // why VehicleFolder has a fallback.
    VehicleType _VehicleType = VehicleType::Car;
    SubType _SubType;
    void VisitFields(FieldVisitor& v) {
        v.Field("CodeName", CodeName);
        v.Field("_VehicleType", _VehicleType);
        v.Field("_SubType", _SubType);
    }
};

}  // namespace tess
