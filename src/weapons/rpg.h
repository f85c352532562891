#pragma once

#include <string>

#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "weapons/item_shooter.h"

namespace tess {

class Transform;

// The rocket launcher beside its Item. Its magazine, fire rate, reload and recoil work here;
// the rocket itself and its blast come with the throwables and explosions.
class RPG final : public ItemShooter {
public:
    void VisitFields(FieldVisitor& v) override;
    void Shoot(bool IsMine) override;
    Transform* MuzzlePoint() const override { return Muzzle.Get(); }

    float Damage = 100.0f;
    Ref<Transform> WeaponHolder;
    Ref<Transform> Muzzle;
    Ref<Transform> ReloadPos;
    float Firerate = 2.0f;
    double ShootTimestamp = 0.0;
    std::string RPGBullet;
};

}  // namespace tess
