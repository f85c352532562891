/*
 * Works out one frame of a car's drive without touching a wheel; the caller applies the result and
 * passes reversing back in next time, where it selects the speed cap.
 */
#include "vehicles/car_drive.h"

namespace tess {

CarDriveOutput CarDrive(const CarDriveTuning& tuning, const CarDriveInput& input) {
    CarDriveOutput out;
    const float cap = input.reversing ? tuning.maxReverseSpeed : tuning.maxSpeed;
    // Torque cuts out at the cap instead of fading: 149 mph under a cap of 150 gives full torque,
    // 150 none.
    out.gasMultiplier = input.currentSpeed < cap ? 1.0f : 0.0f;
    const float torque = out.gasMultiplier * tuning.maxTorque * input.V;
    // The wheel whose rpm tells a car rolling backwards from one that is stopping.
    int probe = 2;
    switch (tuning.DriveTrain) {
        case DriveType::RWD:
            out.motorTorque[2] = torque;
            out.motorTorque[3] = torque;
            break;
        case DriveType::FWD:
            out.motorTorque[0] = torque;
            out.motorTorque[1] = torque;
            probe = 0;
            break;
        case DriveType::AWD:
            for (auto& wheel : out.motorTorque) wheel = torque;
            break;
    }
    out.reversing =
        input.localForwardSpeed < -0.1f && input.rpm[static_cast<std::size_t>(probe)] < 10.0f;
    out.steerAngle = tuning.maxSteer * input.X;
    // The hand brake leaves the front brakes unset; without it all four are written to zero.
    if (input.HandBrake) {
        out.brakeTorque[2] = tuning.handBrakeTorque;
        out.brakeTorque[3] = tuning.handBrakeTorque;
    } else {
        for (auto& wheel : out.brakeTorque) wheel = 0.0f;
    }
    return out;
}

}  // namespace tess
