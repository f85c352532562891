#include "weapons/rpg.h"

#include "platform/core/engine_context.h"
#include "player/player.h"
#include "weapons/item.h"

namespace tess {

void RPG::VisitFields(FieldVisitor& v) {
    v.Field("Damage", Damage);
    v.Field("WeaponHolder", WeaponHolder);
    v.Field("Muzzle", Muzzle);
    v.Field("ReloadPos", ReloadPos);
    v.Field("Firerate", Firerate);
    v.Field("RPGBullet", RPGBullet);
}

void RPG::Shoot(bool IsMine) {
    const double now = Context().Time().Time();
    if (ShootTimestamp > now) return;
    ShootTimestamp = Context().Time().After(Firerate);
    Item* item = GetComponent<Item>();
    if (!item) return;
    if (IsMine) {
        if (!item->ShouldShoot()) return;
        // The rocket (RPGBullet) is created over the network toward the aim point here once
        // rockets exist.
        item->CheckReload();
        item->CamShake();
    }
    item->PlayEffectSound();
    item->Recoil();
}

}  // namespace tess
