#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"

namespace tess {

// One gun or launcher of a vehicle, as the vehicle core drives it: the owner fires with
// IsMine true, other members replay the owner's shots with false (the weapon's own fire rate
// applies either way). Concrete weapons derive from it.
class VehicleWeapon : public Behaviour {
public:
    virtual void Shoot(bool IsMine) = 0;
    // The driver's crosshair follows the aimed gun.
    virtual void CrosshairMan() {}
    // Pitch limits of the aimed gun in degrees, read by the vehicle camera.
    float MaxXRot = 30.0f;
    float MinXRot = -10.0f;
};

// Marks a vehicle whose stream carries the weapon block (the aimed gun's state).
class VehicleGun : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
};

}  // namespace tess
