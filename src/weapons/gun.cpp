/*
 * Fires a hand-held gun and poses its model. Shoot applies the fire rate and then splits: the
 * owner's copy passes the item's gate, casts its rays and records a hit or a miss, while other
 * copies place a mark from the hit fields held by the shooter. Both paths then show the tracer,
 * play the sound and kick the model back. Update picks the reload, aim or rest pose each frame and
 * keeps the muzzle flash lit while ShootTimestamp lies ahead.
 */
#include "weapons/gun.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/physics/physics_world.h"
#include "player/player.h"
#include "weapons/bullet_hit.h"
#include "weapons/item.h"
#include "weapons/pool.h"
#include "weapons/raycast_shoot.h"
#include "weapons/shot_aim.h"

namespace tess {

namespace {

constexpr float kShotRange = 100.0f;
constexpr float kGhostBlockRange = 20.0f;

// Looks up through the parents, so a hit on a child part of the shooter counts as the shooter too.
bool HitsShooter(const RaycastHit& hit, const Player& shooter) {
    return hit.object && hit.object->GetComponentInParent<Player>() == &shooter;
}

ShotRecord RecordOf(Player& shooter) {
    return {shooter.HitPos, shooter.HitNormal, shooter.HitType};
}

}  // namespace

std::uint32_t DefaultWeaponIgnoreLayer() {
    return LayerMask({"Ignore Raycast", "UI", "Cash", "PlayerTrigger", "TriggerCollider",
                      "Waypoints", "ParkingSpot"});
}

void Gun::VisitFields(FieldVisitor& v) {
    v.Field("Damage", Damage);
    v.Field("WeaponHolder", WeaponHolder);
    v.Field("Muzzle", Muzzle);
    v.Field("Firerate", Firerate);
    v.Field("ReloadPos", ReloadPos);
}

void Gun::Start() {
    const Item* item = GetComponent<Item>();
    const Player* holder = item ? item->Holder() : nullptr;
    IgnoreLayer =
        holder ? ShotIgnoreLayers(*holder, DefaultWeaponIgnoreLayer()) : DefaultWeaponIgnoreLayer();
}

void Gun::OnEnable() {
    // An IgnoreLayer of 0 would make the mask in FireOwned cover every layer, so shots would stop
    // at helpers and sensors. Start replaces this default with one that takes the holder into
    // account.
    if (IgnoreLayer == 0) IgnoreLayer = DefaultWeaponIgnoreLayer();
    if (Transform* holder = WeaponHolder.Get()) {
        holder->SetLocalPosition(Vector3::Zero());
        holder->SetLocalRotation(Quaternion::Identity());
    }
}

void Gun::ShowMuzzleFlash(bool shown) {
    Transform* muzzle = Muzzle.Get();
    // The state is compared first because Update calls this each frame; the object is switched
    // only on a change.
    if (muzzle && muzzle->Object().ActiveSelf() != shown) muzzle->Object().SetActive(shown);
}

void Gun::Update() {
    Item* item = GetComponent<Item>();
    const Player* holder = item ? item->Holder() : nullptr;
    if (!holder) return;
    // Reloading takes precedence over aiming, so the weapon holder keeps the reload pose even with
    // the aim held.
    if (holder->WhichReload != 0.0f) {
        Transform* weapon = WeaponHolder.Get();
        const Transform* pose = ReloadPos.Get();
        if (weapon && pose) {
            weapon->SetLocalPosition(pose->LocalPosition());
            weapon->SetLocalRotation(pose->LocalRotation());
        }
    } else if (holder->IsAiming) {
        if (holder->IsMine && holder->ActiveType == Player::Type::Player) {
            // Called for its side effect, the can't-shoot marker shown while the local player aims
            // at an obstacle; the result isn't needed here.
            if (Transform* muzzle = Muzzle.Get()) item->ObstacleFront(*muzzle);
        }
        item->ResetRecoil();
    } else {
        item->ReturnToRest();
    }
    ShowMuzzleFlash(ShootTimestamp > Context().Time().Time());
}

void Gun::Shoot(bool IsMine) {
    const double now = Context().Time().Time();
    if (ShootTimestamp > now) return;
    // Switching the flash off lets the next Update switch it on again, so each shot enables the
    // object anew even when the previous flash is still lit.
    ShowMuzzleFlash(false);
    // Set before the item's gate runs. With a Firerate of 0.3, a shot at 10.0 blocks others until
    // 10.3. If an obstacle refuses the shot, RefuseShot puts this back to 0, so the next try need
    // not wait.
    ShootTimestamp = Context().Time().After(Firerate);
    Item* item = GetComponent<Item>();
    Player* holder = item ? item->Holder() : nullptr;
    if (!holder) return;
    Transform* ghost = holder->_GhostMuzzleHelper.GhostMuzzle.Get();
    if (!ghost) ghost = Muzzle.Get();
    if (IsMine) {
        // This also spends the round, so it must run once per shot and before any ray is cast.
        if (!item->ShouldShoot()) return;
        FireOwned(*item, *holder, ghost);
    } else {
        ReplayImpact(*holder);
    }
    GameManager* hub = GameManager::Instance(Context());
    Pool* pool = hub ? hub->ThePool.Get() : nullptr;
    // Reads the holder's HitPos, so it has to follow the branch above, where the owner's shot is
    // resolved.
    if (pool && ghost) pool->GetBulletPath(*ghost, holder->HitPos);
    item->PlayEffectSound();
    item->Recoil();
}

void Gun::FireOwned(Item& item, Player& holder, Transform* ghost) {
    const PhysicsWorld* physics = Context().Service<PhysicsWorld>();
    GameManager* hub = GameManager::Instance(Context());
    const Transform* muzzle = Muzzle.Get();
    const Vector3 muzzlePos = muzzle ? muzzle->Position() : holder.GetTransform().Position();
    const std::uint32_t mask = ~IgnoreLayer;
    const bool human = holder.ActiveType == Player::Type::Player;
    // A human aims through PlayerAimRay, any other character straight along the muzzle. The
    // latter's miss point lies 100 units out: from z = 2 facing +z, that is z = 102.
    const AimRay first =
        human ? PlayerAimRay(holder)
              : AimRay{muzzlePos, muzzle ? muzzle->Forward() : holder.GetTransform().Forward()};
    Vector3 missPoint = human ? PlayerMissPoint(holder, first, kShotRange)
                              : first.origin + first.direction.Normalized() * kShotRange;
    RaycastHit hit;
    bool hitSomething = physics && physics->Raycast(first.origin, first.direction, hit, kShotRange,
                                                    mask, QueryTriggers::Ignore);
    if (hitSomething && ghost) {
        // Something close in front of the gun decides over the camera's view: the shot
        // leaves the muzzle toward the point the camera found.
        const bool blocked = physics->Raycast(ghost->Position(), ghost->Forward(), kGhostBlockRange,
                                              mask, QueryTriggers::Ignore);
        // The order matters: the ghost turns to the first ray's hit point before the second ray
        // overwrites hit, and the new miss point uses the turned Forward. If the second ray finds
        // nothing, the shot counts as a miss at that point.
        if (blocked) {
            ghost->LookAt(hit.point);
            missPoint = ghost->Position() + ghost->Forward() * kShotRange;
            hitSomething = physics->Raycast(ghost->Position(), ghost->Forward(), hit, kShotRange,
                                            mask, QueryTriggers::Ignore);
        }
    }
    // A ray that ends on the shooter's own body is treated as a miss, so nobody damages
    // themselves.
    if (hitSomething && HitsShooter(hit, holder)) hitSomething = false;
    if (hitSomething && hub) {
        hub->RaycastShoot(hit, nullptr, &holder, nullptr, Damage, holder.NetworkId(), muzzlePos);
    } else {
        RecordMiss(RecordOf(holder), missPoint);
    }
    if (human) item.CamShake();
    // Runs after the round is spent, so the shot that empties the magazine starts the reload.
    item.CheckReload();
}

void Gun::ReplayImpact(const Player& holder) {
    // With no recorded surface there is nothing to mark, so no pooled mark is taken.
    if (holder.HitType == static_cast<int>(BulletHit::Type::None)) return;
    GameManager* hub = GameManager::Instance(Context());
    Pool* pool = hub ? hub->ThePool.Get() : nullptr;
    BulletHit* mark = pool ? pool->GetBulletHit() : nullptr;
    if (!mark) return;
    // A replayed mark belongs to no object here: the copy knows only where the shot landed.
    mark->GetTransform().SetParent(&pool->GetTransform(), false);
    // Turns the mark's up axis onto the surface normal: on level ground the normal is already up
    // and the rotation is the identity.
    mark->GetTransform().SetPositionAndRotation(
        holder.HitPos, Quaternion::FromToRotation(Vector3::Up(), holder.HitNormal));
    mark->SetType(holder.HitType);
}

}  // namespace tess
