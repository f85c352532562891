/*
 * Samples keyframe channels at a clip time and readies a clip for playback. A sampler finds the
 * key at or before the time, then the fraction towards the next key, and blends the two unless the
 * channel is stepped or the time needs no blend. The search relies on keys sorted by time. Prepare
 * uses the same samplers for the additive references.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

// Index of the last key at or before `time` (0 when time precedes every key).
template <class Key>
std::size_t KeyBefore(const std::vector<Key>& keys, float time) {
    const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](float t, const Key& key) { return t < key.time; });
    // The last of several keys at one time wins: with keys at 0, 1 and 1, time 1 gives index 2.
    return after == keys.begin() ? 0 : static_cast<std::size_t>(after - keys.begin()) - 1;
}

// Fraction between key i and key i + 1, or a negative value when time is outside the pair.
template <class Key>
float Fraction(const std::vector<Key>& keys, std::size_t i, float time) {
    // The negative result also keeps callers from reading key i + 1 past the end.
    if (i + 1 >= keys.size() || time <= keys[i].time) return -1.0f;
    const float span = keys[i + 1].time - keys[i].time;
    return span > 0.0f ? (time - keys[i].time) / span : 1.0f;
}

}  // namespace

Vector3 BoneTrack::SamplePosition(float time) const {
    if (position.empty()) return Vector3::Zero();
    const std::size_t i = KeyBefore(position, time);
    const float f = Fraction(position, i, time);
    if (f < 0.0f || interpolation == KeyInterpolation::Step) return position[i].value;
    return Vector3::LerpUnclamped(position[i].value, position[i + 1].value, f);
}

Quaternion BoneTrack::SampleRotation(float time) const {
    if (rotation.empty()) return Quaternion::Identity();
    const std::size_t i = KeyBefore(rotation, time);
    const float f = Fraction(rotation, i, time);
    if (f < 0.0f || interpolation == KeyInterpolation::Step) return rotation[i].value;
    return Quaternion::Slerp(rotation[i].value, rotation[i + 1].value, f);
}

float FloatCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    const std::size_t i = KeyBefore(keys, time);
    const float f = Fraction(keys, i, time);
    if (f < 0.0f || interpolation == KeyInterpolation::Step) return keys[i].value;
    return LerpUnclamped(keys[i].value, keys[i + 1].value, f);
}

void AnimationClip::Prepare() {
    // Stable, so events at the same time keep their order.
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (BoneTrack& track : tracks) {
        track.referencePosition = track.SamplePosition(0.0f);
        track.referenceRotation = track.SampleRotation(0.0f);
    }
}

float AnimationClip::LocalTime(double normalizedTime, bool loopState) const {
    double fraction = normalizedTime;
    if (loopState) {
        // floor wraps negative times too: 2.25 gives 0.25 and -0.25 gives 0.75.
        fraction = normalizedTime - std::floor(normalizedTime);
    } else {
        fraction = std::clamp(normalizedTime, 0.0, 1.0);
    }
    return static_cast<float>(fraction) * length;
}

}  // namespace tess
