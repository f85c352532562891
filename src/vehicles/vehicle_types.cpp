/*
 * Maps a vehicle kind to its folder prefix, slash included; a value outside the four enumerators
 * gives an empty view.
 */
#include "vehicles/vehicle_types.h"

namespace tess {

std::string_view VehicleFolder(VehicleType type) {
    switch (type) {
        case VehicleType::Car:
            return "Cars/";
        case VehicleType::Bike:
            return "Bikes/";
        case VehicleType::AirCraft:
            return "Aircraft/";
        case VehicleType::WaterCraft:
            return "WaterCraft/";
    }
    return {};
}

}  // namespace tess
