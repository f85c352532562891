/*
 * Runs the gameplay camera rig: where it stands, which way it looks, and what it reports to the
 * hub and the local character. Each LateUpdate checks for water, adopts the local character when
 * there is no target, pulls the camera in front of obstacles and lets PoseStep choose between the
 * aiming, parachute, on-foot and vehicle views. The rig carries position and look, while the pivot
 * eases towards the chosen pose. LookTimestamp ties the steps together: free look is in force
 * while it lies ahead, and a vehicle view turns with the body once it has passed. Start must run
 * first, as it builds the layer masks and finds the hub.
 */
#include "camera_input_hud/the_cam.h"

#include <limits>

#include "camera_input_hud/aim_assist.h"
#include "camera_input_hud/camera_vehicle_hooks.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/input/input_service.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "player/player.h"

namespace tess {

namespace {

constexpr float kFieldOfView = 60.0f;
// Seconds a look stays in force after its last renewal, through LookTimestamp.
constexpr double kLookLife = 1.0;
// Seconds the camera stays pulled in after the last obstacle hit, before ObstacleCheck eases it
// back.
constexpr double kObstacleLife = 0.1;
constexpr float kObstacleEase = 5.0f;
constexpr float kSpectateTurn = 10.0f;
constexpr float kWaterProbeHeight = 1000.0f;
constexpr float kProbeLength = 5.0f;
constexpr float kEnemyRange = 10.0f;
constexpr float kStillVehicle = 1.0f;
constexpr float kEntryPoseProgress = 0.2f;
constexpr float kSlowTouch = 100.0f;  // squared pixels per frame

bool InAnimatedVehicleMove(const Player& player) {
    return player.AnimationTempVehicle || player.AnimationTempSeatVehicle;
}

// Either the flag or the turret reference is enough to count as manning one, the same test as
// OnTurret. The result can still be empty when the turret offers no view, so callers must check
// it.
std::optional<TurretView> MannedTurret(const Player& player) {
    if (!player.InTurrent && !player._Turrent) return std::nullopt;
    return TurretViewOf(player._Turrent.Get());
}

bool OnTurret(const Player& player) {
    return player.InTurrent || player._Turrent;
}

Quaternion EulerOf(const Vector3& camRot) {
    return Quaternion::Euler(camRot);
}

}  // namespace

void TheCam::FogPart::VisitFields(FieldVisitor& v) {
    v.Field("UnderWaterFogColor", UnderWaterFogColor);
    v.Field("UnderWaterDensity", UnderWaterDensity);
    v.Field("NormalFogColor", NormalFogColor);
    v.Field("NormalDensity", NormalDensity);
}

void TheCam::VisitFields(FieldVisitor& v) {
    v.Field("MoveSpeed", MoveSpeed);
    v.Field("MaxX", MaxX);
    v.Field("RotSpeedX", RotSpeedX);
    v.Field("RotSpeedY", RotSpeedY);
    v.Field("Pivot", Pivot);
    v.Field("IdlePos", IdlePos);
    v.Field("AimPos", AimPos);
    v.Field("CrouchAimPos", CrouchAimPos);
    v.Field("ParachutePos", ParachutePos);
    v.Field("VehPos", VehPos);
    v.Field("LookAim", LookAim);
    v.Field("VehSpeed", VehSpeed);
    v.Field("VehSpeedCamCurve", VehSpeedCamCurve);
    v.Field("VehRotSpeed", VehRotSpeed);
    v.Field("HitPos", HitPos);
    v.Field("TargetDir", TargetDir);
    v.Field("TouchspeedX", TouchspeedX);
    v.Field("TouchspeedY", TouchspeedY);
    v.Field("MainCamLookHelper", MainCamLookHelper);
    v.Field("ObstacleCheckerTrans", ObstacleCheckerTrans);
    v.Field("CamHolder", CamHolder);
    v.Field("WeaponIgnoreLayers", weaponIgnoreLayers_);
    v.Field("_FogPart", _FogPart);
    v.Field("MainCam", MainCam);
}

double TheCam::Now() const {
    return Context().Time().Time();
}
float TheCam::DeltaTime() const {
    return Context().Time().DeltaTime();
}
PhysicsWorld* TheCam::Physics() const {
    return Context().Service<PhysicsWorld>();
}

// ---- Start -----------------------------------------------------------------------------------

void TheCam::Start() {
    if (Camera* camera = MainCam.Get()) camera->layerCullDistances = GameplayCullDistances();
    WaterLayer = LayerMask({"Water"});
    // These masks list the layers to ignore; the raycasts invert them with ~ to get the layers to
    // hit. The vehicle mask adds the Bones, Player and PlayerClient layers.
    ObstacleIgnoreLayer = LayerMask(
        {"Water", "Waypoints", "PlayerTrigger", "Cash", "ParkingSpot", "TriggerCollider"});
    ObstacleIgnoreInVehicleLayer =
        LayerMask({"Water", "Bones", "Player", "PlayerClient", "Waypoints", "PlayerTrigger", "Cash",
                   "ParkingSpot", "TriggerCollider"});
    WeaponIgnoreLayer = 0;
    for (const std::string& name : weaponIgnoreLayers_) {
        const int index = NameToLayer(name);
        // An unknown name gives a negative index and is skipped, because shifting by a negative
        // count is undefined. Index 4 adds the value 16 to the mask.
        if (index >= 0) WeaponIgnoreLayer |= 1u << index;
    }
    if (GameObject* hubObject = Context().FindWithTag("GameController")) {
        TheMan = hubObject->GetComponent<GameManager>();
    }
    // GameplayRig and GameplayCamera read the rig from here, so they return null until this has
    // run.
    if (GameManager* hub = TheMan.Get()) hub->Cam = this;
}

// ---- Target ----------------------------------------------------------------------------------

Player* TheCam::TargetPlayer() const {
    const Transform* target = Target.Get();
    return target ? target->Object().GetComponent<Player>() : nullptr;
}

bool TheCam::IsLocal(const Player* player) const {
    const GameManager* hub = TheMan.Get();
    return player && hub && hub->LocalCharacter() == player;
}

// Accepts the local character at any time, but another target only when the active mode allows
// spectating. A null target counts as not local, so it is refused in the other modes too. The HUD
// switches at once, even when the target itself changes after a delay.
void TheCam::SetTarget(Transform* _Target, float DelayTime) {
    GameManager* hub = TheMan.Get();
    const Player* player = _Target ? _Target->Object().GetComponent<Player>() : nullptr;
    const bool local = IsLocal(player);
    const GameMode* mode = hub ? hub->ActiveMode.Get() : nullptr;
    if (!local && !(mode && mode->CanSpectate)) return;
    // A newer choice replaces one still waiting for its delay.
    StopRoutine(pendingTarget_);
    if (DelayTime != 0.0f) {
        pendingTarget_ = StartRoutine(ChangeTargetLater(_Target, DelayTime));
    } else {
        Target = _Target;
    }
    ShowSpectating(!local, player);
    if (local) AlignCamLook();
}

// Both parameters are taken by value so the coroutine frame keeps its own copies during the wait;
// references could dangle once SetTarget has returned.
Routine TheCam::ChangeTargetLater(Ref<Transform> target, float delay) {
    co_await WaitSeconds{delay};
    Target = target;
}

// Exactly one of the two overlays is switched on. The name is written only while spectating, and a
// target without a Player leaves it blank after the word.
void TheCam::ShowSpectating(bool spectating, const Player* who) {
    GameManager* hub = TheMan.Get();
    if (!hub) return;
    if (GameObject* overlay = hub->SpectateHUD.Get()) overlay->SetActive(spectating);
    if (GameObject* overlay = hub->NonSpectateHUD.Get()) overlay->SetActive(!spectating);
    Text* name = hub->_SpectatePart.NameText.Get();
    // Names come from other members: they must show as typed, never as markup.
    if (spectating && name) name->SetText("Spectating " + EscapeRichText(who ? who->TheName : ""));
}

// Ends any look in progress and faces the rig along the target's yaw, with pitch and roll at zero.
void TheCam::AlignCamLook() {
    LookTimestamp = 0.0;
    if (const Transform* target = Target.Get()) {
        GetTransform().SetRotation(Quaternion::Euler(0.0f, target->EulerAngles().y, 0.0f));
    }
}

// Turns the target towards the nearest other character in range, or along the rig's view when
// there is none. TargetDir serves as a helper that works out the direction: only its yaw reaches
// the target, which keeps its own pitch and takes its roll from the rig.
void TheCam::SetTargetDir() {
    Transform* target = Target.Get();
    Transform* dir = TargetDir.Get();
    if (!target || !dir) return;
    if (const GameObject* enemy = GetClosestEnemy()) {
        dir->LookAt(enemy->GetTransform().Position());
    } else {
        dir->SetRotation(GetTransform().Rotation());
    }
    const Vector3 own = target->EulerAngles();
    target->SetEulerAngles({own.x, dir->EulerAngles().y, GetTransform().EulerAngles().z});
}

// Measures from the rig, not from the target, and considers every other entry of the hub's list.
// Since best starts at the range limit and the test is strict, something exactly 10 units away is
// not chosen.
GameObject* TheCam::GetClosestEnemy() const {
    const GameManager* hub = TheMan.Get();
    if (!hub) return nullptr;
    const Vector3 here = GetTransform().Position();
    const Transform* target = Target.Get();
    GameObject* closest = nullptr;
    float best = kEnemyRange;
    for (const Ref<GameObject>& entry : hub->ThePlayers) {
        GameObject* other = entry.Get();
        if (!other || (target && &other->GetTransform() == target)) continue;
        const float distance = Vector3::Distance(here, other->GetTransform().Position());
        if (distance < best) {
            best = distance;
            closest = other;
        }
    }
    return closest;
}

bool TheCam::IsInViewPort(const Collider& Checker) {
    const Camera* camera = MainCam.Get();
    if (!camera) return false;
    // The planes are worked out anew on each call because the camera moves between calls. Only the
    // collider's bounding box is tested, so one hidden behind a wall still counts as in view.
    camerafrustrum = CalculateFrustumPlanes(*camera);
    return TestPlanesAABB(camerafrustrum, Checker.GetBounds());
}

// ---- Frame -----------------------------------------------------------------------------------

void TheCam::LateUpdate() {
    // Comes before the target test so that the fog follows the camera even while nothing is being
    // followed.
    WaterCheck();
    GameManager* hub = TheMan.Get();
    if (!Target) {
        if (Player* local = hub ? hub->LocalCharacter() : nullptr) {
            // Following starts on the next frame, after this call has set the target.
            SetTarget(&local->GetTransform(), 0.0f);
        }
        return;
    }
    Player* player = TargetPlayer();
    // Works with the rig and pivot as the previous frame left them, since PoseStep has yet to move
    // them.
    ObstacleCheck(player);
    const bool local = IsLocal(player);
    if (local) {
        // Publishes the rig's rotation on the character; TurnTowardsCamRot reads CamRot back to
        // turn a rig towards a player's view.
        player->CamRot = GetTransform().EulerAngles();
        if (!player->TheVehicle && !OnTurret(*player)) InteractionProbe();
        // The phone's photo mode sets its own field of view once it exists.
        if (Camera* camera = MainCam.Get()) camera->fieldOfView = kFieldOfView;
        // Has to come before PoseStep: the look it starts is then seen this frame, and FreeLook
        // clamps the pitch it has just turned.
        if (hub && hub->_InputType == GameManager::InputType::Touch) TouchLook(*player);
    }
    PoseStep(player, local);
}

// Decides between the on-foot and the vehicle view during the entry and seat moves. A seat move
// counts as on foot. A character with no vehicle yet that is playing an entry also does until the
// animation reaches 0.2, so progress 0.1 gives true and 0.3 gives false.
bool TheCam::OnFoot(const Player& player) const {
    const bool noVehicle = !player.TheVehicle;
    if (noVehicle && !player.AnimationTempVehicle) return true;
    if (player.AnimationTempSeatVehicle) return true;
    return noVehicle && player.AnimationTempVehicle && player.AnimProgress() < kEntryPoseProgress;
}

void TheCam::PoseStep(Player* player, bool local) {
    const float dt = DeltaTime();
    // Clamped so a long frame cannot overshoot the pose: a MoveSpeed of 8 with a frame of 0.2
    // seconds gives 1.6, which becomes 1 and lands exactly on it.
    const float t = Clamp01(MoveSpeed * dt);
    const float s = MoveSpeed * dt;
    Transform* pivot = Pivot.Get();
    if (player && player->IsAiming) {
        // A turret's aim pose comes before the crouching and standing ones. If the chosen pose is
        // missing, the code falls through to the views used without aiming.
        const std::optional<TurretView> turret = MannedTurret(*player);
        const Transform* pose =
            turret ? turret->AimPos : (player->IsCrouch ? CrouchAimPos.Get() : AimPos.Get());
        if (pose) {
            if (pivot) {
                pivot->SetLocalPosition(
                    Vector3::Lerp(pivot->LocalPosition(), pose->LocalPosition(), t));
                pivot->SetLocalRotation(
                    Quaternion::Slerp(pivot->LocalRotation(), pose->LocalRotation(), s));
            }
            AimingPose(player, local);
            return;
        }
    }
    Pose pose;
    // Tested before the vehicle views, so an open parachute wins even if a vehicle is still set.
    if (player && player->_ParachutePart.IsParachute) {
        if (const Transform* p = ParachutePos.Get())
            pose = {p->LocalPosition(), p->LocalRotation()};
        FollowCharacter(player, local);
    } else if (!player || OnFoot(*player) || !VehicleViewOf(player->TheVehicle.Get())) {
        // Without a view of its vehicle the character is followed as on foot.
        if (const Transform* p = IdlePos.Get()) pose = {p->LocalPosition(), p->LocalRotation()};
        FollowCharacter(player, local);
    } else {
        // Fills in pose by reference and also places the rig, so it must run before the pivot is
        // eased below.
        VehiclePose(*player, local, pose);
    }
    // The phone's photo mode offsets the pose by its width and height sliders once it exists.
    if (pivot) {
        pivot->SetLocalPosition(Vector3::Lerp(pivot->LocalPosition(), pose.position, t));
        pivot->SetLocalRotation(Quaternion::Slerp(pivot->LocalRotation(), pose.rotation, s));
    }
    // Runs last because FollowCharacter and VehiclePose may renew LookTimestamp, which decides
    // whether FreeLook does anything.
    FreeLook(player, local);
}

void TheCam::AimingPose(Player* player, bool local) {
    // The local body takes the rig's yaw and roll and keeps its own pitch, so it faces where the
    // camera looks. Mouse and controller input applied by FreeLook below reaches the body on the
    // next frame.
    if (local) {
        Transform& body = player->GetTransform();
        const Vector3 rig = GetTransform().EulerAngles();
        body.SetEulerAngles({body.EulerAngles().x, rig.y, rig.z});
    }
    FollowCharacter(player, local);
    FreeLook(player, local);
}

void TheCam::FollowCharacter(const Player* player, bool local) {
    const Transform* target = Target.Get();
    if (!target) return;
    // The position is taken over without easing. Renewing the stamp on each call keeps free look
    // in force for as long as a character is followed this way.
    GetTransform().SetPosition(target->Position());
    LookTimestamp = Now() + kLookLife;
    if (player && !local) TurnTowardsCamRot(*player, DeltaTime());
}

// Covers a share of the remaining angle per frame, so the turn slows as it closes in: at 60 frames
// a second the share is 10 / 60, about a sixth.
void TheCam::TurnTowardsCamRot(const Player& player, float dt) {
    Transform& rig = GetTransform();
    rig.SetRotation(Quaternion::Slerp(rig.Rotation(), EulerOf(player.CamRot), dt * kSpectateTurn));
}

// A vehicle the character is being animated with takes precedence over the one it is in. Returns
// without touching pose when neither has a view.
void TheCam::VehiclePose(Player& player, bool local, Pose& pose) {
    const std::optional<VehicleView> animated = VehicleViewOf(player.AnimationTempVehicle.Get());
    const std::optional<VehicleView> own = VehicleViewOf(player.TheVehicle.Get());
    const std::optional<VehicleView> vehicle = animated ? animated : own;
    if (!vehicle) return;
    const std::optional<TurretView> turret = MannedTurret(player);
    // The camera point comes from the animated vehicle, then a manned turret, then the vehicle
    // itself. It is copied into VehPos, which keeps its last values when there is no source.
    const Transform* source =
        animated ? animated->VehCamPos : (turret ? turret->CamPos : vehicle->VehCamPos);
    Transform* vehPos = VehPos.Get();
    if (vehPos && source) {
        vehPos->SetLocalPosition(source->LocalPosition());
        vehPos->SetLocalRotation(source->LocalRotation());
    }
    // Read from the character's own vehicle, even while an animated one supplies the camera point.
    // Without a trailer scale the goal is 1.
    const std::optional<float> trailer = own ? own->TrailerCamScale : std::nullopt;
    const float goal = trailer.value_or(1.0f);
    // Closes the gap gradually: from 1 towards 1.5 with a frame of 0.02 seconds, Scale becomes
    // 1.01. Only the offset is scaled, so the camera moves away without changing its angle.
    Scale += (goal - Scale) * Clamp01(DeltaTime());
    if (vehPos) pose = {vehPos->LocalPosition() * Scale, vehPos->LocalRotation()};
    VehicleFollow(player, local, *vehicle);
    const GameManager* hub = TheMan.Get();
    // VehicleFollow has already run, so a look started here is used by FreeLook this frame and by
    // VehicleFollow from the next one.
    if (local && hub && (hub->MouseV != 0.0f || hub->MouseX != 0.0f)) {
        LookTimestamp = Now() + kLookLife;
    }
}

// Moves the rig to the vehicle's camera anchor, then either keeps to the look or turns with the
// body. A spectated player's SendRotInfo selects the look even when LookTimestamp has run out.
void TheCam::VehicleFollow(const Player& player, bool local, const VehicleView& vehicle) {
    const float dt = DeltaTime();
    const double now = Now();
    VehSpeed = VehicleFollowSpeed(vehicle.Velocity, vehicle.IsAeroplane, VehSpeedCamCurve);
    Transform& rig = GetTransform();
    if (const Transform* anchor = vehicle.CamPos) rig.SetPosition(anchor->Position());
    const bool spectatedLook = !local && player.SendRotInfo;
    if (LookTimestamp > now || spectatedLook) {
        const GameManager* hub = TheMan.Get();
        const GameObject* canvas = hub ? hub->_CanvasPart.MainCanvas.Get() : nullptr;
        const bool canvasOn = canvas && canvas->ActiveInHierarchy();
        // A spectated look is renewed while SendRotInfo stays set. The local look is not renewed
        // here while the main canvas is showing; the rig then holds its rotation until the stamp
        // passes.
        if (spectatedLook || (!canvasOn && local)) {
            LookTimestamp = now + kLookLife;
            TurnTowardsCamRot(player, dt);
        }
        return;
    }
    if (!vehicle.Body) return;
    const Transform& body = *vehicle.Body;
    const Vector3 position = body.Position();
    // Movement since the last stored position, measured along the body's own forward axis:
    // positive when driving forwards, negative in reverse, and zero for a purely sideways slide.
    const float forward = body.InverseTransformDirection(position - LastPos).z;
    LastPos = position;
    RotAngle = SwingRotAngle(RotAngle, forward, VehSpeed, dt);
    const Vector3 euler = body.EulerAngles();
    // The swing is added to the body's yaw: a yaw of 90 with a RotAngle of 180 makes the goal 270.
    // Aeroplanes turn towards it at twice the rate.
    const Quaternion goal = Quaternion::Euler(euler.x, euler.y + RotAngle, euler.z);
    const float rate = VehRotSpeed * dt * (vehicle.IsAeroplane ? 2.0f : 1.0f);
    rig.SetRotation(Quaternion::Slerp(rig.Rotation(), goal, rate));
}

void TheCam::FreeLook(Player* player, bool local) {
    const double now = Now();
    if (LookTimestamp <= now) {
        // IsLocal is true only for an existing player, so local also guarantees that player is not
        // null here and at the end of this method.
        if (local) player->SendRotInfo = false;
        return;
    }
    const GameManager* hub = TheMan.Get();
    const float dt = DeltaTime();
    // An aim assist target replaces the look input for this frame: rig and pivot both face it, and
    // mouse or controller movement is not applied.
    if (const Transform* target = AimAssistTarget(); target && local) {
        GetTransform().LookAt(target->Position());
        if (Transform* pivot = Pivot.Get()) pivot->LookAt(target->Position());
    } else if (local && hub && hub->_InputType != GameManager::InputType::Touch) {
        const bool aiming = hub->AimPressed;
        const float xs = aiming ? hub->_Sensitivity.XAimSens : hub->_Sensitivity.XSens;
        const float ys = aiming ? hub->_Sensitivity.YAimSens : hub->_Sensitivity.YSens;
        LookInput(dt * ys * RotSpeedY * -hub->MouseV, dt * xs * RotSpeedX * hub->MouseX);
    }
    // The limits are symmetric unless a vehicle weapon supplies both of its own. A turret replaces
    // only the upper one.
    float upper = MaxX;
    float lower = -MaxX;
    const std::optional<VehicleView> vehicle =
        player ? VehicleViewOf(player->TheVehicle.Get()) : std::nullopt;
    const std::optional<TurretView> turret = player ? MannedTurret(*player) : std::nullopt;
    if (vehicle && vehicle->WeaponPitchLimits) {
        upper = vehicle->WeaponPitchLimits->MaxXRot;
        lower = vehicle->WeaponPitchLimits->MinXRot;
        // Keeps the look from running out while the vehicle is below the speed of 1, so the view
        // stays on the weapon's aim instead of turning back with the body.
        if (vehicle->Velocity < kStillVehicle) LookTimestamp = now + kLookLife;
    } else if (turret) {
        upper = turret->MaxXRot;
    }
    Transform& rig = GetTransform();
    const Vector3 euler = rig.EulerAngles();
    const float pitch = ClampRigPitch(euler.x, lower, upper);
    // A spectated rig follows the player's CamRot, so the clamped pitch is not used for it.
    if (!local) {
        if (player) TurnTowardsCamRot(*player, dt);
        return;
    }
    // Combined pitch and yaw turns build up some roll, so it is set back to zero each time.
    rig.SetEulerAngles({pitch, euler.y, 0.0f});
    player->SendRotInfo = true;
}

// Gives a target only when the mode has aim assist on, the aim or shoot control is held, and the
// assist reports that it can target; otherwise null, which leaves the look to the player's input.
const Transform* TheCam::AimAssistTarget() const {
    const GameManager* hub = TheMan.Get();
    const GameMode* mode = hub ? hub->ActiveMode.Get() : nullptr;
    if (!mode || !mode->AimAssistOn || !(hub->AimPressed || hub->ShootPressed)) return nullptr;
    const GameObject* object = hub->_AimAssistMan.Get();
    const AimAssistMan* aim = object ? object->GetComponent<AimAssistMan>() : nullptr;
    return aim && aim->CanTarget() ? aim->AimTarget.Get() : nullptr;
}

void TheCam::LookInput(float pitchDelta, float yawDelta) {
    // A NaN or infinite delta would spoil the rotation, and later turns build on that rotation, so
    // the whole step is dropped.
    if (!IsFinite(pitchDelta) || !IsFinite(yawDelta)) return;
    GetTransform().Rotate({pitchDelta, yawDelta, 0.0f});
}

// ---- Probes ----------------------------------------------------------------------------------

void TheCam::WaterCheck() {
    const Camera* camera = MainCam.Get();
    const PhysicsWorld* physics = Physics();
    if (!camera || !physics) return;
    const Vector3 eye = camera->GetTransform().Position();
    RaycastHit hit;
    // Starts 1000 units above the eye and looks down for water, triggers included. With the eye at
    // height 2, a surface at 3 means under water and one at 1 does not. The hit is read only after
    // the raycast has succeeded.
    UnderWater = physics->Raycast(eye + Vector3::Up() * kWaterProbeHeight, Vector3::Down(), hit,
                                  kInfinity, WaterLayer, QueryTriggers::Collide) &&
                 hit.point.y > eye.y;
    ApplyFog();
    // The reverb filter on the main camera follows UnderWater once audio filters exist.
}

void TheCam::ApplyFog() {
    // A scene's settings come and go with the scene: search again only when the set of
    // loaded scenes changed, not every second of a world that has none.
    if (!fogSettings_ && Context().SceneSetVersion() != fogSearchVersion_) {
        fogSettings_ = Context().FindObjectOfType<RenderSettings>();
        // Stored even when the search found nothing, so a failed search is not repeated until the
        // scene set changes.
        fogSearchVersion_ = Context().SceneSetVersion();
    }
    RenderSettings* look = fogSettings_.Get();
    if (!look) return;
    look->fogColor = UnderWater ? _FogPart.UnderWaterFogColor : _FogPart.NormalFogColor;
    look->fogDensity = UnderWater ? _FogPart.UnderWaterDensity : _FogPart.NormalDensity;
    // The renderer also tells a camera below a water surface by itself; it must see the same
    // under-water pair then.
    look->underwaterFogColor = _FogPart.UnderWaterFogColor;
    look->underwaterFogDensity = _FogPart.UnderWaterDensity;
}

// Casts from the checker to the camera and, when something stands between them, eases the holder
// forward. The holder returns to zero once no hit has renewed ObstacleTimestamp for 0.1 seconds,
// which keeps it from jumping when a hit comes and goes.
void TheCam::ObstacleCheck(const Player* player) {
    const float ease = Clamp01(DeltaTime() * kObstacleEase);
    Transform* holder = CamHolder.Get();
    Transform* checker = ObstacleCheckerTrans.Get();
    const Camera* camera = MainCam.Get();
    const PhysicsWorld* physics = Physics();
    if (holder && ObstacleTimestamp < Now()) {
        holder->SetLocalPosition(Vector3::Lerp(holder->LocalPosition(), Vector3::Zero(), ease));
    }
    if (!holder || !checker || !camera || !physics) return;
    const Vector3 eye = camera->GetTransform().Position();
    // Turned towards the eye first, because its forward axis is the ray's direction below.
    checker->LookAt(eye);
    const bool inVehicle = player && player->TheVehicle;
    const std::uint32_t mask = ~(inVehicle ? ObstacleIgnoreInVehicleLayer : ObstacleIgnoreLayer);
    if (player && InAnimatedVehicleMove(*player)) return;
    const Vector3 from = checker->Position();
    RaycastHit hit;
    // The ray ends at the eye, so things behind the camera do not pull it in.
    if (!physics->Raycast(from, checker->Forward(), hit, Vector3::Distance(from, eye), mask))
        return;
    const Transform* target = Target.Get();
    const Transform& hitTransform = hit.object->GetTransform();
    // The followed character and its child objects must not count as obstacles, nor must parts of
    // its vehicle, tested next; otherwise the camera would be pushed in by its own subject.
    if (target && (&hitTransform == target || hitTransform.IsChildOf(*target))) return;
    const std::optional<VehicleView> vehicle =
        player ? VehicleViewOf(player->TheVehicle.Get()) : std::nullopt;
    if (vehicle && vehicle->Owns(*hit.object)) return;
    ObstacleTimestamp = Now() + kObstacleLife;
    const float toHit = Vector3::Distance(from, hit.point);
    // Without a pivot both distances are equal, so ObstaclePullIn still gets a valid pair.
    const float toPivot = Pivot ? Vector3::Distance(from, Pivot->Position()) : toHit;
    const Vector3 goal{0.0f, 0.0f, ObstaclePullIn(toPivot, toHit)};
    holder->SetLocalPosition(Vector3::Lerp(holder->LocalPosition(), goal, ease));
}

void TheCam::InteractionProbe() {
    const Camera* camera = MainCam.Get();
    const PhysicsWorld* physics = Physics();
    GameManager* hub = TheMan.Get();
    if (!camera || !physics || !hub) return;
    const Transform& eye = camera->GetTransform();
    RaycastHit hit;
    // Reaches 5 units from the camera along its view. It uses the vehicle mask although the
    // character is on foot, so that the ray passes through the Player and Bones layers. The hub is
    // told on every frame with a hit, and not told when there is none.
    if (physics->Raycast(eye.Position(), eye.Forward(), hit, kProbeLength,
                         ~ObstacleIgnoreInVehicleLayer)) {
        hub->Interact(*hit.object);
    }
}

void TheCam::TouchLook(const Player& player) {
    const InputService* input = InputOf(Context());
    const GameManager* hub = TheMan.Get();
    const Camera* camera = MainCam.Get();
    if (!input || !hub || !camera) return;
    const float dt = DeltaTime();
    const bool aiming = hub->AimPressed;
    const float xs = aiming ? hub->_Sensitivity.XAimSens : hub->_Sensitivity.XSens;
    const float ys = aiming ? hub->_Sensitivity.YAimSens : hub->_Sensitivity.YSens;
    const bool onFoot = OnFoot(player);
    const std::optional<VehicleView> vehicle = VehicleViewOf(player.TheVehicle.Get());
    const bool flying = vehicle && vehicle->IsAircraft;
    // The left half holds the movement and flight joysticks.
    const float half = static_cast<float>(static_cast<int>(camera->pixelSize.x) / 2);
    for (const Touch& touch : input->Touches()) {
        if ((onFoot || flying) && touch.position.x < half) continue;
        if (hub->IsPointerOverUIObjectPos(touch.position)) continue;
        const Vector2 d = touch.deltaPosition;
        // Compared as a square to avoid a root: a move of (8, 6) gives 100 and still counts as
        // slow, while (8, 7) gives 113 and counts as moving.
        const bool moving = d.x * d.x + d.y * d.y > kSlowTouch;
        // In a vehicle a slow touch cannot start a look, but it carries on one already in force.
        // On foot any touch that passes the checks above counts.
        if (!onFoot && !moving && LookTimestamp <= Now()) continue;
        LookTimestamp = Now() + kLookLife;
        LookInput(dt * TouchspeedY * ys * -d.y, dt * TouchspeedX * xs * d.x);
    }
}

// Null when there is no hub or no rig has registered itself, so callers must check the result.
TheCam* GameplayRig(const EngineContext& context) {
    const GameManager* hub = GameManager::Instance(context);
    return hub ? hub->Cam.Get() : nullptr;
}

const Camera* GameplayCamera(const EngineContext& context) {
    const TheCam* rig = GameplayRig(context);
    return rig ? rig->MainCam.Get() : nullptr;
}

}  // namespace tess
