/*
 * Carries a vehicle from its first hit to its removal. RpcDamage sends a hit to all members, and
 * Damage lowers Health and picks the matching damage effect. DamageMan then watches Health: at
 * zero it runs the burn timer, ejects the occupants, swaps the intact model for the wreck and has
 * the master client schedule removal. Collisions and triggers feed this path, or hit characters
 * and push other vehicles. Repair and ResetVeh raise Health again.
 */
#include "vehicles/vehicle_damage.h"

#include <algorithm>
#include <cmath>

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/network/network_session.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "player/player.h"
#include "vehicles/collision_man.h"
#include "vehicles/the_seat.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

constexpr double kBlastInterval = 0.2;
constexpr float kBurnSeconds = 5.0f;
constexpr float kPushSpeed = 5.0f;
constexpr float kPushLift = 0.2f;
constexpr float kPushScale = 5.0f;
constexpr float kCrashDamageFloor = 5.0f;
constexpr float kRunOverSpeed = 1.0f;
constexpr float kRepairRate = 10.0f;
constexpr float kWreckDelay = 5.0f;
constexpr float kResetLift = 10.0f;

// A character's body parts, whether ragdolled or animated.
bool IsCharacterPart(const GameObject& object) {
    return object.Layer() == layer::Bones || object.GetComponentInParent<Player>() != nullptr;
}

}  // namespace

// Thresholds are absolute health points, not a share of OrigiHealth: 80 gives stage 1, 79 gives
// stage 2, and only zero or less gives stage 4.
int DamageStageFor(float health) {
    if (health >= 100.0f) return 0;
    if (health >= 80.0f) return 1;
    if (health >= 50.0f) return 2;
    if (health > 0.0f) return 3;
    return 4;
}

int CollisionImpactKind(const GameObject& other, bool otherIsVehicle) {
    // Tested before the layer, so a vehicle or metal object counts as kind 1 even on the Bones
    // layer.
    if (otherIsVehicle || other.CompareTag("Metal")) return 1;
    return other.Layer() == layer::Bones ? 2 : 0;
}

bool BlastAllowed(double now, double& damageTimestamp) {
    // A blast accepted at 10.0 blocks others until 10.2. A refused blast leaves the stamp alone,
    // so a stream of blasts cannot extend the block.
    if (damageTimestamp > now) return false;
    damageTimestamp = now + kBlastInterval;
    return true;
}

// ---- Sending and applying damage -----------------------------------------------------------

void VehicleManager::RpcDamage(float Amount, int AttackerId, bool ExplosionDamage) {
    TheAttackerId = AttackerId;
    if (ExplosionDamage && !BlastAllowed(Now(), DamageTimestamp)) return;
    // Armed only when it has run out, so further hits do not prolong the burn. DamageMan counts it
    // down only while Health is zero.
    if (BurnTimestamp <= 0.0f) BurnTimestamp = kBurnSeconds;
    if (NetworkView* view = View()) {
        view->Rpc("Damage", RpcTarget::All, {Amount, AttackerId});
    } else {
        Damage(Amount, AttackerId);
    }
}

void VehicleManager::Damage(float Amount, int AttackerId) {
    // Stopping at zero keeps overkill from pushing Health negative. A zero amount skips this and
    // just refreshes the damage effect, which Repair relies on.
    if (Amount > 0.0f) Health = std::max(Health - Amount, 0.0f);
    UpdateDamageParticles();
    // An NPC driver turns on the local player who hit it, and a cop raises the wanted level,
    // once pedestrian brains and the wanted system exist.
    (void)AttackerId;
}

void VehicleManager::UpdateDamageParticles() {
    WhichParticle(DamageStageFor(Health));
}

void VehicleManager::WhichParticle(int Which) {
    // Damage reaches this on every hit and repair tick, so an unchanged stage must not switch its
    // effect off and on again.
    if (Which == PrevDamageParticle) return;
    const auto stage = [this](int index) -> GameObject* {
        // A vehicle may have fewer effects than stages; a stage without one just shows nothing.
        if (index < 0 || index >= static_cast<int>(ParticlesObj.size())) return nullptr;
        return ParticlesObj[static_cast<std::size_t>(index)].Get();
    };
    if (GameObject* previous = stage(PrevDamageParticle)) previous->SetActive(false);
    if (GameObject* next = stage(Which)) next->SetActive(true);
    PrevDamageParticle = Which;
}

void VehicleManager::Repair(int setamount) {
    RepairTimestamp = Now() + 0.1;
    if (Health < OrigiHealth) {
        // A positive setamount is added at once. Otherwise health grows by 10 per second, for
        // example 0.2 in a 0.02 s frame.
        Health += setamount > 0 ? static_cast<float>(setamount) : DeltaTime() * kRepairRate;
    }
    // Refreshes the damage effect on this member only, without sending anything.
    Damage(0.0f, 0);
}

void VehicleManager::ResetVeh() {
    for (const Ref<TheSeat>& entry : Seats) {
        TheSeat* seat = entry.Get();
        if (seat && seat->IsOpening) seat->CloseTargetTrans();
    }
    // The surplus is taken off again by the hit below: 100 becomes 110, then 100. Going through
    // RpcDamage also refreshes the effect and rearms a burn timer that has run out.
    Health = OrigiHealth + kResetLift;
    RpcDamage(kResetLift, 0, false);
}

// ---- The wreck ---------------------------------------------------------------------------

float VehicleManager::RbdyDirection() const {
    const Rigidbody* body = Rbdy.Get();
    if (!body) return 0.0f;
    const Vector3 velocity = body->Velocity();
    const Vector3 forward = GetTransform().Forward();
    // Only x and y take part, as the hit reaction expects.
    return velocity.x * forward.x + velocity.y * forward.y;
}

void VehicleManager::Eject(Player& occupant) {
    occupant.TheNetworkExitVehicle();
    const Transform& self = GetTransform();
    // The blame goes to the attacker stored by the latest RpcDamage call on this member.
    occupant.RpcVehicleHit(100.0f, 5.0f, self.Position(), self.Forward(), TheAttackerId, "Exploded",
                           RbdyDirection());
}

void VehicleManager::DamageMan() {
    GameObject* wreck = DestroyedHolder.Get();
    GameObject* intact = NonDestroyedHolder.Get();
    if (Health > 0.0f) {
        // Rearms the explosion, so a vehicle restored to health can blow up again.
        exploded_ = false;
        if (wreck && wreck->ActiveSelf()) wreck->SetActive(false);
        if (intact && !intact->ActiveSelf()) intact->SetActive(true);
        return;
    }
    // Reached only at zero health, so the wreck burns for the armed time before anything explodes.
    BurnTimestamp -= DeltaTime();
    if (BurnTimestamp > 0.0f) return;
    // Gathered in a list first, so that ejecting someone cannot disturb the search through the
    // children.
    std::vector<Player*> occupants;
    Object().GetComponentsInChildren(occupants, true);
    for (Player* occupant : occupants) Eject(*occupant);
    // Must be read before the wreck is activated below, since that ends the first time.
    const bool firstTime = !wreck || !wreck->ActiveSelf();
    NetworkSession* session = Session();
    // One client acts for the whole room, so there is a single explosion. The exploded_ flag
    // covers vehicles without a wreck object, for which firstTime stays true on every call.
    if (firstTime && IsMasterClient() && !exploded_) {
        exploded_ = true;
        const Transform& self = GetTransform();
        // The explosion needs a room, but removal is scheduled with or without one.
        if (session && session->InRoom()) {
            session->InstantiateRoomObject("Explosion Prefab", self.Position(), self.Rotation());
        }
        // Offline traffic with an AI driver comes back on the road (Respawn) once
        // self-driving vehicles exist; everything else is removed.
        StartRoutine(MasterDestroy(kWreckDelay));
    }
    if (wreck && !wreck->ActiveSelf()) wreck->SetActive(true);
    if (intact && intact->ActiveSelf()) intact->SetActive(false);
}

Routine VehicleManager::Respawn(float T) {
    co_await WaitSeconds{T};
    Health = OrigiHealth + kResetLift;
    RpcDamage(kResetLift, 0, false);
    DeactivateSiren();
    ResetVeh();
}

Routine VehicleManager::MasterDestroy(float T) {
    co_await WaitSeconds{T};
    // Fetched after the wait, because the session may have changed during the delay.
    NetworkSession* session = Session();
    if (session && View()) {
        session->Destroy(Object());
    } else {
        Context().Destroy(Object());
    }
}

// ---- Pushes and contacts -------------------------------------------------------------------

void VehicleManager::RpcAddForce(float Amount, const Vector3& Dir, const Vector3& HitPoint) {
    if (NetworkView* view = View()) {
        view->Rpc("AddForce", RpcTarget::All, {Amount, Dir, HitPoint});
    } else {
        AddForce(Amount, Dir, HitPoint);
    }
}

void VehicleManager::AddForce(float Amount, const Vector3& Dir, const Vector3& HitPoint) {
    const NetworkView* view = View();
    // Every member receives the push, but only the view's owner applies it; a vehicle without a
    // view applies it directly.
    if ((view && !view->IsMine()) || Dir == Vector3::Zero()) return;
    Transform& self = GetTransform();
    self.SetPosition(self.Position() + Vector3{0.0f, kPushLift, 0.0f});
    if (Rigidbody* body = Rbdy.Get()) {
        // The lift above changed the transform, so the physics proxy is given the same position
        // before the force acts.
        if (body->Proxy()) body->MovePosition(self.Position());
        body->AddForceAtPosition(Dir * Amount * kPushScale, HitPoint, ForceMode::Force);
    }
}

void VehicleManager::OnCollisionEnter(const Collision& collision) {
    if (!collision.object) return;
    const GameObject& other = *collision.object;
    VehicleManager* otherVehicle = VehicleOf(other);
    // Contacts between parts of the same vehicle are ignored.
    if (otherVehicle == this) return;
    const float relative = collision.relativeVelocity.Magnitude();
    const Vector3 point =
        collision.contacts.empty() ? GetTransform().Position() : collision.contacts.front().point;
    // Only the owner sends the push, so one crash is not multiplied by the number of members. At 8
    // m/s and a mass of 1000 the amount is 8000, which AddForce scales by 5.
    if (otherVehicle && IsMine && relative > kPushSpeed && !OfflineRoom()) {
        const Rigidbody* body = Rbdy.Get();
        const float mass = body ? body->Mass() : 1.0f;
        const Vector3 spin = body ? body->AngularVelocity() : Vector3::Zero();
        otherVehicle->RpcAddForce(relative * mass, spin, point);
    }
    const int kind = CollisionImpactKind(other, otherVehicle != nullptr);
    // Comes before the ownership check below, so members that do not own the vehicle also get the
    // impact effect.
    if (CollisionMan* effects = TheCollisionMan.Get()) effects->Coll(point, kind);
    // A prop hit here breaks once breakable props exist.
    if (!IsMine) return;
    // Road pieces and the rest of the props join these checks once they exist.
    const float damage = relative;
    // A relative speed of 5 does no damage, while 6 costs 6 health. Characters are excluded, as
    // OnTriggerEnter deals with running them over.
    if (damage <= kCrashDamageFloor || IsCharacterPart(other)) return;
    const Player* driver = Driver();
    if (driver) {
        // For aircraft the last argument is true, so repeated contacts pass through the blast
        // limit of one hit per 0.2 s.
        RpcDamage(damage, driver->NetworkId(), _VehicleInfo._VehicleType == VehicleType::AirCraft);
    } else {
        RpcDamage(damage, 0, false);
    }
    // Offline, a human crashing into a cop's car draws the police once the wanted system
    // exists.
}

void VehicleManager::OnTriggerEnter(Collider& other) {
    Player* character = other.Object().GetComponentInParent<Player>();
    // The vehicle must be owned here, intact and moving faster than 1, and the character must not
    // be in a vehicle. The ownership test keeps the hit from being sent once per member.
    if (character && Velocity > kRunOverSpeed && !character->TheVehicle && IsMine &&
        Health > 0.0f) {
        const Player* driver = Driver();
        const Transform& self = GetTransform();
        character->RpcVehicleHit(Velocity, Velocity, self.Position(), self.Forward(),
                                 driver ? driver->NetworkId() : 0, "Ran Over", RbdyDirection());
    }
    // Parking spots, props and trailer hitches react here once they exist.
}

void VehicleManager::OnTriggerExit(Collider& /*other*/) {
    // Leaving a parking spot frees it once parking exists.
}

}  // namespace tess
