#pragma once

#include <optional>

namespace tess {

class GameObject;
class Transform;
class Turrent;
class VehicleManager;

// What the gameplay camera and the control reader read of the vehicle a character sits in.
struct VehicleView {
    struct PitchLimits {
        float MaxXRot = 0.0f;
        float MinXRot = 0.0f;
    };

    const Transform* VehCamPos = nullptr;  // pose reference of the vehicle camera
    const Transform* CamPos = nullptr;     // world anchor of the rig
    const Transform* Body = nullptr;       // the vehicle's own transform
    float Velocity = 0.0f;
    bool IsAircraft = false;  // VehicleType AirCraft: aeroplanes and helicopters
    bool IsAeroplane = false;
    // The active vehicle weapon's limits; none without vehicle weapons.
    std::optional<PitchLimits> WeaponPitchLimits;
    // The attached trailer's CamScale; none without a trailer (trailers come later).
    std::optional<float> TrailerCamScale;

    // True for the vehicle's own objects.
    bool Owns(const GameObject& object) const;
};

// The same for a fixed turret a character mans.
struct TurretView {
    const Transform* AimPos = nullptr;
    const Transform* CamPos = nullptr;
    float MaxXRot = 0.0f;
};

// None for no vehicle (or turret).
std::optional<VehicleView> VehicleViewOf(const VehicleManager* vehicle);
// Turrets fill this once they exist; until then none.
std::optional<TurretView> TurretViewOf(const Turrent* turret);

}  // namespace tess
