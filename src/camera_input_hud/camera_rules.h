#pragma once

#include <array>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

// A piecewise linear curve of (time, value) keys sorted by time; before the first key it
// holds the first value, after the last the last. Without keys it reads 0.
struct CameraCurve {
    std::vector<Vector2> keys;
    float Evaluate(float time) const;
    void VisitFields(FieldVisitor& v) { v.Field("keys", keys); }
};

// The rig's pitch (degrees in 0..360) held inside the limits: a pitch above 180 (looking
// up) is raised to at least lower + 360, any other lowered to at most upper.
float ClampRigPitch(float pitch, float lower, float upper);

// Extra yaw behind a vehicle: towards 180 while it reverses (forward motion below -0.01 this
// frame at a follow speed above 2), else back towards 0.
float SwingRotAngle(float rotAngle, float forwardMotion, float vehSpeed, float dt);

// The vehicle follow's reference speed: 1000 at or above the reference speed (1000 for
// aeroplanes, 100 for the rest), else that reference times the curve at the relative speed,
// which is held to 0.3..1.
float VehicleFollowSpeed(float velocity, bool aeroplane, const CameraCurve& curve);

// How far the camera mount moves forward along its z so that the camera sits in front of an
// obstacle `toHit` metres from the checker, when the pivot is `toPivot` metres from it.
inline float ObstaclePullIn(float toPivot, float toHit) {
    return toPivot - toHit;
}

// The per-layer cull distances of the gameplay camera: 0 (the far plane) except layers 10, 11
// and 14 at 50 m, 12 at 150 m, 15 at 100 m and 16 at 200 m.
std::array<float, 32> GameplayCullDistances();

}  // namespace tess
