/*
 * Validates a controller's layers, states, transitions and clips, and turns the names they use
 * into integer ids. Build drives the work: it indexes the parameters first, then walks each layer
 * and its states, and finally resolves the layer masks against the bones gathered on the way.
 * Bone, event and curve tables belong to the controller and are shared by its layers, so one id
 * means the same thing in each motion. The first problem found ends the build with false and a
 * message that says where it is. The name lookups return -1 for an unknown name.
 */
#include "platform/animation/animator_controller.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

bool IsNumeric(AnimatorParameterType type) {
    return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
}

// A trigger can only be tested for being set, while a bool can be tested both ways. Exact
// comparison is limited to ints, so a float condition has to use Greater or Less.
bool ModeFits(ConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case ConditionMode::True:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case ConditionMode::False:
            return type == AnimatorParameterType::Bool;
        case ConditionMode::Greater:
        case ConditionMode::Less:
            return IsNumeric(type);
        case ConditionMode::Equals:
        case ConditionMode::NotEqual:
            return type == AnimatorParameterType::Int;
    }
    // Reached only when the mode holds a value outside the enumerators; such a condition fits no
    // type.
    return false;
}

std::string StateLabel(const AnimatorLayer& layer, const AnimatorState& state) {
    return "layer '" + layer.name + "' state '" + state.name + "'";
}

}  // namespace

// Returns the first match, which Build relies on to detect duplicate names.
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    const auto it = parameterIndex_.find(parameterName);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindLayer(std::string_view layerName) const {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == layerName) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindBone(std::string_view boneName) const {
    const auto it = boneIndex_.find(boneName);
    return it == boneIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindEventFunction(std::string_view function) const {
    const auto it = eventIndex_.find(function);
    return it == eventIndex_.end() ? -1 : it->second;
}

// Returns the existing id of a name or appends it with the next one. The id is the position in
// `names`, so ids are dense and follow first appearance: with Hips and Spine stored, a new Head
// gets 2 and a second Hips gets 0 again. Both containers must be cleared together, or the ids
// would stop matching the positions.
int AnimatorController::AddName(std::vector<std::string>& names, AnimationNameIndex& index,
                                std::string_view entry) {
    const auto it = index.find(entry);
    if (it != index.end()) return it->second;
    const int id = static_cast<int>(names.size());
    names.emplace_back(entry);
    index.emplace(std::string(entry), id);
    return id;
}

// Fills three lists that run parallel to the clip's tracks, curves and events, so entry i of a
// list belongs to item i of the clip. They are cleared first, which lets a controller be built
// again. FindParameter needs the parameter index to be up to date by then.
bool AnimatorController::BuildMotion(AnimatorMotion& motion, std::string_view where,
                                     std::string& error) {
    if (!motion.clip) {
        error = std::string(where) + ": motion without a clip";
        return false;
    }
    const AnimationClip& clip = *motion.clip;
    motion.trackBones.clear();
    for (const BoneTrack& track : clip.tracks) {
        motion.trackBones.push_back(AddName(bones_, boneIndex_, track.bone));
    }
    motion.curveSlots.clear();
    for (const FloatCurve& curve : clip.curves) {
        const int parameter = FindParameter(curve.name);
        if (parameter < 0) {
            // A curve no parameter listens to is kept for tools but drives nothing.
            motion.curveSlots.push_back(-1);
            continue;
        }
        if (parameters[static_cast<std::size_t>(parameter)].type != AnimatorParameterType::Float) {
            error = std::string(where) + ": clip '" + clip.name + "' curve '" + curve.name +
                    "' drives a parameter that is not a float";
            return false;
        }
        // A slot is a position in curveParameters_, not a parameter id, and curves on the same
        // parameter share one. If the list holds {4}, a curve on parameter 2 finds no entry, so
        // its slot is the old size, 1, and 2 is appended; a later curve on 4 gets slot 0. The slot
        // number is taken before push_back, which may invalidate the iterator.
        const auto slot = std::find(curveParameters_.begin(), curveParameters_.end(), parameter);
        motion.curveSlots.push_back(static_cast<int>(slot - curveParameters_.begin()));
        if (slot == curveParameters_.end()) curveParameters_.push_back(parameter);
    }
    motion.eventIds.clear();
    for (const AnimationEvent& event : clip.events) {
        motion.eventIds.push_back(AddName(eventFunctions_, eventIndex_, event.function));
    }
    return true;
}

// Checks one transition against the layer that owns it, as destinations are state indices within
// that layer.
bool AnimatorController::CheckTransition(const AnimatorLayer& layer, const AnimatorTransition& transition,
                                         std::string_view where, std::string& error) const {
    if (transition.destination < 0 || transition.destination >= static_cast<int>(layer.states.size())) {
        error = std::string(where) + ": destination state does not exist";
        return false;
    }
    // With neither a condition nor an exit time, nothing would say when the transition should
    // fire.
    if (transition.conditions.empty() && !transition.hasExitTime) {
        error = std::string(where) + ": needs a condition or an exit time";
        return false;
    }
    // The isfinite tests are needed beside the comparisons because NaN < 0 is false and would slip
    // through. The exit time is checked even when hasExitTime is off.
    if (!std::isfinite(transition.duration) || transition.duration < 0.0f ||
        !std::isfinite(transition.offset) || !std::isfinite(transition.exitTime) || transition.exitTime < 0.0f) {
        error = std::string(where) + ": duration, offset and exit time must be finite and not negative";
        return false;
    }
    for (const AnimatorCondition& condition : transition.conditions) {
        if (condition.parameter < 0 || condition.parameter >= static_cast<int>(parameters.size())) {
            error = std::string(where) + ": condition on an undeclared parameter";
            return false;
        }
        const AnimatorParameter& parameter = parameters[static_cast<std::size_t>(condition.parameter)];
        if (!ModeFits(condition.mode, parameter.type)) {
            error = std::string(where) + ": condition mode does not fit parameter '" + parameter.name + "'";
            return false;
        }
    }
    return true;
}

bool AnimatorController::IndexParameters() {
    parameterIndex_.clear();
    bool unique = true;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // The emplace stands left of && so that it still runs after a duplicate was seen; swapped,
        // short-circuiting would leave the later parameters out of the index. A repeated name
        // keeps its first index.
        unique = parameterIndex_.emplace(parameters[i].name, static_cast<int>(i)).second && unique;
    }
    return unique;
}

// Can be called again after edits, since the derived tables are emptied first. It also changes the
// public data: default weights are clamped and blend motions sorted. After a failure the tables
// are only partly filled, so the controller should not be used until a build returns true.
bool AnimatorController::Build(std::string& error) {
    boneIndex_.clear();
    eventIndex_.clear();
    bones_.clear();
    eventFunctions_.clear();
    curveParameters_.clear();
    if (!IndexParameters()) {
        error = "a parameter is declared twice";
        return false;
    }
    if (layers.empty()) {
        error = "controller has no layer";
        return false;
    }
    for (std::size_t li = 0; li < layers.size(); ++li) {
        AnimatorLayer& layer = layers[li];
        // FindLayer gives the first layer of that name, so a repeat at index 2 of a name used at 0
        // yields 0 and is caught here.
        if (FindLayer(layer.name) != static_cast<int>(li)) {
            error = "layer '" + layer.name + "' is declared twice";
            return false;
        }
        if (layer.states.empty()) {
            error = "layer '" + layer.name + "' has no state";
            return false;
        }
        if (layer.defaultState < 0 || layer.defaultState >= static_cast<int>(layer.states.size())) {
            error = "layer '" + layer.name + "': default state does not exist";
            return false;
        }
        // An infinite or NaN weight becomes 0 rather than an error, while a finite one such as 1.5
        // is clamped to 1.
        layer.defaultWeight = std::isfinite(layer.defaultWeight) ? Clamp01(layer.defaultWeight) : 0.0f;
        for (AnimatorState& state : layer.states) {
            const std::string where = StateLabel(layer, state);
            // The pointer difference is this state's own index, compared with the first state of
            // the same name.
            if (layer.FindState(state.name) != &state - layer.states.data()) {
                error = where + " is declared twice";
                return false;
            }
            if (state.motions.empty()) {
                error = where + ": no clip";
                return false;
            }
            // A single motion needs no blending, so its blend parameter is left unchecked.
            if (state.motions.size() > 1) {
                const bool floatBlend = state.blendParameter >= 0 &&
                                        state.blendParameter < static_cast<int>(parameters.size()) &&
                                        parameters[static_cast<std::size_t>(state.blendParameter)].type ==
                                            AnimatorParameterType::Float;
                if (!floatBlend) {
                    error = where + ": a blend needs a float parameter";
                    return false;
                }
                // Puts the motions in ascending threshold order, whatever order they were declared
                // in; equal thresholds keep their declared order.
                std::stable_sort(state.motions.begin(), state.motions.end(),
                                 [](const AnimatorMotion& a, const AnimatorMotion& b) {
                                     return a.threshold < b.threshold;
                                 });
            }
            // A negative index passes and means that no parameter drives the speed.
            if (state.speedParameter >= 0 &&
                (state.speedParameter >= static_cast<int>(parameters.size()) ||
                 parameters[static_cast<std::size_t>(state.speedParameter)].type != AnimatorParameterType::Float)) {
                error = where + ": speed parameter must be a float";
                return false;
            }
            if (!std::isfinite(state.speed)) {
                error = where + ": speed must be finite";
                return false;
            }
            for (AnimatorMotion& motion : state.motions) {
                if (!BuildMotion(motion, where, error)) return false;
            }
            for (std::size_t ti = 0; ti < state.transitions.size(); ++ti) {
                if (!CheckTransition(layer, state.transitions[ti], where + " transition " + std::to_string(ti + 1),
                                     error)) {
                    return false;
                }
            }
        }
        for (std::size_t ti = 0; ti < layer.anyStateTransitions.size(); ++ti) {
            const std::string where = "layer '" + layer.name + "' any-state transition " + std::to_string(ti + 1);
            if (!CheckTransition(layer, layer.anyStateTransitions[ti], where, error)) return false;
            // CheckTransition has already refused a transition with neither condition nor exit
            // time, so together the two checks leave any-state transitions with at least one
            // condition.
            if (layer.anyStateTransitions[ti].hasExitTime) {
                error = where + ": an any-state transition has no exit time";
                return false;
            }
        }
    }
    // Masks are resolved last, once every clip has added its bones.
    for (AnimatorLayer& layer : layers) {
        // Every layer gets one flag per bone of the whole controller, including bones that only a
        // later layer's clips added. An empty mask selects all bones. With bones Hips, Spine, Head
        // and a mask of Spine and Tail, the flags are 0, 1, 0: Tail is in no clip, so it is
        // skipped without an error.
        layer.boneInMask.assign(bones_.size(), layer.mask.empty() ? 1 : 0);
        for (const std::string& bone : layer.mask) {
            const int index = FindBone(bone);
            if (index >= 0) layer.boneInMask[static_cast<std::size_t>(index)] = 1;
        }
    }
    return true;
}

}  // namespace tess
