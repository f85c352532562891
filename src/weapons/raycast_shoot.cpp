/*
 * Turns one ray hit into damage, a recorded impact and on-screen feedback. ResolveShot writes the
 * hit point and normal through the shooter's references, lets Decide pick the one target that
 * takes the damage, then records the surface it reports. When the hub has a pool, a mark is placed
 * at the hit and a non-zero damage also gets a number. RecordMiss writes to the same kind of
 * record for a shot that met nothing.
 */
#include "weapons/raycast_shoot.h"

#include <charconv>

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "player/bones.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/bullet_hit.h"
#include "weapons/pool.h"
#include "weapons/shot_receiver.h"

namespace tess {

namespace {

using Surface = BulletHit::Type;

// The comparison is exact, so an empty, unknown or differently cased tag counts as dirt.
int SurfaceOfTag(const std::string& tag) {
    if (tag == "Concrete") return static_cast<int>(Surface::Concrete);
    if (tag == "Water") return static_cast<int>(Surface::Water);
    if (tag == "Metal") return static_cast<int>(Surface::Metal);
    return static_cast<int>(Surface::Dirt);
}

// A hit on a body part, or on a character's capsule (then the nearest body part counts).
ShotOutcome ShootCharacter(Player& victim, const Bones* bone, std::string_view DeathStyle,
                           float Damage, int TheShooterId, const Vector3& HurtPos) {
    // Without a bone the damage goes through unscaled: 20 stays 20, while a bone with a multiplier
    // of 2 makes it 40.
    const float multiplier = bone ? bone->DamageMultiplier : 1.0f;
    ShotOutcome outcome;
    outcome.victim = &victim;
    outcome.dealt = multiplier * Damage;
    outcome.surface = static_cast<int>(Surface::Blood);
    victim.RpcDamage(outcome.dealt, true, TheShooterId, std::string(DeathStyle), HurtPos);
    // A multiplier above 1 takes precedence over the shield, so a bone at 1.5 gives HeadShot even
    // on a shielded victim. At exactly 1 the shield decides, read after the RpcDamage call.
    if (multiplier > 1.0f) {
        outcome.kind = HitShow::HitShowType::HeadShot;
    } else if (victim.ShieldAmount > 0.0f) {
        outcome.kind = HitShow::HitShowType::Shield;
    }
    return outcome;
}

// The first match takes the whole shot, so the order matters: body part, character, receiver,
// vehicle, then plain scenery, which is marked by its tag and takes no damage.
ShotOutcome Decide(const RaycastHit& hit, std::string_view DeathStyle, float Damage,
                   int TheShooterId, const Vector3& HurtPos) {
    GameObject* object = hit.object;
    if (!object) return {};
    // A bone whose TheP is empty does not end the search; the object's parents are still tried for
    // a character.
    if (const Bones* bone = object->GetComponent<Bones>()) {
        if (Player* victim = bone->TheP.Get())
            return ShootCharacter(*victim, bone, DeathStyle, Damage, TheShooterId, HurtPos);
    }
    if (Player* victim = object->GetComponentInParent<Player>()) {
        return ShootCharacter(*victim, victim->GetBoneHit(hit.point), DeathStyle, Damage,
                              TheShooterId, HurtPos);
    }
    // Asked before the vehicle test, so an object that has both a receiver and a VehicleManager
    // above it is damaged once, through OnShot.
    if (ShotReceiver* receiver = object->GetComponentInParent<ShotReceiver>()) {
        const ShotReceiver::Reaction reaction = receiver->OnShot(Damage, TheShooterId);
        return {reaction.surface, reaction.dealt, HitShow::HitShowType::Simple, nullptr};
    }
    if (VehicleManager* vehicle = object->GetComponentInParent<VehicleManager>()) {
        vehicle->RpcDamage(Damage, TheShooterId, false);
        return {static_cast<int>(Surface::Metal), Damage, HitShow::HitShowType::Simple, nullptr};
    }
    return {SurfaceOfTag(object->Tag()), 0.0f, HitShow::HitShowType::Simple, nullptr};
}

void ShowMark(Pool& pool, const RaycastHit& hit, int surface) {
    BulletHit* mark = pool.GetBulletHit();
    if (!mark) return;
    Transform& t = mark->GetTransform();
    // The rotation turns the mark's up axis onto the surface normal.
    t.SetPositionAndRotation(hit.point, Quaternion::FromToRotation(Vector3::Up(), hit.normal));
    // The mark sticks to what it hit and moves with it.
    if (hit.object) t.SetParent(&hit.object->GetTransform(), true);
    mark->SetType(surface);
}

void ShowNumber(GameManager& hub, Pool& pool, Vector3 at, bool humanShooter,
                const ShotOutcome& outcome) {
    HitShow* number = pool.GetHitShow();
    if (!number) return;
    // The human player sees it where the camera rig's aim met the world.
    const TheCam* rig = hub.Cam.Get();
    // Stays null for other shooters, without a rig or when the rig has no HitPos; the number then
    // keeps the hit point passed in.
    if (const Transform* aimed = humanShooter && rig ? rig->HitPos.Get() : nullptr)
        at = aimed->Position();
    number->GetTransform().SetPosition(at);
    number->FaceMainCamera();
    number->SetText(DamageNumberText(outcome.dealt));
    number->HitType(static_cast<int>(outcome.kind), &hub);
}

}  // namespace

std::string DamageNumberText(float dealt) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, dealt);
    // std::to_chars writes no terminator, so the text is cut at result.ptr. 12.5 gives "12.5" and
    // 30 gives "30", with no trailing zeros.
    return std::string(buffer, result.ptr);
}

// The record is passed by value but holds references, so these writes reach the shooter's own
// fields. HitNormal keeps its previous value.
void RecordMiss(ShotRecord shooter, const Vector3& missPoint) {
    shooter.HitType = static_cast<int>(Surface::None);
    shooter.HitPos = missPoint;
}

ShotOutcome ResolveShot(GameManager& hub, const RaycastHit& hit, ShotRecord shooter,
                        std::string_view DeathStyle, bool humanShooter, float Damage,
                        int TheShooterId, const Vector3& HurtPos) {
    shooter.HitPos = hit.point;
    shooter.HitNormal = hit.normal;
    const ShotOutcome outcome = Decide(hit, DeathStyle, Damage, TheShooterId, HurtPos);
    shooter.HitType = outcome.surface;
    Pool* pool = hub.ThePool.Get();
    // Damage and the record are already done here, so a hub without a pool loses just the visuals.
    if (!pool) return outcome;
    ShowMark(*pool, hit, outcome.surface);
    if (outcome.dealt != 0.0f) ShowNumber(hub, *pool, hit.point, humanShooter, outcome);
    return outcome;
}

}  // namespace tess
