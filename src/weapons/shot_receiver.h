#pragma once

namespace tess {

// Something other than a character that a shot can hurt or break: a vehicle, a damageable
// object or a prop implements it on the object (or a parent) of its colliders. The hit
// resolver asks it first, after characters.
class ShotReceiver {
public:
    struct Reaction {
        int surface = 0;     // a BulletHit::Type value
        float dealt = 0.0f;  // damage shown as a number; 0 shows nothing
    };

    virtual ~ShotReceiver() = default;
    virtual Reaction OnShot(float Damage, int TheShooterId) = 0;
};

}  // namespace tess
