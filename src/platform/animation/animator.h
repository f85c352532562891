#pragma once

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/animation/animator_layer_player.h"
#include "platform/animation/animator_pose.h"
#include "platform/core/behaviour.h"
#include "platform/core/fields.h"

namespace tess {

class AnimationSystem;
class Transform;

enum class AnimatorUpdateMode { Normal, UnscaledTime, AnimatePhysics };

template <>
struct EnumNames<AnimatorUpdateMode> {
    static constexpr std::array<std::string_view, 3> Names{"Normal", "UnscaledTime", "AnimatePhysics"};
};

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
inline constexpr std::size_t kIKGoalCount = 4;

// Where the renderer's solver should pull a hand or foot, and how strongly.
struct IKGoal {
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
};

// The bones of the blocky humanoid that game code asks for by role.
enum class HumanBone {
    Hips,
    Spine,
    Chest,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};
inline constexpr std::size_t kHumanBoneCount = 16;
// The bone's name in models and clips ("LeftUpperArm").
std::string_view HumanBoneName(HumanBone bone);

// A snapshot of a state on a layer. It points into the controller, so it is valid until the
// animator's controller changes.
struct AnimatorStateInfo {
    const AnimatorState* state = nullptr;
    const AnimatorLayer* layerData = nullptr;
    int layer = -1;
    // Grows past 1 on looping states; the whole part counts finished loops.
    float normalizedTime = 0.0f;
    // Seconds of one pass at speed 1.
    float length = 0.0f;
    float speed = 0.0f;
    bool loop = false;

    bool Valid() const { return state != nullptr; }
    std::string_view Name() const;
    // "Move" or "Base.Move".
    bool IsName(std::string_view name) const;
};

// Plays an animator controller on a model: parameters, layers with weights, states, cross-
// fades, events, curves and IK goals. The AnimationSystem evaluates every enabled animator
// after the behaviours' Update (or in each physics step for AnimatePhysics), so game code
// set this frame's parameters before and reads the pose in LateUpdate. See docs/animation.md.
class Animator : public Behaviour {
public:
    // Play/CrossFade's default time: keep playing when the state is already current, else 0.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator();
    ~Animator() override;

    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // ---- Controller --------------------------------------------------------------------
    // Loads a controller by name through the AnimationSystem's library; false (logged) on error.
    bool LoadController(std::string_view name);
    // Resets parameters, layers and states to the controller's defaults.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }

    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed >= 0.0f ? speed : 0.0f; }
    AnimatorUpdateMode UpdateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }
    // When on, the evaluated pose is written into the bone transforms under this object.
    bool WritesBones() const { return writeBones_; }
    void SetWritesBones(bool write) { writeBones_ = write; }

    // ---- Parameters (by name, or by the id ParameterId returns) ------------------------
    // Unknown names and wrong types are ignored and logged once per name.
    int ParameterId(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { SetFloat(ParameterIdOrWarn(name), value); }
    void SetFloat(int id, float value);
    // Moves toward `value` with time constant `dampTime`.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const { return GetFloat(ParameterIdOrWarn(name)); }
    float GetFloat(int id) const;
    void SetBool(std::string_view name, bool value) { SetBool(ParameterIdOrWarn(name), value); }
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const { return GetBool(ParameterIdOrWarn(name)); }
    bool GetBool(int id) const;
    void SetInteger(std::string_view name, int value) { SetInteger(ParameterIdOrWarn(name), value); }
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const { return GetInteger(ParameterIdOrWarn(name)); }
    int GetInteger(int id) const;
    // A trigger stays set until a transition that tests it fires, or it is reset.
    void SetTrigger(std::string_view name) { SetTriggerValue(ParameterIdOrWarn(name), true); }
    void ResetTrigger(std::string_view name) { SetTriggerValue(ParameterIdOrWarn(name), false); }

    // ---- Layers ------------------------------------------------------------------------
    int LayerCount() const { return static_cast<int>(players_.size()); }
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    // Clamped to [0, 1]; the base layer always weighs 1.
    void SetLayerWeight(int layer, float weight);

    // ---- States ------------------------------------------------------------------------
    // Cuts to `state` on `layer` (-1: the first layer that has it) at `normalizedTime`.
    // A missing state does nothing (logged once).
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    void CrossFade(std::string_view state, float seconds, int layer = -1, float normalizedTime = kKeepTime);
    // The state that is current; during a cross-fade that is the destination.
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    // During a cross-fade, the state being faded out; otherwise invalid.
    AnimatorStateInfo GetFadingStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, std::string_view state) const;

    // ---- Callbacks ---------------------------------------------------------------------
    // Handlers run only while `receiver` lives and is active and enabled; they go away with it.
    // Animation events reach receivers on this animator's object only (others are refused).
    bool OnEvent(Behaviour& receiver, std::string_view function, std::function<void(float)> handler);
    // Once each time a matching state becomes current; layer -1 and state "" match any.
    void OnStateEnter(Behaviour& receiver, int layer, std::string_view state,
                      std::function<void(const AnimatorStateInfo&)> handler);
    // Every frame for each layer marked for an IK pass, after the pose; see SetIK*.
    void OnAnimatorIK(Behaviour& receiver, std::function<void(int layer)> handler);
    void RemoveHandlers(const Behaviour& receiver);

    // ---- Inverse-kinematics goals --------------------------------------------------------
    // With IK handlers, every pass starts with all weights at 0, so a goal that a handler
    // does not set again is off; without handlers goals keep what was set.
    void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vector3 GetIKPosition(AvatarIKGoal goal) const { return Goal(goal).position; }
    Quaternion GetIKRotation(AvatarIKGoal goal) const { return Goal(goal).rotation; }
    float GetIKPositionWeight(AvatarIKGoal goal) const { return Goal(goal).positionWeight; }
    float GetIKRotationWeight(AvatarIKGoal goal) const { return Goal(goal).rotationWeight; }
    const IKGoal& Goal(AvatarIKGoal goal) const { return ikGoals_[static_cast<std::size_t>(goal)]; }

    // ---- Pose --------------------------------------------------------------------------
    // Local position and rotation per controller bone after the last evaluation.
    const std::vector<std::string>& BoneNames() const;
    const std::vector<Vector3>& BonePositions() const { return pose_.Positions(); }
    const std::vector<Quaternion>& BoneRotations() const { return pose_.Rotations(); }
    bool TryGetBonePose(std::string_view bone, Vector3& position, Quaternion& rotation) const;
    // Bone transforms found under this object by name (null when the model has none).
    Transform* GetBoneTransform(HumanBone bone) const;
    Transform* FindBone(std::string_view name) const;
    // Finds the bones again (after the model changed) and takes their current local values
    // as the rest pose that unanimated channels fall back to.
    void Rebind();

    // One evaluation step of `dt` seconds; the AnimationSystem calls it, tools and tests may too.
    void Evaluate(float dt);

private:
    friend class AnimationSystem;

    struct EventHandler {
        Ref<Behaviour> receiver;
        std::string function;
        int eventId = -1;
        std::function<void(float)> call;
        bool removed = false;
    };
    struct EnterHandler {
        Ref<Behaviour> receiver;
        int layer = -1;
        std::string state;
        std::function<void(const AnimatorStateInfo&)> call;
        bool removed = false;
    };
    struct IKHandler {
        Ref<Behaviour> receiver;
        std::function<void(int)> call;
        bool removed = false;
    };

    int ParameterIdOrWarn(std::string_view name) const;
    AnimatorParameterValue* Value(int id, AnimatorParameterType type, std::string_view verb);
    const AnimatorParameterValue* Value(int id, AnimatorParameterType type, std::string_view verb) const;
    void SetTriggerValue(int id, bool set);
    bool ResolveState(std::string_view state, int& layer, int& index) const;
    AnimatorStateInfo InfoFor(int layer, const AnimatorPlayingState& playing) const;
    void ResolveEventIds();
    void EvaluatePose();
    void AddPlaying(const AnimatorLayer& layer, const AnimatorPlayingState& playing, float weight);
    void WriteBones();
    void WriteCurves();
    void Dispatch();
    void RunIKPass();
    void PruneHandlers();
    void WarnOnce(std::string_view key, std::string_view text) const;

    // Designer-set fields.
    std::string controllerName_;
    float speed_ = 1.0f;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    bool writeBones_ = true;

    std::shared_ptr<const AnimatorController> controller_;
    // Bumped on every controller change, so a dispatch that a handler invalidated stops.
    unsigned generation_ = 0;
    std::vector<AnimatorParameterValue> values_;
    std::vector<AnimatorLayerPlayer> players_;
    AnimatorPose pose_;
    std::vector<AnimatorCallback> pending_;

    bool bound_ = false;
    std::vector<Ref<Transform>> bones_;
    std::array<Ref<Transform>, kHumanBoneCount> humanBones_;
    std::array<IKGoal, kIKGoalCount> ikGoals_{};

    std::vector<std::unique_ptr<EventHandler>> eventHandlers_;
    std::vector<std::unique_ptr<EnterHandler>> enterHandlers_;
    std::vector<std::unique_ptr<IKHandler>> ikHandlers_;
    bool dispatching_ = false;
    bool handlersToPrune_ = false;

    AnimationSystem* system_ = nullptr;
    std::size_t systemSlot_ = 0;
    mutable std::vector<std::string> warned_;
};

}  // namespace tess
