#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "camera_input_hud/camera_frustum.h"
#include "camera_input_hud/camera_rules.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace tess {

class EngineContext;

class Camera;
class Collider;
class GameManager;
class GameObject;
class PhysicsWorld;
class RenderSettings;
class Player;
class Transform;
struct VehicleView;

// The third-person camera rig of the match: root (this object, at the target, carrying the
// look rotation) -> Pivot (pose offset) -> CamHolder (pulled in by obstacles) -> the main
// camera. Runs in LateUpdate, after every other per-frame step: follows its target, orbits
// with the hub's look input, blends between the on-foot, aiming, crouch-aiming, parachute and
// vehicle poses, keeps the camera in front of walls, switches the fog under water, clamps the
// pitch and offers what the camera looks at to the interaction prompt.
class TheCam final : public Behaviour {
public:
    struct FogPart {
        Color UnderWaterFogColor{0.06f, 0.24f, 0.30f, 1.0f};
        float UnderWaterDensity = 0.09f;
        Color NormalFogColor{0.70f, 0.78f, 0.86f, 1.0f};
        float NormalDensity = 0.0022f;
        void VisitFields(FieldVisitor& v);
    };

    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // Follows `_Target` from now on, or after `DelayTime` seconds; the overlays switch at once.
    void SetTarget(Transform* _Target, float DelayTime);
    void AlignCamLook();
    // Turns the target towards the nearest other character within 10 m (melee facing).
    void SetTargetDir();
    bool IsInViewPort(const Collider& Checker);
    // The nearest character of the hub's list, other than the target, closer than 10 m.
    GameObject* GetClosestEnemy() const;

    Ref<GameManager> TheMan;
    Ref<Transform> Target;
    float MoveSpeed = 5.0f;
    float MaxX = 30.0f;
    float RotSpeedX = 30.0f;
    float RotSpeedY = 30.0f;
    Ref<Transform> Pivot;
    Ref<Transform> IdlePos;
    Ref<Transform> AimPos;
    Ref<Transform> CrouchAimPos;
    Ref<Transform> ParachutePos;
    Ref<Transform> VehPos;
    Ref<Transform> LookAim;
    float VehSpeed = 5.0f;
    CameraCurve VehSpeedCamCurve;
    float VehRotSpeed = 5.0f;
    double LookTimestamp = 0.0;
    Vector3 LastPos;
    float RotAngle = 0.0f;
    Ref<Transform> HitPos;
    Ref<Transform> TargetDir;
    float TouchspeedX = 10.0f;
    float TouchspeedY = 10.0f;
    Ref<Transform> MainCamLookHelper;
    std::uint32_t WaterLayer = 0;
    bool UnderWater = false;
    Ref<Transform> ObstacleCheckerTrans;
    Ref<Transform> CamHolder;
    double ObstacleTimestamp = 0.0;
    std::uint32_t ObstacleIgnoreLayer = 0;
    std::uint32_t ObstacleIgnoreInVehicleLayer = 0;
    // Layers guns shoot through; the scene names them in "WeaponIgnoreLayers".
    std::uint32_t WeaponIgnoreLayer = 0;
    FogPart _FogPart;
    float Scale = 1.0f;
    std::array<FrustumPlane, 6> camerafrustrum{};
    // The main camera below CamHolder.
    Ref<Camera> MainCam;

private:
    struct Pose {
        Vector3 position;
        Quaternion rotation;
    };

    Player* TargetPlayer() const;
    bool IsLocal(const Player* player) const;
    bool OnFoot(const Player& player) const;
    Routine ChangeTargetLater(Ref<Transform> target, float delay);
    void ShowSpectating(bool spectating, const Player* who);

    void WaterCheck();
    // The fog pair of the view in the scene's look (the first RenderSettings found).
    void ApplyFog();
    void ObstacleCheck(const Player* player);
    void InteractionProbe();
    void TouchLook(const Player& player);
    void PoseStep(Player* player, bool local);
    // The character faces where the camera looks; the rig follows it.
    void AimingPose(Player* player, bool local);
    void FollowCharacter(const Player* player, bool local);
    void VehiclePose(Player& player, bool local, Pose& pose);
    void VehicleFollow(const Player& player, bool local, const VehicleView& vehicle);
    void FreeLook(Player* player, bool local);
    void LookInput(float pitchDelta, float yawDelta);
    // The point the aim assist offers while the mode allows it and aim or fire is held.
    const Transform* AimAssistTarget() const;
    void TurnTowardsCamRot(const Player& player, float dt);
    float DeltaTime() const;
    double Now() const;
    PhysicsWorld* Physics() const;

    std::vector<std::string> weaponIgnoreLayers_;
    RoutineHandle pendingTarget_;
    Ref<RenderSettings> fogSettings_;
    // The scene set the last search for render settings saw (none yet).
    std::uint64_t fogSearchVersion_ = ~std::uint64_t{0};
};

// The match's gameplay rig as it registered on the hub (none outside a match, or before the
// rig's first frame), and its main camera. Per-frame readers use these instead of searching
// the scene.
TheCam* GameplayRig(const EngineContext& context);
const Camera* GameplayCamera(const EngineContext& context);

}  // namespace tess
