/*
 * Holds the camera's arithmetic as functions of their arguments alone, so any state, such as the
 * current swing angle, is kept by the caller and passed in again.
 */
#include "camera_input_hud/camera_rules.h"

#include <algorithm>
#include <array>

namespace tess {

namespace {

constexpr float kReverseMotion = -0.01f;
constexpr float kReverseSpeed = 2.0f;
constexpr float kSwingRate = 20.0f;
constexpr float kAeroplaneReference = 1000.0f;
constexpr float kVehicleReference = 100.0f;
constexpr float kTopFollowSpeed = 1000.0f;

}  // namespace

float CameraCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().x) return keys.front().y;
    if (time >= keys.back().x) return keys.back().y;
    // Finds the first key later than time. The early returns above ensure that it exists and has a
    // key before it. With keys (0, 1) and (10, 3), time 5 gives 2.
    const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](float t, const Vector2& key) { return t < key.x; });
    const Vector2& b = *after;
    const Vector2& a = *(after - 1);
    const float span = b.x - a.x;
    return span > 0.0f ? LerpUnclamped(a.y, b.y, (time - a.x) / span) : b.y;
}

float ClampRigPitch(float pitch, float lower, float upper) {
    // Angles above 180 stand for negative pitch, hence the added 360. With limits -40 and 60, 300
    // becomes 320, 350 stays and 80 becomes 60.
    if (pitch > 180.0f) return std::max(pitch, lower + 360.0f);
    return std::min(pitch, upper);
}

float SwingRotAngle(float rotAngle, float forwardMotion, float vehSpeed, float dt) {
    const bool reversing = forwardMotion < kReverseMotion && vehSpeed > kReverseSpeed;
    const float goal = reversing ? 180.0f : 0.0f;
    // At 60 fps each frame covers a third of the remaining angle: 0, 60, 100 and so on towards
    // 180. The clamp prevents overshoot on frames longer than 0.05 s.
    return rotAngle + (goal - rotAngle) * Clamp01(dt * kSwingRate);
}

float VehicleFollowSpeed(float velocity, bool aeroplane, const CameraCurve& curve) {
    const float reference = aeroplane ? kAeroplaneReference : kVehicleReference;
    // For a car, 50 reads the curve at 0.5, while 10 is raised from 0.1 to 0.3.
    const float relative = Clamp(velocity / reference, 0.3f, 1.0f);
    return relative >= 1.0f ? kTopFollowSpeed : reference * curve.Evaluate(relative);
}

std::array<float, 32> GameplayCullDistances() {
    std::array<float, 32> distances{};
    distances[10] = distances[11] = distances[14] = 50.0f;
    distances[12] = 150.0f;
    distances[15] = 100.0f;
    distances[16] = 200.0f;
    return distances;
}

}  // namespace tess
