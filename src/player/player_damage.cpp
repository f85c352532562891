// Damage, death and respawn of a character: what every member applies, and the consequences
// that only the victim's owner runs (feed, credits, drops, the wasted screen, the respawn).
#include "player/player_damage.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "match/game_services.h"
#include "match/world.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "player/bones.h"
#include "player/kill_feed.h"
#include "player/model.h"
#include "player/player.h"
#include "player/player_audio.h"
#include "vehicles/veh_lib.h"
#include "weapons/item.h"
#include "weapons/item_lib.h"
#include "weapons/normal_inventory.h"

namespace tess {

namespace {

// Seconds added to the current time at a hit on the local player. The stamp is overwritten, so a
// new hit restarts the wait and does not lengthen it.
constexpr float kRegenerationPauseAfterHit = 5.0f;
// Seconds during which further impacts cost no health. Contact can be reported many times in one
// crash: after a hit at 10.0, health is not reduced again before 12.0, though the knock-back still
// is renewed.
constexpr double kVehicleDamagePause = 2.0;
constexpr double kKnockBackLife = 0.1;
constexpr float kFullHealth = 100.0f;
constexpr float kFullShield = 100.0f;
constexpr int kNpcKillXp = 50;
constexpr float kFollowKillerDelay = 2.0f;
const Vector3 kItemDropRise{0.0f, 1.0f, 0.0f};
constexpr float kItemDropBack = 3.0f;

// Null when the hub is missing, its reference is empty or the object lacks the component, so
// callers test the result.
NormalInventory* NormalInventoryOf(const GameManager* hub) {
    GameObject* object = hub ? hub->TheNormalInventory.Get() : nullptr;
    return object ? object->GetComponent<NormalInventory>() : nullptr;
}

// Where a body part's mass sits: the middle of its drawn box, else its joint. Joints alone
// would put the chest nearer the neck joint than the spine's own joint at the hips.
Vector3 BodyPartCentre(const Bones& bone) {
    const Transform& t = bone.GetTransform();
    const MeshRenderer* shape = bone.GetComponent<MeshRenderer>();
    return shape ? t.TransformPoint(shape->center) : t.Position();
}

// A count from the network is added as at least 0 and never past the counter's range.
int AddCount(int counter, int howMuch) {
    // The room left is found by subtraction because counter + add could itself overflow. A step
    // that does not fit is dropped whole, not cut down to the maximum, and a negative one adds 0,
    // so the counter never goes down.
    const int add = std::max(howMuch, 0);
    return counter > std::numeric_limits<int>::max() - add ? counter : counter + add;
}

// The unit direction runs from the body to the point, not away from it.
Vector3 TowardHit(const Transform& body, const Vector3& at) {
    return (at - body.Position()).Normalized();
}

}  // namespace

// ---- Rules ---------------------------------------------------------------------------------

DamageSplit SplitDamage(float health, float shield, float amount, bool canDamageShield) {
    // The shield absorbs first and the rest falls through to health. Health 100, shield 30 and
    // amount 50 give shield 0 and health 80; with canDamageShield false the shield stays at 30 and
    // health drops to 50.
    if (shield > 0.0f && canDamageShield) {
        const float oldShield = shield;
        shield = std::max(shield - amount, 0.0f);
        // Uses the shield as it was before the hit. The result is zero or negative when the shield
        // took everything: 20 against a shield of 30 gives -10.
        amount -= oldShield;
    }
    // Without this test a negative remainder would add health. The result may fall below zero;
    // ApplyDeath puts it back to 0.
    if (amount > 0.0f) health -= amount;
    return {health, shield};
}

// An empty result means no ragdoll call at all. "Stabbed" is a melee style but is not in this
// list, so it gets the plain drop at the end, with no force and no direction.
std::optional<RagdollCall> DeathRagdollCall(std::string_view style, bool blastApplied) {
    if (style == "Bashed" || style == "Ko'd" || style == "Stomped" || style == "Shot")
        return RagdollCall{true, 20.0f, 2.0f, -5.0f};
    // The blast has thrown the body already; dropping it now would take the push away.
    if (blastApplied) return std::nullopt;
    // Also reached for "Exploded" on a member that does not own the victim, since only the owner
    // applies the blast in Player::Damage.
    return RagdollCall{false, 0.0f, 0.0f, 0.0f};
}

// Full health counts as not having died, so the caller has to pass the health from before the
// refill. Every answer other than Stay guarantees that a world exists.
RespawnPlace ChooseRespawnPlace(bool relocateOnRespawn, bool canRelocateToHospital,
                                bool humanCharacter, float health, bool hasWorld) {
    if (!relocateOnRespawn || health == kFullHealth || !hasWorld) return RespawnPlace::Stay;
    if (!humanCharacter) return RespawnPlace::PathNetwork;
    return canRelocateToHospital ? RespawnPlace::Hospital : RespawnPlace::SpawnPosition;
}

bool IsMeleeStyle(std::string_view style) {
    return style == "Bashed" || style == "Ko'd" || style == "Stomped" || style == "Stabbed";
}

// Several reports of one death can arrive, from the local damage and from the owner. Those within
// kDeathInterval of the first are merged into one credit; a later one starts a new credit that can
// be claimed again.
void KillCredit::Open(int killer, double now, bool reportedByOwner) {
    if (now - openedAt < kDeathInterval) {
        // The owner's word outranks a local guess, and a claimed credit is frozen. If 7 was noted
        // locally and the owner then names 9, the killer becomes 9, and a further local report of
        // 7 changes nothing.
        if (!claimed && (reportedByOwner || !reported)) killerId = killer;
        reported = reported || reportedByOwner;
        return;
    }
    killerId = killer;
    // The deadline counts from the first report. Merged reports return above and do not extend it.
    until = now + kLife;
    openedAt = now;
    reported = reportedByOwner;
    claimed = false;
}

// Succeeds once per opened credit, for the recorded killer only and up to the deadline. A refused
// claim changes nothing, so the right killer can still claim afterwards.
bool KillCredit::Claim(int killer, double now) {
    if (claimed || killerId != killer || now > until) return false;
    claimed = true;
    return true;
}

// ---- Damage --------------------------------------------------------------------------------

void Player::RpcDamage(float Amount, bool CanDamageShield, int AttackerId,
                       const std::string& DeathStyle, const Vector3& DamagePos) {
    // Clamped here and again in Damage, because the receiving member applies the limit it works
    // out for itself.
    const float amount = std::clamp(Amount, 0.0f, Limits().characterHit);
    SendCharacterRpc("Damage", {amount, CanDamageShield, AttackerId, DeathStyle, DamagePos});
}

// Runs on each member that applies the hit. Feedback and the blast come first, then the health
// change, then death; the owner alone goes on to the consequences.
void Player::Damage(float Amount, bool CanDamageShield, int AttackerId,
                    const std::string& DeathStyle, const Vector3& DamagePos) {
    float amount = std::clamp(Amount, 0.0f, Limits().characterHit);
    if (IsLocalPlayer()) {
        RegenerativeWaitTimestamp = Context().Time().After(kRegenerationPauseAfterHit);
        if (GameManager* hub = TheMan.Get()) hub->ShowHurtUi();
        // Before the game starts a hit still shows, sounds and throws the body, but it takes
        // nothing.
        if (!IsGameStarted) amount = 0.0f;
    }
    // A pedestrian or cop owned here takes the attacker as an enemy once the brains exist.
    if (IsMeleeStyle(DeathStyle)) {
        if (PlayerAudio* audio = GetComponentInChildren<PlayerAudio>()) {
            audio->HurtType = DeathStyle;
            audio->PlayEffect(DeathStyle == "Bashed"    ? "MetalHitHurtSound"
                              : DeathStyle == "Stabbed" ? "StabbedHurtSound"
                                                        : "BodyHitHurtSound",
                              0.0f);
        }
        // The owner reacts to the blow (a random reaction 0 to 2) once melee exists.
    }
    // Remembered for ApplyDeath, so that a fatal blast does not start a second ragdoll over the
    // push given here.
    bool blastApplied = false;
    if (DeathStyle == "Exploded" && IsMine && CanRagdoll) {
        SetRagdoll(TowardHit(GetTransform(), DamagePos), kBlastRagdoll.force,
                   kBlastRagdoll.realisticTime, kBlastRagdoll.bodyDirection);
        blastApplied = true;
    }
    // Tested after the blast so that a dead body can still be thrown. It also keeps one death from
    // being counted twice.
    if (HealthAmount <= 0.0f) return;
    const DamageSplit split = SplitDamage(HealthAmount, ShieldAmount, amount, CanDamageShield);
    ShieldAmount = split.shield;
    HealthAmount = split.health;
    if (HealthAmount > 0.0f) return;
    ApplyDeath(AttackerId, DeathStyle, DamagePos, blastApplied);
    // Runs after ApplyDeath, so the credit is open and health is already 0 when the kill is
    // announced.
    if (IsMine) OwnerDeathConsequences(AttackerId, DeathStyle, false);
}

// Takes health directly and leaves the shield alone. The numbers are clamped first, as they come
// from the caller.
void Player::VehicleDamage(float Amount, float Velocity, const Vector3& /*HitPos*/,
                           const Vector3& Direction, int AttackerId, const std::string& DeathStyle,
                           float VehRbdyDir) {
    const double now = Now();
    const float most = Limits().vehicleImpact;
    float amount = std::clamp(Amount, 0.0f, most);
    const float speed = std::clamp(Velocity, 0.0f, most);
    // Clamped on both sides because the sign carries meaning here, unlike amount and speed.
    const float bodyDirection = std::clamp(VehRbdyDir, -most, most);
    // A direction longer than 1 would multiply the push beyond the clamped speed; a shorter one is
    // kept as it is.
    const Vector3 direction = Direction.SqrMagnitude() > 1.0f ? Direction.Normalized() : Direction;
    if (IsLocalPlayer()) {
        RegenerativeWaitTimestamp = Context().Time().After(kRegenerationPauseAfterHit);
        if (GameManager* hub = TheMan.Get()) hub->ShowHurtUi();
        if (!IsGameStarted) amount = 0.0f;
    }
    if (HealthAmount <= 0.0f) return;
    // A zero amount does not start the pause, so a harmless touch cannot shield the character from
    // a real impact right after it.
    if (VehicleDamageWait <= now && amount > 0.0f) {
        VehicleDamageWait = Context().Time().After(kVehicleDamagePause);
        HealthAmount -= amount;
        if (HealthAmount <= 0.0f) {
            // Repeats the state changes of ApplyDeath without its ragdoll, because the impact
            // ragdoll at the end of this method serves for the death too.
            AnimationTempVehicle.Reset();
            AnimationTempSeatVehicle.Reset();
            HealthAmount = 0.0f;
            OpenKillCredit(AttackerId, false);
            if (IsMine) OwnerDeathConsequences(AttackerId, DeathStyle, true);
        }
    }
    // Set even when the pause blocked the damage, so a car that keeps pushing still moves the
    // body.
    VehHitDir = direction;
    HitVelocity = speed;
    VehicleHitTimestamp = now + kKnockBackLife;
    if (IsMine && CanRagdoll) SetRagdoll(direction, speed, 2.0f, bodyDirection);
}

void Player::TAddKills(int HowMuch) {
    Kills = AddCount(Kills, HowMuch);
}

void Player::TAddKilled(int HowMuch) {
    Killed = AddCount(Killed, HowMuch);
}

void Player::RPCShowMessage(int Killer, const std::string& Message) {
    // Comes before the ownership test so that the owner's copy also records the credit as
    // confirmed.
    OpenKillCredit(Killer, true);
    // The victim's owner has written its own line already.
    if (IsMine) return;
    GameManager* hub = TheMan.Get();
    if (!hub) return;
    const Player* local = hub->LocalCharacter();
    ShowKillLine(*hub, OthersFeedLine(hub->GetIdName(Killer),
                                      local ? local->TheName : std::string(), Message, TheName));
}

// The part of a death that every member applies to its own copy. It expects health to have just
// reached zero or less.
void Player::ApplyDeath(int AttackerId, const std::string& DeathStyle, const Vector3& DamagePos,
                        bool blastApplied) {
    OpenKillCredit(AttackerId, false);
    AnimationTempVehicle.Reset();
    AnimationTempSeatVehicle.Reset();
    if (CanRagdoll) {
        if (const std::optional<RagdollCall> call = DeathRagdollCall(DeathStyle, blastApplied)) {
            const Vector3 direction =
                call->towardHit ? TowardHit(GetTransform(), DamagePos) : Vector3::Zero();
            SetRagdoll(direction, call->force, call->realisticTime, call->bodyDirection);
        }
    }
    // A pedestrian or cop owned here reports its death to its brain once the brains exist.
    HealthAmount = 0.0f;
}

// Id 0 and the character's own id mean that nobody else caused the death, so no kill can be
// claimed for it.
void Player::OpenKillCredit(int AttackerId, bool reportedByOwner) {
    if (AttackerId != 0 && AttackerId != NetworkId())
        DeathCredit.Open(AttackerId, Now(), reportedByOwner);
}

// The largest hit that the known items, body-part multipliers and vehicles can produce. Without an
// item library the default limits are returned and nothing is stored.
DamageLimits Player::Limits() {
    if (damageLimits_) return *damageLimits_;
    const GameManager* hub = TheMan ? TheMan.Get() : GameManager::Instance(Context());
    const ItemLib* items = hub ? hub->TheItemLib.Get() : nullptr;
    if (!items) return DamageLimits{};
    const VehLib* vehicles = hub->TheVehLib.Get();
    const DamageLimits limits =
        ComputeDamageLimits(LargestItemDamage(items->TheItems), LargestDamageMultiplier(Object()),
                            vehicles ? FastestVehicleSpeed(vehicles->TheVehicles) : 0.0f);
    // Until its models are here a character's body parts are not known yet.
    const bool hasModel = std::any_of(TheModels.begin(), TheModels.end(),
                                      [](const Ref<Model>& model) { return model.Get(); });
    // Stored only once a model is present; before that each call computes again, or a limit
    // without the body-part multipliers would stick.
    if (hasModel) damageLimits_ = limits;
    return limits;
}

Player* Player::CharacterById(int id) const {
    const GameManager* hub = TheMan.Get();
    GameObject* object = hub ? hub->GetIdGameobject(id) : nullptr;
    return object ? object->GetComponent<Player>() : nullptr;
}

// Runs on the victim's owner for local players and for pedestrians or cops. DeathStyle is taken by
// value because the self-inflicted branch replaces it.
void Player::OwnerDeathConsequences(int AttackerId, std::string DeathStyle, bool vehicleImpact) {
    GameManager* hub = TheMan.Get();
    const bool local = IsLocalPlayer();
    const bool npc = ActiveType == Type::Npc_Citizen || ActiveType == Type::Npc_Cop;
    const bool byOther = AttackerId != 0 && AttackerId != NetworkId();
    if (byOther) {
        Player* attacker = CharacterById(AttackerId);
        if (local || vehicleImpact) ShowMessage(AttackerId, DeathStyle);
        if (local && hub) {
            ShowKillLine(*hub, KilledYouLine(hub->GetIdName(AttackerId), DeathStyle));
            if (TheCam* rig = hub->Cam.Get(); rig && attacker)
                rig->SetTarget(&attacker->GetTransform(), kFollowKillerDelay);
        }
        if (npc && attacker && hub && attacker == hub->LocalCharacter()) {
            ShowKillLine(*hub, YouKilledLine(DeathStyle, TheName));
            // The local player gains kNpcKillXp experience here once experience exists.
            static_cast<void>(kNpcKillXp);
        }
        // The attacker may be gone by now, in which case no kill is added.
        if (attacker && (local || vehicleImpact)) attacker->AddKills(1);
        if (npc) NPCDead(attacker);
    } else {
        const std::string self(vehicleImpact ? kVehicleSelfSabotaged : kSelfSabotaged);
        if (local) {
            ShowMessage(AttackerId, self);
            if (hub) ShowKillLine(*hub, SelfSabotageLine(self));
            DeathStyle = self;
        }
        if (npc) NPCDead(nullptr);
    }
    // What follows concerns the person at this machine; pedestrians and cops are finished here.
    if (!local) return;
    if (hub) hub->ShowWastedUi();
    AddKilled(1);
    LocalPlayerDead();
    // A progression-fail analytics event named after DeathStyle is reported here once
    // analytics exist.
}

void Player::NPCDead(Player* TheKiller) {
    // A player's kill of a pedestrian raises the wanted system's alert, and the cash drop at
    // the body (+0.5 m) is made, once the wanted system and cash exist.
    static_cast<void>(TheKiller);
    // Bare hands and collectible items leave nothing behind.
    const Item* held = TheActiveItem.Get();
    if (held && !held->IsHands && !held->IsCollectibleItem) {
        const Transform& body = GetTransform();
        // One unit up and three behind the body: at (10, 0, 10) facing (0, 0, 1) the drop lands at
        // (10, 1, 7).
        const Vector3 at = body.Position() + kItemDropRise - body.Forward() * kItemDropBack;
        CreateCollectible(held->TheName, at, false, 0, true);
        if (held->IsAimable) CreateCollectible(held->AmmoName, at, false, held->MagSize, true);
    }
    // Done last, since the drop above reads the item that is still active.
    SelectItem(0);
}

void Player::LocalPlayerDead() {
    const NetworkSession* session = SessionOf(Context());
    if (!session || !session->OfflineMode()) return;
    // Switches to slot 0 before the other items are destroyed, so the selection does not rest on
    // one of them.
    PressItemButton(0);
    // Starts at 1 because slot 0 is kept; the list is then cut down to that one entry.
    for (std::size_t slot = 1; slot < TheItems.size(); ++slot) {
        if (Item* item = TheItems[slot].Get()) Context().Destroy(item->Object());
    }
    if (TheItems.size() > 1) TheItems.resize(1);
    if (NormalInventory* inventory = NormalInventoryOf(TheMan.Get())) inventory->ResetInventory();
}

// ---- Respawn -------------------------------------------------------------------------------

void Player::Respawn() {
    const GameMode* mode = Mode();
    if (ActiveType == Type::Player) {
        // Takes the camera back without delay, since OwnerDeathConsequences may have left it
        // following the killer.
        if (const GameManager* hub = TheMan.Get(); hub && hub->Cam && IsLocalPlayer())
            hub->Cam->SetTarget(&GetTransform(), 0.0f);
        ShieldAmount = kFullShield;
        // The wanted level clears (ChangeLevel -1) and a held pizza stack resets here once
        // the wanted system and the pizza job exist.
        if (mode && mode->OfflineMode) Context().Time().SetTimeScale(1.0f);
    }
    // Has to precede the health refill below: ChooseRespawnPlace reads full health as a reason to
    // stay put.
    RelocateOnRespawn();
    if (IsCrouch && CheckShouldStand()) IsCrouch = false;
    NotGroundedTimestamp = 0.0f;
    ReactionTimestamp = 0.0f;
    CombatTimestamp = 0.0f;
    HealthAmount = kFullHealth;
    RemoveRagdoll();
    // A cop re-arms for the wanted level here once the cop brain exists.
    if (ActiveType == Type::Player) PressInventoryAfterRespawn();
}

void Player::RelocateOnRespawn() {
    const GameMode* mode = Mode();
    const GameManager* hub = TheMan.Get();
    World* world = hub ? hub->ActiveWorld.Get() : nullptr;
    if (!mode) return;
    const RespawnPlace place =
        ChooseRespawnPlace(mode->RelocateOnRespawn, mode->CanRelocateToHospital,
                           ActiveType == Type::Player, HealthAmount, world != nullptr);
    Transform* hips = ActiveModel ? ActiveModel->Hips.Get() : nullptr;
    Transform& self = GetTransform();
    switch (place) {
        case RespawnPlace::Stay:
        case RespawnPlace::PathNetwork:
            // Pedestrians and cops are placed by the path manager once paths exist.
            return;
        case RespawnPlace::Hospital:
            // No null test is needed for world, as this place is chosen only when one exists. The
            // camera is realigned only if the move succeeded and the character is the local one.
            if (world->RelocateToHospital(self, hips) && IsLocalPlayer()) RealignCamera();
            return;
        case RespawnPlace::SpawnPosition:
            if (world->RandRelocatePlayer(self, OtherPlayerPositions(), hips) && IsLocalPlayer())
                RealignCamera();
            return;
    }
}

void Player::PressInventoryAfterRespawn() {
    const GameManager* hub = TheMan.Get();
    NormalInventory* inventory = NormalInventoryOf(hub);
    const GameMode* mode = Mode();
    if (!inventory) return;
    // A death match selects button 1 and skips the showcase refresh; the other modes go back to
    // button 0 and show slot 0.
    if (mode && mode->TheMode == TheGameMode::DeathMatch) {
        inventory->PressBtn(1);
        return;
    }
    inventory->PressBtn(0);
    inventory->RefreshShowcase(0, SlotItem(0));
}

// ---- Body parts ----------------------------------------------------------------------------

Bones* Player::GetBoneHit(const Vector3& point) const {
    const Model* model = ActiveModel.Get();
    if (!model) return nullptr;
    std::vector<Bones*> bones;
    model->Object().GetComponentsInChildren(bones, true);
    Bones* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (Bones* bone : bones) {
        // Squared distances order the parts just as real ones do and save the square root.
        const float d = (BodyPartCentre(*bone) - point).SqrMagnitude();
        // On a tie the part found first wins. A model without parts leaves the result null.
        if (d < best) {
            best = d;
            nearest = bone;
        }
    }
    return nearest;
}

}  // namespace tess
