#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/animation/animation_clip.h"

namespace tess {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    // The default of any type, as a float (bools and triggers: 0 or 1).
    float defaultValue = 0.0f;
};

enum class ConditionMode {
    True,      // bool is true, or trigger is set (and is consumed by the transition)
    False,     // bool is false
    Greater,   // float or int above the threshold
    Less,      // float or int below the threshold
    Equals,    // int equal to the threshold
    NotEqual,  // int not equal to the threshold
};

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::True;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int destination = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    // Normalized time of the source state; below 1 on a looping state it is checked once per loop.
    float exitTime = 1.0f;
    // Cross-fade length in seconds (0 cuts).
    float duration = 0.0f;
    // Normalized time at which the destination starts.
    float offset = 0.0f;
    // Any-state transitions only: may restart the state that is already current.
    bool canTransitionToSelf = false;
};

// One clip of a state: the only one of a plain state, or one point of a 1D blend tree.
// The index tables tie the clip's tracks, curves and events to the controller's tables.
struct AnimatorMotion {
    std::shared_ptr<const AnimationClip> clip;
    float threshold = 0.0f;
    std::vector<int> trackBones;   // per track: controller bone index
    std::vector<int> curveSlots;   // per curve: index into curveParameters, or -1
    std::vector<int> eventIds;     // per event: index into eventFunctions
};

struct AnimatorState {
    std::string name;
    // One motion, or several sorted by threshold and blended by `blendParameter`.
    std::vector<AnimatorMotion> motions;
    int blendParameter = -1;
    float speed = 1.0f;
    // A float parameter multiplying `speed`, or -1.
    int speedParameter = -1;
    bool loop = false;
    std::vector<AnimatorTransition> transitions;
};

enum class LayerBlending { Override, Additive };

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;
    LayerBlending blending = LayerBlending::Override;
    // Bone names this layer may move; empty means every bone.
    std::vector<std::string> mask;
    // Per controller bone: 1 when the mask lets the layer move it.
    std::vector<std::uint8_t> boneInMask;
    // Calls the animator's inverse-kinematics handlers for this layer every frame.
    bool ikPass = false;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    int FindState(std::string_view stateName) const;
};

// Heterogeneous lookup so that names given as string_view need no temporary string.
struct AnimationNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using AnimationNameIndex = std::unordered_map<std::string, int, AnimationNameHash, std::equal_to<>>;

// Parameters, layers and states of one kind of animated thing, shared (read only) by every
// animator that uses it.
class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    // Builds the bone, curve and event tables and checks indices. Call once after filling
    // parameters and layers; false with a message naming the item at fault.
    bool Build(std::string& error);

    // Refreshes the name lookup after parameters were added; false on a duplicate name.
    bool IndexParameters();
    int FindParameter(std::string_view parameterName) const;
    int FindLayer(std::string_view layerName) const;
    int FindBone(std::string_view boneName) const;
    int FindEventFunction(std::string_view function) const;

    // Every bone some clip animates, in first-seen order.
    const std::vector<std::string>& Bones() const { return bones_; }
    // Every event function name some clip calls.
    const std::vector<std::string>& EventFunctions() const { return eventFunctions_; }
    // Float parameters driven by a curve of the same name.
    const std::vector<int>& CurveParameters() const { return curveParameters_; }

private:
    bool BuildMotion(AnimatorMotion& motion, std::string_view where, std::string& error);
    bool CheckTransition(const AnimatorLayer& layer, const AnimatorTransition& transition,
                         std::string_view where, std::string& error) const;
    int AddName(std::vector<std::string>& names, AnimationNameIndex& index, std::string_view name);

    std::vector<std::string> bones_;
    std::vector<std::string> eventFunctions_;
    std::vector<int> curveParameters_;
    AnimationNameIndex parameterIndex_;
    AnimationNameIndex boneIndex_;
    AnimationNameIndex eventIndex_;
};

}  // namespace tess
