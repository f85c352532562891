#pragma once

#include <optional>

namespace tess {

class GameObject;
class Transform;
class Turrent;
class VehicleManager;

// The gameplay camera's and the control reader's view of a vehicle. The vehicle core
// implements it and answers VehicleViewOf; until then no character has a vehicle to look
// at and the camera keeps to the on-foot poses.
class VehicleView {
public:
    virtual ~VehicleView() = default;
    // Pose reference of the vehicle camera (local position and rotation are the goals).
    virtual Transform* VehCamPos() const = 0;
    // World anchor of the rig in the vehicle.
    virtual Transform* CamPos() const = 0;
    virtual Transform& VehicleTransform() const = 0;
    virtual float Velocity() const = 0;
    // VehicleType AirCraft: aeroplanes and helicopters.
    virtual bool IsAircraft() const = 0;
    virtual bool IsAeroplane() const = 0;
    // Pitch limits of the active vehicle weapon; none for a vehicle without weapons.
    struct PitchLimits {
        float MaxXRot = 0.0f;
        float MinXRot = 0.0f;
    };
    virtual std::optional<PitchLimits> WeaponPitchLimits() const = 0;
    // The attached trailer's CamScale; none without a trailer.
    virtual std::optional<float> TrailerCamScale() const = 0;
    // True for the vehicle's own objects and those of its attached trailer.
    virtual bool Owns(const GameObject& object) const = 0;
};

// The same for a fixed turret a character mans.
class TurretView {
public:
    virtual ~TurretView() = default;
    virtual Transform* AimPos() const = 0;
    virtual Transform* CamPos() const = 0;
    virtual float MaxXRot() const = 0;
};

// Null for none; filled by the vehicle core and the turrets.
const VehicleView* VehicleViewOf(const VehicleManager* vehicle);
const TurretView* TurretViewOf(const Turrent* turret);

}  // namespace tess
