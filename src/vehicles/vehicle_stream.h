#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace tess {

class StreamReader;
class StreamWriter;

// One update of a vehicle's serialization stream. The values travel in this order; each
// optional block (driver, weapon, bike, aircraft) is either all of its values or one none
// value in their place, so a reader tells from the message which blocks it carries.
struct VehicleStreamState {
    bool hasDriver = false;  // the first seat has an occupant on the writer
    float X = 0.0f;
    float V = 0.0f;
    bool HandBrake = false;
    float Velocity = 0.0f;
    float Fuel = 0.0f;

    bool hasWeapon = false;  // only with the driver block, on vehicles with a gun
    std::int32_t HitType = 0;
    Vector3 WeaponRot;
    Vector3 HitPos;
    Vector3 HitNormal;
    bool IsAction = false;
    std::int32_t ActiveWeapon = 0;

    bool IsSpawnEnter = false;
    Vector3 Pos;
    Vector3 Rot;

    bool hasBike = false;
    Vector3 MainRot;
    bool IsCrashed = false;

    bool hasAircraft = false;
    float Throttle = 0.0f;
};

// Checks a received update must pass beyond its shape.
struct VehicleStreamLimits {
    std::int32_t weaponCount = 0;  // ActiveWeapon must index one of them
};

// What a reader may take from an update: a block whose value is out of range keeps the
// reader's own value for that field only.
struct VehicleStreamRead {
    VehicleStreamState state;
    bool hitTypeValid = false;
    bool activeWeaponValid = false;
};

void WriteVehicleStream(const VehicleStreamState& state, StreamWriter& stream);
// False, leaving `out` unusable, when the update is not a vehicle stream: wrong types, a
// missing value, extra values or a non-finite number.
bool ReadVehicleStream(StreamReader& stream, const VehicleStreamLimits& limits,
                       VehicleStreamRead& out);

}  // namespace tess
