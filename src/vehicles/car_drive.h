#pragma once

#include <array>
#include <optional>

#include "vehicles/vehicle_types.h"

namespace tess {

// Converts m/s to miles per hour, the unit of the car's speed caps.
inline constexpr float kMilesPerHour = 2.2369363f;

struct CarDriveTuning {
    DriveType DriveTrain = DriveType::RWD;
    float maxTorque = 1000.0f;
    float maxReverseSpeed = 50.0f;  // mph
    float maxSpeed = 150.0f;        // mph
    float handBrakeTorque = 500.0f;
    float maxSteer = 25.0f;
};

// What the car reads this frame.
struct CarDriveInput {
    float V = 0.0f;
    float X = 0.0f;
    bool HandBrake = false;
    float currentSpeed = 0.0f;       // mph
    bool reversing = false;          // from the previous frame
    float localForwardSpeed = 0.0f;  // m/s along the car's z
    std::array<float, 4> rpm{};      // of the four main wheels, after this frame's torque
};

// What the four main wheels get: a value for each wheel it changes, none where a wheel keeps
// its own. Steering also goes to every extra steered wheel.
struct CarDriveOutput {
    float gasMultiplier = 0.0f;
    std::array<std::optional<float>, 4> motorTorque;
    std::array<std::optional<float>, 4> brakeTorque;
    float steerAngle = 0.0f;
    bool reversing = false;
};

// One frame of the drive: the throttle (negative reverses; there is no foot brake) by drive
// train under the speed caps, the steering of the front wheels and the rear hand brake.
CarDriveOutput CarDrive(const CarDriveTuning& tuning, const CarDriveInput& input);

}  // namespace tess
