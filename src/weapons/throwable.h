#pragma once

#include <string>

#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "weapons/item_shooter.h"

namespace tess {

class Transform;

// A throwable (grenades) beside its Item: the item's Bullets count how many are carried.
// The throw and the projectile come with the throwables.
class Throwable final : public ItemShooter {
public:
    void VisitFields(FieldVisitor& v) override;
    void Shoot(bool IsMine) override;
    bool IsThrowable() const override { return true; }

    Ref<Transform> Muzzle;
    std::string ThrowObjPref;
    Ref<Transform> WeaponHolder;
    bool ShouldDestroy = false;
};

}  // namespace tess
