#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace tess {

enum class KeyInterpolation { Linear, Step };

struct VectorKey {
    float time = 0.0f;
    Vector3 value;
};

struct RotationKey {
    float time = 0.0f;
    Quaternion value;
};

struct FloatKey {
    float time = 0.0f;
    float value = 0.0f;
};

// Local position and rotation keys of one bone. An empty channel leaves that part of the
// bone to the rest pose (or to lower layers).
struct BoneTrack {
    std::string bone;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<VectorKey> position;
    std::vector<RotationKey> rotation;
    // Values at time 0: the reference an additive layer subtracts.
    Vector3 referencePosition;
    Quaternion referenceRotation;

    Vector3 SamplePosition(float time) const;
    Quaternion SampleRotation(float time) const;
};

// A float channel; one named like a float parameter of the controller drives it.
struct FloatCurve {
    std::string name;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<FloatKey> keys;

    float Evaluate(float time) const;
};

// Calls handlers registered for `function` with `argument` when the clip's time passes `time`.
struct AnimationEvent {
    float time = 0.0f;
    std::string function;
    float argument = 0.0f;
};

// Keyframe data of one animation, loaded from content and shared by every animator that
// plays it. Keys are sorted by time and lie in [0, length]; before the first key a channel
// holds the first value, after the last key the last value.
struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<BoneTrack> tracks;
    std::vector<FloatCurve> curves;
    std::vector<AnimationEvent> events;

    // Sorts the events by time and computes the additive references; call once the keys are in.
    void Prepare();
    // Clip-local seconds for a state's normalized time: wrapped when the state loops,
    // held at the ends when it plays once.
    float LocalTime(double normalizedTime, bool loop) const;
};

}  // namespace tess
