#pragma once

#include <cstdint>

#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "weapons/item_shooter.h"

namespace tess {

class Item;
class Player;
class Transform;

// A hand-held hit-scan gun beside its Item. The owner's shot decides at once what it hits;
// every other member replays its look from the shooter's streamed hit.
class Gun final : public ItemShooter {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

    void Shoot(bool IsMine) override;
    Transform* MuzzlePoint() const override { return Muzzle.Get(); }
    void RefuseShot() override { ShootTimestamp = 0.0; }

    float Damage = 10.0f;
    Ref<Transform> WeaponHolder;
    // Its object is the muzzle flash, shown while a shot is fresh.
    Ref<Transform> Muzzle;
    float Firerate = 0.3f;
    double ShootTimestamp = 0.0;
    // Layers shots pass through.
    std::uint32_t IgnoreLayer = 0;
    Ref<Transform> ReloadPos;

private:
    void FireOwned(Item& item, Player& holder, Transform* ghost);
    void ReplayImpact(const Player& holder);
    void ShowMuzzleFlash(bool shown);
};

// What shots pass through unless a gun's content says otherwise: helpers and sensors.
std::uint32_t DefaultWeaponIgnoreLayer();

}  // namespace tess
