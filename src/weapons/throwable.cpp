#include "weapons/throwable.h"

#include "platform/core/engine_context.h"
#include "player/player.h"
#include "weapons/item.h"

namespace tess {

namespace {

constexpr double kThrowTime = 0.5;

}  // namespace

void Throwable::VisitFields(FieldVisitor& v) {
    v.Field("Muzzle", Muzzle);
    v.Field("ThrowObjPref", ThrowObjPref);
    v.Field("WeaponHolder", WeaponHolder);
}

void Throwable::Shoot(bool /*IsMine*/) {
    Item* item = GetComponent<Item>();
    Player* holder = item ? item->Holder() : nullptr;
    if (!holder) return;
    const double now = Context().Time().Time();
    if (holder->ThrowTimestamp > now) return;
    // The throw animation runs while ThrowTimestamp lies ahead; its release event throws
    // the projectile once throwables exist.
    holder->ThrowTimestamp = Context().Time().After(kThrowTime);
    item->PlayEffectSound();
}

}  // namespace tess
