/*
 * Runs a character frame by frame, whether this member owns it or shows a copy of it. Start finds
 * the controller and hub and loads the models; after that Update picks the alive or the dead frame
 * by HealthAmount. An alive frame runs the owned or the remote steps, then the steps both share,
 * and finally settles the held item and the animator layers. The steps talk through fields: input
 * leaves X and V for the move, and the move leaves IsGrounded for the animation and foot tucking.
 * MoveStep works on a copy of that state, which is captured before it and written back after it.
 */
#include "player/player.h"

#include <algorithm>
#include <cmath>

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "match/game_services.h"
#include "match/spawn_points.h"
#include "match/world.h"
#include "platform/animation/animator.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/footsteps_man.h"
#include "player/ik_control.h"
#include "player/jump_helper.h"
#include "player/model.h"
#include "player/player_audio.h"
#include "weapons/item.h"
#include "player/player_rpcs.h"

namespace tess {

namespace {

constexpr float kSpawnIslandRadius = 500.0f;
constexpr float kFloorHeight = -100.0f;
constexpr float kHardLandingSeconds = 1.0f;
constexpr float kStandUpCheckDistance = 2.0f;
constexpr float kJumpRequestLife = 0.1f;
constexpr float kRegenerationInterval = 2.0f;
constexpr float kRegenerationStep = 5.0f;
constexpr float kRespawnDelay = 3.0f;

}  // namespace

void Player::VisitFields(FieldVisitor& v) {
    v.Field("VehicleAnimationsTest", VehicleAnimationsTest);
    v.Field("ActiveType", ActiveType);
    v.Field("HealthAmount", HealthAmount);
    v.Field("ShieldAmount", ShieldAmount);
    v.Field("TheName", TheName);
    v.Field("OnLobby", OnLobby);
    v.Field("speed", speed);
    v.Field("jumpSpeed", jumpSpeed);
    v.Field("gravity", gravity);
    v.Field("RotSpeed", RotSpeed);
    v.Field("ModelHolder", ModelHolder);
    v.Field("ModelNames", ModelNames);
    v.Field("BackHolder", BackHolder);
    v.Field("JumpHelperHolder", JumpHelperHolder);
    v.Field("JumpHelper", JumpHelper);
    v.Field("ItemHolder", ItemHolder);
    v.Field("TheItems", TheItems);
    v.Field("MuzzleHelper", MuzzleHelper);
    v.Field("ThePhone", ThePhone);
    v.Field("PlayerTriggerChecker", PlayerTriggerChecker);
    v.Field("_SwimPart", _SwimPart);
    v.Field("_ParachutePart", _ParachutePart);
    v.Field("_BikeAnim", _BikeAnim);
    v.Field("_GhostMuzzleHelper", _GhostMuzzleHelper);
}

// ---- Small helpers ---------------------------------------------------------------------

double Player::Now() const {
    return Context().Time().Time();
}
float Player::DeltaTime() const {
    return Context().Time().DeltaTime();
}
Prefs* Player::GetPrefs() const {
    return PrefsOf(Context());
}

GameMode* Player::Mode() const {
    const GameManager* hub = TheMan.Get();
    return hub ? hub->ActiveMode.Get() : nullptr;
}

// LaunchTimestamp holds the end of the launch, not its start, so this is true until the clock
// reaches it.
bool Player::Launched() const {
    return _ParachutePart.LaunchTimestamp > Now();
}

// Both timestamps are end times; an entry or an exit still running is enough.
bool Player::InAnimatedVehicleMove() const {
    const double now = Now();
    return VehicleAnimationTimestamp > now || ExitTimestamp > now;
}

bool Player::InVehicleOrTurret() const {
    return TheVehicle || InTurrent || _Turrent;
}

int Player::NetworkId() const {
    const NetworkView* view = GetComponent<NetworkView>();
    return view ? view->ViewId() : 0;
}

// The lobby has to be ruled out by itself, because Start sets IsMine on a lobby character too.
bool Player::IsLocalPlayer() const {
    return IsMine && ActiveType == Type::Player && !OnLobby;
}

void Player::AnimSetBool(std::string_view name, bool value) {
    if (Animator* anim = Anim.Get()) anim->SetBool(name, value);
}

void Player::AnimSetFloat(std::string_view name, float value) {
    if (Animator* anim = Anim.Get()) anim->SetFloat(name, value);
}

std::optional<Vector3> Player::CameraEuler() const {
    // Without a gameplay camera the character keeps its own heading.
    const GameManager* hub = TheMan.Get();
    const TheCam* rig = hub ? hub->Cam.Get() : nullptr;
    if (!rig) return std::nullopt;
    return rig->GetTransform().EulerAngles();
}

void Player::RealignCamera() {
    const GameManager* hub = TheMan.Get();
    if (TheCam* rig = hub ? hub->Cam.Get() : nullptr) rig->AlignCamLook();
}

// ---- Set-up ------------------------------------------------------------------------------

void Player::Awake() {
    if (NetworkView* view = GetComponent<NetworkView>()) RegisterCharacterRpcs(*this, *view);
}

void Player::Start() {
    Prefs* prefs = GetPrefs();
    // The cast to int matters for an empty list: the size as an unsigned number minus 1 would wrap
    // to a huge value, while here the limit becomes -1 and the choice is reset to 0.
    if (prefs && prefs->GetInt("PlayerSelected", 0) > static_cast<int>(ModelNames.size()) - 1) {
        prefs->SetInt("PlayerSelected", 0);
    }
    controller = GetComponent<CharacterController>();
    // A copy follows its streamed pose from its first frame on; until the first message that
    // pose is where the character was created, not the world origin.
    _NetworkTrans.Pos = GetTransform().Position();
    _NetworkTrans.Rot = GetTransform().EulerAngles();
    // TheModels runs parallel to ModelNames, and LoadModel writes into it by index, so it needs
    // its full size before any model is loaded.
    TheModels.resize(ModelNames.size());
    LoadModels(prefs ? prefs->GetInt("PlayerSelected", 0) : 0);

    LayerMaskSetup();
    CanRagdoll = true;
    if (const NetworkView* view = GetComponent<NetworkView>()) IsMine = view->IsMine();

    // A lobby character stops here, before the hub is looked up and before any join is announced.
    // Update has a matching early return for it.
    if (OnLobby) {
        IsMine = true;
        ResetObjs();
        return;
    }
    GameManager* hub = GameManager::Instance(Context());
    TheMan = hub;
    // The mode overrides the true set above; without a hub or an active mode ragdolls stay on.
    if (const GameMode* mode = Mode()) CanRagdoll = mode->CanRagdoll;
    if (hub && !hub->IsNormalInventory) TheItems.resize(TheItems.size() + 3);

    if (IsMine && ActiveType == Type::Player) {
        SetUpLocalPlayer();
    } else if (IsMine) {
        BackblingSelected = 0;
        SelectBackBling(0);
        SetUpModel(ActiveModelInt);
    } else {
        // A copy starts on model 0. Once ActiveModelInt names another loaded model, UniversalMan
        // sees the mismatch and switches.
        SetUpModel(0);
        if (hub) hub->NewPlayerJoined(*this);
    }
}

// Fills TheModels according to the character's type. A citizen loads one model and keeps its index
// in the full list, a cop loads one and shrinks the list to it, and a player loads either the
// whole list or just the selected entry. Slots that were not loaded stay empty, which SetUpModel
// allows for.
void Player::LoadModels(int selected) {
    if (ModelNames.empty()) return;
    GameManager* hub = GameManager::Instance(Context());
    const int count = static_cast<int>(ModelNames.size());
    switch (ActiveType) {
        case Type::Npc_Citizen: {
            ActiveModelInt =
                hub ? hub->GetNpcCharacter(ModelNames) : Context().Rng().Range(0, count);
            LoadModel(static_cast<std::size_t>(ActiveModelInt));
            return;
        }
        case Type::Npc_Cop:
        case Type::Null: {
            const std::string name =
                ModelNames[static_cast<std::size_t>(Context().Rng().Range(0, count))];
            // The list is cut down to the drawn name so that index 0 is the right one from here
            // on: a draw of 1 from A, B, C leaves just B, with ActiveModelInt at 0.
            ModelNames = {name};
            TheModels.resize(1);
            ActiveModelInt = 0;
            LoadModel(0);
            return;
        }
        case Type::Player: {
            const NetworkSession* session = SessionOf(Context());
            const bool offline = session && session->OfflineMode();
            // In an online session, or without a hub, the whole list is loaded so that SetUpModel
            // can switch to any entry. Offline the selected model is enough, and a selection
            // outside the list loads nothing.
            if (!hub || !offline) {
                for (std::size_t i = 0; i < ModelNames.size(); ++i) LoadModel(i);
            } else if (selected >= 0 && selected < count) {
                LoadModel(static_cast<std::size_t>(selected));
            }
            return;
        }
    }
}

void Player::LoadModel(std::size_t index) {
    if (index >= ModelNames.size()) return;
    Transform* holder = ModelHolder.Get();
    // Without a model holder the model hangs directly under the character.
    if (!holder) holder = &GetTransform();
    GameObject* model = Instantiate(Context(), "CharacterModels/" + ModelNames[index],
                                    holder->Position(), holder->Rotation(), holder);
    if (model) TheModels[index] = model->GetComponent<Model>();
}

void Player::SetUpLocalPlayer() {
    const Prefs* prefs = GetPrefs();
    // The name is read first because both the session nickname and the join notice below depend on
    // it.
    TheName = prefs ? prefs->GetString("TheName", "") : std::string();
    ActiveModelInt = prefs ? prefs->GetInt("PlayerSelected", 0) : 0;
    SetUpModel(ActiveModelInt);
    if (NetworkSession* session = SessionOf(Context())) session->SetNickName(TheName);
    if (GameManager* hub = TheMan.Get()) {
        hub->LocalPlayerSetup(Object());
        hub->ShowInfo("Join", this, "");
    }
    ResetObjs();
    if (GameObject* trigger = PlayerTriggerChecker.Get()) trigger->SetActive(true);
}

// Shows the model at Which and hides the others, then points ActiveModel and Anim at it. An index
// outside the list, or an empty slot, hides all of them and leaves ActiveModel and Anim on the
// earlier model.
void Player::SetUpModel(int Which) {
    for (std::size_t i = 0; i < TheModels.size(); ++i) {
        if (Model* model = TheModels[i].Get())
            model->Object().SetActive(static_cast<int>(i) == Which);
    }
    if (Which < 0 || Which >= static_cast<int>(TheModels.size())) return;
    Model* model = TheModels[static_cast<std::size_t>(Which)].Get();
    if (!model) return;
    ActiveModel = model;
    Anim = model->GetComponentInChildren<Animator>();
    // Back item and phone placement on the new model belong to the outfit step.
}

void Player::LayerMaskSetup() {
    HeightIgnoreCheckLayers = LayerMask({"Player", "Bones", "PlayerClient"});
    _SwimPart.layer_mask = LayerMask({"Water"});
    _ParachutePart.layer_mask = LayerMask({"Default", "Water", "Bones", "Player"});
    // Lists what the stand-up ray passes through; CheckShouldStand inverts it before the cast.
    crouchIgnoreLayers = LayerMask({"Player", "Bones"});
}

// ---- The driver --------------------------------------------------------------------------

void Player::Update() {
    if (OnLobby) {
        Animator* anim = Anim.Get();
        // The state is asked for just when layer 0 is not in it yet, so the idle is not requested
        // anew every frame.
        if (anim && !anim->GetCurrentStateInfo(0).IsName("LobbyIdle")) anim->Play("LobbyIdle", 0);
        return;
    }
    if (HealthAmount > 0.0f) {
        AliveFrame();
    } else {
        DeadFrame();
    }
}

void Player::AliveFrame() {
    AnimSetBool("IsDead", false);
    // These two count elapsed seconds instead of holding a clock time. A dead frame puts
    // ReviveTimestamp at -5, so after a revival it takes five seconds alive to climb back to 0.
    DeadTimestamp = 0.0f;
    ReviveTimestamp += DeltaTime();
    if (ActiveType == Type::Player && TheMan && TheMan->GetKeyDown('7')) ReplaceModel("CopRigged");
    if (IsMine) {
        OwnedSteps();
    } else {
        RemoteSteps();
    }
    UniversalMan();
    AnimSetBool("IsCrouch", IsCrouch);
    const Item* slotItem = (ActiveItem >= 0 && ActiveItem < static_cast<int>(TheItems.size()))
                               ? TheItems[static_cast<std::size_t>(ActiveItem)].Get()
                               : nullptr;
    // Selects again when the active slot's content no longer matches the item in hand, for example
    // after the slot was emptied or refilled, and on each frame until IkRefreshTimestamp has
    // passed.
    if (slotItem != TheActiveItem.Get() || IkRefreshTimestamp > Now()) SelectItem(ActiveItem);
    // Runs last, since it reads the aiming, reload, phone and held-item state that the steps above
    // settle.
    SetLayers();
}

// InputMan comes first so that MoveMan uses this frame's X and V. AnimMan, however, reads
// AnimDirection, which AnimNormalize works out later in UniversalMan, so the walk blend trails the
// input by one frame.
void Player::OwnedSteps() {
    InputMan();
    MoveMan();
    LogicMan();
    AnimMan();
    VehicleMan();
    ActiveNameMan();
    if (ActiveType == Type::Player) {
        const NetworkSession* session = SessionOf(Context());
        IsMasterPlayer = session && session->IsMasterClient();
        RegenerativeHealthMan();
    }
    TurrentMan();
}

void Player::RemoteSteps() {
    CanvasHolderMan();
    ClientAiMan();
    ClientItemMan();
}

void Player::DeadFrame() {
    ReviveTimestamp = -5.0f;
    SetColliderEnabled(false);
    if (CanRagdoll) {
        RagdollMan();
    } else {
        AnimSetBool("IsDead", true);
    }
    if (IsMine) {
        // Asked again each dead frame until slot 0 is the active one.
        if (ActiveType == Type::Player && ActiveItem != 0) PressItemButton(0);
        if (CanRagdoll) {
            Transform* hips = ActiveModel ? ActiveModel->Hips.Get() : nullptr;
            // A character that was already ragdolled when it died keeps that ragdoll.
            if (!IsRagdolled) {
                SetRagdoll(Vector3::Zero(), 0.0f, 1.0f, 0.0f);
            } else if (hips && !hips->Parent()) {
                // Loose hips are moved by physics, so the character trails them at 0.7 above. The
                // parent test is needed: hips still attached below this transform would be carried
                // along by the move, and the character would climb 0.7 each frame.
                GetTransform().SetPosition(hips->Position() + Vector3{0.0f, 0.7f, 0.0f});
            }
        }
        const GameMode* mode = Mode();
        // DeadTimestamp counts seconds spent dead and grows below, after this test. Without an
        // active mode there is no respawn.
        if (DeadTimestamp > kRespawnDelay && mode && mode->CanRespawn) Respawn();
    }
    DeadTimestamp += DeltaTime();
    SetLayerWeights(0, 0, 0, 0, 0);
    ResetIkGoals();
}

// The arguments map to animator layers 1 to 5 in order, and the base layer 0 is left alone. Layers
// the model does not have are skipped: with three layers in total, aim and reload are set and the
// rest ignored.
void Player::SetLayerWeights(float aim, float reload, float emote, float phone, float ragdoll) {
    Animator* anim = Anim.Get();
    if (!anim) return;
    const float weights[] = {aim, reload, emote, phone, ragdoll};
    for (int layer = 1; layer <= 5; ++layer) {
        if (layer < anim->LayerCount()) anim->SetLayerWeight(layer, weights[layer - 1]);
    }
}

// Picks one pose layer, and the first case that applies wins: getting up from a ragdoll, phone,
// emote, reload, then aiming or throwing. With none of them the five layers go to 0 and the base
// layer shows. The order matters, since several of these states can hold at once.
void Player::SetLayers() {
    if (FromRagdolledSetup) {
        SetLayerWeights(0, 0, 0, 0, 1);
        return;
    }
    IKControl* ik = ActiveModel ? ActiveModel->GetComponent<IKControl>() : nullptr;
    // An owned character using the phone's camera falls through to the cases below; a copy takes
    // the phone pose whenever OnPhone is set.
    if (OnPhone && (!IsMine || !PhoneInCameraMode())) {
        SetLayerWeights(0, 0, 0, 1, 0);
        const bool gliding = !TheVehicle && !InTurrent && _ParachutePart.IsGliding;
        // The hand goals would pull the arms back to the glider or the item and spoil the phone
        // pose.
        if (ik && (gliding || (HoldsItem() && !TheVehicle))) ik->ClearHands();
        return;
    }
    if (ActiveEmote != 0.0f) {
        SetLayerWeights(0, 0, 1, 0, 0);
        return;
    }
    Transform* weaponPoint = ActiveModel ? ActiveModel->WeaponTrans.Get() : nullptr;
    if (WhichReload != 0.0f) {
        SetLayerWeights(0, 1, 0, 0, 0);
        // While reloading, the item sits at the model's RH point; in the cases below it goes back
        // to the weapon point.
        PlaceHeldItem(ActiveModel ? ActiveModel->RH.Get() : nullptr);
    } else if ((IsAiming && HoldsAimableItem()) || IsThrow) {
        SetLayerWeights(1, 0, 0, 0, 0);
        PlaceHeldItem(weaponPoint);
    } else {
        SetLayerWeights(0, 0, 0, 0, 0);
        PlaceHeldItem(weaponPoint);
        // Gliding goes before the held item, so the hands are not drawn to a weapon while the
        // glide pose needs them.
        if (ik && Launched() && _ParachutePart.IsGliding) {
            ik->ClearHands();
        } else if (HoldsItem()) {
            ApplyItemHandGoals();
        }
    }
}

// ---- Per-frame managers ------------------------------------------------------------------

void Player::LogicMan() {
    InGameTime += DeltaTime();
    IsThrow = ThrowTimestamp > Now();
    // Applies again on every frame spent below the floor. It ends with the character's death,
    // because a dead frame does not run this step.
    if (GetTransform().Position().y < kFloorHeight) {
        RpcDamage(100.0f, false, 0, "self sabotaged", Vector3::Zero());
    }
}

void Player::AnimMan() {
    const bool onFoot = !TheVehicle;
    AnimSetFloat("X", onFoot ? AnimDirection.x : 0.0f);
    AnimSetFloat("V", onFoot ? AnimDirection.y : 0.0f);
    // The character content's fall pose follows the same 0.1 s grace as the foot tucking,
    // so a step down does not flash it.
    AnimSetBool("IsGrounded", IsGrounded || NotGroundedTimestamp <= 0.1f);
    // Turning the spine, aim point and muzzle toward the aim target belongs to the held items.
}

void Player::ActiveNameMan() {
    // Each slot adds its name and a comma, the last slot included, so a name's place in the list
    // gives its slot: names A and B become "A,B,".
    std::string names;
    for (std::size_t slot = 0; slot < TheItems.size(); ++slot) {
        names += SlotItemName(slot);
        names += ',';
    }
    ActiveItemName = std::move(names);
}

void Player::CanvasHolderMan() {
    // DataUpdated makes this a one-time step: the join notice and the first dressing happen once
    // per copy.
    if (DataUpdated) return;
    // A member's character is announced by its name and dressed in its outfit, so its copy
    // waits for the first details; the stream alone would announce a nameless stranger.
    if (ActiveType == Type::Player && UpdateTimestamp <= 0.0) return;
    if (GameManager* hub = TheMan.Get()) hub->ShowInfo("Join", this, "");
    DataUpdated = true;
    SetUpModel(ActiveModelInt);
    SelectBackBling(BackblingSelected);
    ApplyCustData(CustData);
}

void Player::UniversalMan() {
    CheckOnSpawnIslandMan();
    GhostMuzzleMan();
    NetworkTransMan();
    ParachuteMan();
    RopeMan();
    SwimMan();
    AnimNormalize();
    ReactionMan();
    CombatMan();
    ParentedCollisionMan();
    if (CanRagdoll) RagdollMan();
    PhoneMan();
    EmoteMan();

    GameManager* hub = TheMan.Get();
    // Acts on the change alone: once the hub points at this character, the stats are not refreshed
    // again from here.
    if (IsMasterPlayer && hub && hub->MasterPlayer.Get() != &Object()) {
        hub->MasterPlayer = &Object();
        UpdateStats();
    }
    if (!IsMine) {
        const bool inRange =
            ActiveModelInt >= 0 && ActiveModelInt < static_cast<int>(TheModels.size());
        // Compares the shown model with the slot ActiveModelInt names, so a changed index is
        // picked up on the next frame. The back item is chosen again because it goes with the
        // model.
        if (!ActiveModel || !inRange ||
            ActiveModel != TheModels[static_cast<std::size_t>(ActiveModelInt)]) {
            SetUpModel(ActiveModelInt);
            SelectBackBling(BackblingSelected);
        }
    }
    if (!TheVehicle) {
        if (!InTurrent) FootTucking();
        AnimSetBool("IsBike", false);
    } else {
        // Riding poses and crash rules of bikes and hover bikes belong to the seats.
        AnimSetBool("IsBike", false);
        BikeAnimMan();
    }
    AnimSetBool("Throw", IsThrow);
    AnimSetFloat("WhichReload", WhichReload);
}

// Times how long the character has been in the air and, past a short grace, hands the legs to the
// jump helper's targets. Any settled state drops the foot goals and starts the count over.
void Player::FootTucking() {
    // The field JumpHelper hides the class of the same name inside Player, hence the qualified
    // name.
    tess::JumpHelper* helper =
        JumpHelper ? JumpHelper->Object().GetComponent<tess::JumpHelper>() : nullptr;
    const bool settled =
        IsGrounded || _SwimPart.InWater || Launched() || InAnimatedVehicleMove() || IsRopeDescend;
    if (settled) {
        ResetFootGoals();
        if (helper) helper->ResetPos();
        // The air time and the landing flag are cleared together, so the next long fall can count
        // as a hard landing again. For an owned character this runs after MoveMan, so contacts
        // reported during the move still see the full air time.
        NotGroundedTimestamp = 0.0f;
        landingHandled_ = false;
        return;
    }
    NotGroundedTimestamp += DeltaTime();
    // At 60 frames a second the owner's feet tuck after about 7 frames and a copy's after about
    // 19. The owner's value matches the grace that AnimMan gives IsGrounded.
    const float tuckAfter = IsMine ? 0.1f : 0.3f;
    if (NotGroundedTimestamp <= tuckAfter) return;
    // Health was above 0 when the frame began, but an earlier step of it, such as the floor check
    // in LogicMan, may have dealt the damage.
    if (HealthAmount <= 0.0f) {
        ResetIkGoals();
        return;
    }
    if (IsMine) IsCrouch = false;
    if (!helper) return;
    helper->MoveUp();
    if (IKControl* ik = ActiveModel ? ActiveModel->GetComponent<IKControl>() : nullptr) {
        ik->RL = helper->RL;
        ik->LL = helper->LL;
    }
}

void Player::ResetFootGoals() {
    if (IKControl* ik = ActiveModel ? ActiveModel->GetComponent<IKControl>() : nullptr)
        ik->ClearFeet();
}

void Player::ResetIkGoals() {
    if (IKControl* ik = ActiveModel ? ActiveModel->GetComponent<IKControl>() : nullptr)
        ik->ResetIk();
}

void Player::CheckOnSpawnIslandMan() {
    Transform& self = GetTransform();
    // Distance from the world origin in three dimensions, so height counts as well.
    OnSpawnIsland = self.Position().Magnitude() < kSpawnIslandRadius;
    if (!OnSpawnIsland || !IsMine || !IsGameStarted || RelocateDone) return;
    // Set before the world is looked up, so the relocation is tried once, whether or not it finds
    // a world or a place.
    RelocateDone = true;
    GameManager* hub = TheMan.Get();
    World* world = hub ? hub->ActiveWorld.Get() : nullptr;
    if (!world) return;
    Transform* hips = ActiveModel ? ActiveModel->Hips.Get() : nullptr;
    if (world->RandRelocatePlayer(self, OtherPlayerPositions(), hips) && IsLocalPlayer())
        RealignCamera();
}

std::vector<Vector3> Player::OtherPlayerPositions() const {
    std::vector<Vector3> others;
    const GameManager* hub = TheMan.Get();
    if (!hub) return others;
    for (const Ref<GameObject>& entry : hub->ThePlayers) {
        const GameObject* object = entry.Get();
        if (!object || object == &Object()) continue;
        const Player* other = object->GetComponent<Player>();
        // Computer-run characters are left out: relocation has to mind the other players'
        // positions.
        if (other && other->ActiveType == Type::Player)
            others.push_back(object->GetTransform().Position());
    }
    return others;
}

void Player::RegenerativeHealthMan() {
    const double now = Now();
    // While ragdolled the wait is not renewed, so a tick that falls due then comes as soon as the
    // ragdoll ends.
    if (RegenerativeWaitTimestamp > now || IsRagdolled) return;
    RegenerativeWaitTimestamp = Context().Time().After(kRegenerationInterval);
    const GameMode* mode = Mode();
    if (!mode) return;
    GameManager* hub = TheMan.Get();
    // Health goes first; the shield gets a tick when health needs none or the mode does not
    // restore it. From 50 health, reaching 100 takes ten ticks, one every two seconds.
    if (mode->RegenerativeHealth && HealthAmount < 100.0f) {
        // No upper clamp: a tick from 99 ends at 104.
        HealthAmount += kRegenerationStep;
        if (hub) hub->ShowHealthRegenerateUi();
    } else if (mode->RegenerativeShield && ShieldAmount < 100.0f) {
        if (hub) hub->ShowShieldRegenerateUi();
        ShieldAmount += kRegenerationStep;
    }
}

void Player::RestoreHealth(int Amount) {
    // Unlike the regeneration tick, this stops at 100: 90 plus 25 gives 100.
    HealthAmount = std::min(HealthAmount + static_cast<float>(Amount), 100.0f);
}

void Player::RestoreShield(int Amount) {
    ShieldAmount = std::min(ShieldAmount + static_cast<float>(Amount), 100.0f);
}

void Player::PhoneMan() {
    // These states put the phone away and end the call, whatever the keys asked for.
    if (IsRagdolled || Launched() || InTurrent) {
        OnPhone = false;
        OnCall = false;
    }
    // The local player's phone object is hidden in camera mode although OnPhone stays set; other
    // characters show it whenever OnPhone is set.
    const bool shown = IsLocalPlayer() ? OnPhone && !PhoneInCameraMode() : OnPhone;
    if (GameObject* phone = ThePhone.Get()) {
        if (phone->ActiveSelf() != shown) phone->SetActive(shown);
    }
    AnimSetBool("Call", OnCall);
}

void Player::TogglePhone() {
    if (OnPhone) {
        OnPhone = false;
        OnCall = false;
    } else {
        OnPhone = true;
    }
}

void Player::TogglePhoneCall() {
    if (OnPhone) OnCall = !OnCall;
}

// A character in a vehicle or turret carries a kinematic rigidbody, which physics does not push
// around, and loses it once it is out. It is added on the first frame that finds it missing.
void Player::ParentedCollisionMan() {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (InVehicleOrTurret()) {
        if (!body) body = &Object().AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
    } else if (body) {
        Context().Destroy(*body);
    }
}

void Player::OfflineGameStartSetUp() {
    IsGameStarted = true;
    RealignCamera();
}

void Player::GameStartSetUp() {
    IsGameStarted = true;
    const GameManager* hub = TheMan.Get();
    const World* world = hub ? hub->ActiveWorld.Get() : nullptr;
    if (world) {
        // A world was found through the hub, so the hub is known to exist here and is read without
        // another check.
        if (const Transform* spawn =
                WrappedSpawnPoint(world->SpawnPos, hub->SpawnWhich, Context().GetLog())) {
            GetTransform().SetPositionAndRotation(spawn->Position(), spawn->Rotation());
        }
    }
    RealignCamera();
}

void Player::Emote(int Which) {
    if (IsMine) ActiveEmote = static_cast<float>(Which);
}

// ---- Input and on-foot movement ------------------------------------------------------------

void Player::InputMan() {
    // Counts down the seconds left, unlike the timestamps that hold a clock time; AimingAndFiring
    // sets it to 0.1 on a shot.
    if (ActionTimestamp > 0.0f) ActionTimestamp -= DeltaTime();
    MovementInput();
    // Either of these steps can end the input for this frame by returning true, and the action
    // keys are then not read.
    if (ItemKeys()) return;
    if (ActiveType == Type::Player && AimingAndFiring()) return;
    ActionKeys();
}

void Player::MovementInput() {
    if (TheVehicle || InTurrent || _Turrent) {
        X = 0.0f;
        V = 0.0f;
    } else if (AutoMoveTimestamp > Now()) {
        // An animated vehicle entry drives the legs: X and V keep their values.
    } else if (WhichCombat == 0.0f && ReactionTimestamp <= 0.0f) {
        if (ActiveType == Type::Player) {
            const GameManager* hub = TheMan.Get();
            X = hub ? Clamp(hub->X, -1.0f, 1.0f) : 0.0f;
            // Backing up is slower than walking forward: a full -1 becomes -0.8.
            V = hub ? Clamp(hub->V, -0.8f, 1.0f) : 0.0f;
        } else {
            NpcAiMan();
        }
        if ((X != 0.0f || V != 0.0f) && IsMine) {
            CombatTimestamp = 0.0f;
            WhichCombat = 0.0f;
        }
    } else if (Animator* anim = Anim.Get()) {
        // During a blow or a hit reaction the animation moves the character.
        X = anim->GetFloat("XCurve");
        V = anim->GetFloat("VCurve");
    }
}

bool Player::ItemKeys() {
    const GameManager* hub = TheMan.Get();
    if (!hub) return false;
    const bool normalInventory = hub->IsNormalInventory;
    const bool dropKey = hub->GetKeyDown('E');
    if (dropKey && !normalInventory && DropFirstItem()) return true;
    const bool addGunKey = hub->GetKeyDown('Q');
    // E is the drop key in the extended inventory alone. There it also blocks Q and T for the
    // frame, even when nothing could be dropped; in the normal inventory it has no effect on them.
    // When Q and T come together, Q wins.
    if (!dropKey || normalInventory) {
        if (addGunKey) AddItem("Ak47", false, 0);
        if (!addGunKey && hub->GetKeyDown('T')) AddItem("ARAmmo", true, 10);
    }
    return false;
}

// Sets IsAiming and IsAction from the two buttons and fires the held item. It returns true in one
// case, a driver pressing aim or fire, and InputMan then skips the action keys.
bool Player::AimingAndFiring() {
    const GameManager* hub = TheMan.Get();
    const bool aimPressed = hub && hub->AimPressed;
    const bool shootPressed = hub && hub->ShootPressed;
    const bool canAim = HoldsAimableItem() && !OnPhone && ReactionTimestamp <= 0.0f && !InTurrent &&
                        !_Turrent && !Launched();
    if (!canAim) {
        IsAction = false;
        // No held item can be aimed here, but in a turret the flag still follows the aim button.
        IsAiming = InTurrent && aimPressed;
        return false;
    }
    if (!aimPressed && !shootPressed) {
        IsAction = false;
        IsAiming = false;
        return false;
    }
    const bool throwable = HoldsThrowable();
    if (TheVehicle) {
        if (OnDrivingSeat()) {
            // The driver steers; the rest of the input step waits for the next frame.
            IsAiming = false;
            return true;
        }
        IsAiming = true;
    } else {
        // Pressing fire alone raises an ordinary weapon, so it can shoot at once. A throwable aims
        // with the aim button, and the test below lets it go without aiming.
        IsAiming = throwable ? aimPressed : true;
    }
    if (shootPressed && WhichReload == 0.0f && (IsAiming || throwable) && ItemShouldAction()) {
        ItemAction();
        IsAction = true;
        ActionTimestamp = 0.1f;
        const NetworkSession* session = SessionOf(Context());
        if (session && session->OfflineMode()) RaiseCopAlert();
    } else {
        IsAction = false;
    }
    return false;
}

void Player::ActionKeys() {
    const GameManager* hub = TheMan.Get();
    if (!hub) return;
    if (ActiveType == Type::Player && hub->GetKeyDown('R')) Reload();
    if (IsMine && hub->GetKeyDown('M')) ActiveEmote = 2.0f;
    if (TheVehicle && hub->GetKeyDown('V')) DamageVehicle(50.0f);
    if (CanRagdoll && hub->GetKeyDown('B')) {
        if (IsRagdolled) {
            RemoveRagdoll();
        } else {
            SetRagdoll(Vector3::Zero(), 10.0f, 1.0f, 0.0f);
        }
    }
}

// Copies the character's state into a MoveState, lets MoveStep work out the frame, then writes the
// result back and moves the controller. MoveStep asks its questions about the world through this
// object, by way of CheckShouldStand, IsFalling and IsSinking.
void Player::MoveMan() {
    if (TheVehicle || IsRagdolled || InTurrent || _Turrent || VehicleAnimationTimestamp > Now()) {
        // Something else carries the character in these states, so its capsule must not collide;
        // it is switched back on below once they end.
        SetColliderEnabled(false);
        IsCrouch = false;
        return;
    }
    CharacterController* cc = controller.Get();
    if (!cc) return;
    SetColliderEnabled(true);
    // Read before this frame's move, so it tells how the previous move ended.
    IsGrounded = cc->IsGrounded();

    MoveState state = CaptureMoveState();
    const MoveResult result = MoveStep(state, Tuning(), MoveFrameInput(), *this);
    ApplyMoveState(state);
    ApplyCapsule(state.capsule);
    GetTransform().SetRotation(state.rotation);
    if (result.jumped) {
        if (Animator* anim = Anim.Get()) anim->SetTrigger("Jump");
        if (PlayerAudio* audio = GetComponentInChildren<PlayerAudio>()) {
            audio->PlaySound("Jump", ActiveModel ? ActiveModel->IsMale : true);
        }
    }
    // Comes last, so that the sweep uses the new capsule and the contacts it reports meet the
    // state already written back.
    cc->Move(result.displacement);
}

MoveState Player::CaptureMoveState() const {
    const double now = Now();
    MoveState s;
    s.moveDirection = moveDirection;
    s.rotation = GetTransform().Rotation();
    if (const CharacterController* cc = controller.Get()) s.capsule = {cc->Height(), cc->Center()};
    s.IsGrounded = IsGrounded;
    s.IsCrouch = IsCrouch;
    s.ShouldJumpTimestamp = ShouldJumpTimestamp;
    s.Launched = Launched();
    s.RopeDescend = IsRopeDescend;
    s.IsGliding = _ParachutePart.IsGliding;
    s.IsParachute = _ParachutePart.IsParachute;
    s.InWater = _SwimPart.InWater;
    s.IsFloating = _SwimPart.IsFloating;
    s.InWaterTimestamp = _SwimPart.InWaterTimestamp;
    s.JumpTimestamp = _SwimPart.JumpTimestamp;
    s.ParachuteInitTimestamp = _ParachutePart.ParachuteInitTimestamp;
    // The hit time is an end time and becomes a plain flag here, as Launched does above.
    s.KnockedBack = VehicleHitTimestamp > now;
    s.HitVelocity = HitVelocity;
    s.VehHitDir = VehHitDir;
    s.FromRagdolledSetup = FromRagdolledSetup;
    return s;
}

// Copies back the fields a move may change; MoveMan applies rotation and capsule itself. The
// others, such as IsGliding or HitVelocity, go in one way: a change MoveStep made to them would be
// lost unless it is added here.
void Player::ApplyMoveState(const MoveState& s) {
    moveDirection = s.moveDirection;
    IsCrouch = s.IsCrouch;
    ShouldJumpTimestamp = s.ShouldJumpTimestamp;
    _SwimPart.InWater = s.InWater;
    _SwimPart.InWaterTimestamp = s.InWaterTimestamp;
    _SwimPart.JumpTimestamp = s.JumpTimestamp;
    _ParachutePart.ParachuteInitTimestamp = s.ParachuteInitTimestamp;
}

MoveTuning Player::Tuning() const {
    MoveTuning t;
    t.speed = speed;
    t.jumpSpeed = jumpSpeed;
    t.gravity = gravity;
    t.RotSpeed = RotSpeed;
    t.LaunchForce = _ParachutePart.LaunchForce;
    t.Parachute_Gravity = _ParachutePart.Parachute_Gravity;
    t.Gliding_Gravity = _ParachutePart.Gliding_Gravity;
    t.WaterViscosity = _SwimPart.WaterViscosity;
    t.UpForce = _SwimPart.UpForce;
    return t;
}

MoveInput Player::MoveFrameInput() const {
    MoveInput input;
    input.X = X;
    input.V = V;
    input.deltaTime = DeltaTime();
    input.now = Now();
    // Other characters, and a player without a camera, leave turnsTowardCamera false and keep
    // their own heading.
    if (ActiveType == Type::Player) {
        if (const std::optional<Vector3> camera = CameraEuler()) {
            input.turnsTowardCamera = true;
            input.cameraPitch = camera->x;
            input.cameraYaw = camera->y;
        }
    }
    return input;
}

void Player::ApplyCapsule(const CapsuleShape& shape) {
    CharacterController* cc = controller.Get();
    if (!cc) return;
    // Height and centre belong together: going from the standing to the crouching capsule moves
    // the bottom from -0.825 to -0.8, so the feet stay almost in place while the top comes down.
    if (cc->Height() != shape.height) cc->SetHeight(shape.height);
    if (!(cc->Center() == shape.center)) cc->SetCenter(shape.center);
}

void Player::SetColliderEnabled(bool enabled) {
    if (CharacterController* cc = controller.Get()) {
        if (cc->Enabled() != enabled) cc->SetEnabled(enabled);
    }
}

void Player::Jump() {
    if (!IsRagdolled && (IsGrounded || _SwimPart.IsFloating)) {
        // The request is an end time: it lapses after 0.1 s, about six frames at 60 a second, if
        // no move takes it up. A press made in the air clears a pending request instead of keeping
        // it for the landing.
        ShouldJumpTimestamp = Now() + kJumpRequestLife;
    } else {
        ShouldJumpTimestamp = 0.0;
    }
}

void Player::ToggleCrouch() {
    if (!IsCrouch) {
        IsCrouch = true;
    } else if (CheckShouldStand()) {
        IsCrouch = false;
    }
}

bool Player::CheckShouldStand() {
    const PhysicsWorld* physics = Context().Service<PhysicsWorld>();
    // Without a physics service nothing can block, so standing up is allowed.
    if (!physics) return true;
    RaycastHit hit;
    return !physics->Raycast(GetTransform().Position(), Vector3::Up(), hit, kStandUpCheckDistance,
                             ~crouchIgnoreLayers);
}

bool Player::IsFalling() {
    return SampleFalling(Now(), GetTransform().Position().y, _ParachutePart.FallHelperTimestamp,
                         _ParachutePart.Fallhelperprevypos, _ParachutePart.PrevCheck);
}

// The sampler answers true on the sampling frame alone, so a second call in the same frame would
// get false and the caller of the first would hold the one true answer.
bool Player::IsSinking() {
    return SampleSinking(Now(), GetTransform().Position().y, _SwimPart.SinkHelperTimestamp,
                         _SwimPart.Sinkhelperprevypos);
}

// Turns X and V into the animation blend. Moving forward allows the full sideways range; standing
// or backing up halves it and limits the backward part. With X at 1, V at 1 gives (1, 1), V at 0
// gives (0.5, 0), and V at -0.8 gives (0.5, -0.5).
void Player::AnimNormalize() {
    float forward = 0.0f;
    float sideways = 0.0f;
    if (V > 0.5f) {
        forward = Clamp(V, -0.5f, 1.0f);
        sideways = Clamp(X, -1.0f, 1.0f);
    } else if (V > 0.0f) {
        forward = V;
        sideways = Clamp(X, -1.0f, 1.0f);
    } else {
        forward = Clamp(V, -0.5f, 1.0f);
        sideways = Clamp(X, -0.5f, 0.5f);
    }
    AnimDirection = {sideways, forward};
}

void Player::OnControllerColliderHit(const ControllerColliderHit& hit) {
    OnMudContact(hit);
    if (IsMine && NotGroundedTimestamp > kHardLandingSeconds && !landingHandled_) {
        // One move can report several contacts, and the next frame's move touches the
        // ground again before the airborne timer resets: the landing counts once.
        landingHandled_ = true;
        HardLanding();
    }
    if (IsLocalPlayer() && hit.collider && hit.collider->CompareTag("LaunchPad"))
        OnLaunchPadContact(hit);
    if (IsMine && ActiveType == Type::Player) OnPizzaJobContact(hit);
}

// A long fall either knocks the character over or, where ragdolls are off, costs health in
// proportion to the air time.
void Player::HardLanding() {
    if (CanRagdoll) {
        const Transform* hips = ActiveModel ? ActiveModel->Hips.Get() : nullptr;
        const float hipsForwardZ = hips ? hips->Forward().z : GetTransform().Forward().z;
        // The second value grows with the air time and is capped: three seconds in the air give 4,
        // ten or more give 11.
        SetRagdoll({0.0f, 0.0f, hipsForwardZ}, std::min(NotGroundedTimestamp, 10.0f) + 1.0f, 0.2f,
                   1.0f);
        return;
    }
    // 50 per second in the air: 1.2 seconds cost 60, two seconds cost 100.
    RpcDamage(NotGroundedTimestamp * 50.0f, false, 0, "Fall", GetTransform().Position());
}

}  // namespace tess
