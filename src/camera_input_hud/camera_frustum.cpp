/*
 * Builds the six planes that bound a camera's view and tests boxes against them. Both halves rely
 * on normals that point inwards, so a negative signed distance means outside.
 */
#include "camera_input_hud/camera_frustum.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

namespace tess {

namespace {

FrustumPlane PlaneThrough(const Vector3& normal, const Vector3& point) {
    // The offset is chosen so that the given point itself evaluates to 0.
    return {normal, -Vector3::Dot(normal, point)};
}

}  // namespace

std::array<FrustumPlane, 6> CalculateFrustumPlanes(const Camera& camera) {
    const Transform& t = camera.GetTransform();
    const Vector3 eye = t.Position();
    const Vector3 forward = t.Forward();
    const Vector3 right = t.Right();
    const Vector3 up = t.Up();
    const float halfV = camera.fieldOfView * 0.5f * kDeg2Rad;
    // The field of view is vertical, and aspect scales its tangent, not the angle: 60 degrees at
    // 16:9 gives a half-width of about 45.7 degrees, not 53.3.
    const float halfH = std::atan(std::tan(halfV) * camera.Aspect());
    const auto side = [&](const Vector3& axis, float half) {
        // Tilts the sideways axis towards forward by the half angle. At 45 degrees the left
        // plane's normal is (0.71 right, 0.71 forward), so a point 1 left and 1 ahead lies exactly
        // on it.
        return PlaneThrough(axis * std::cos(half) + forward * std::sin(half), eye);
    };
    return {side(right, halfH),
            side(-right, halfH),
            side(up, halfV),
            side(-up, halfV),
            PlaneThrough(forward, eye + forward * camera.nearClipPlane),
            PlaneThrough(-forward, eye + forward * camera.farClipPlane)};
}

bool TestPlanesAABB(const std::array<FrustumPlane, 6>& planes, const Bounds& box) {
    for (const FrustumPlane& plane : planes) {
        // The corner farthest along the normal: if even it is outside, the whole box is.
        const Vector3 corner{plane.normal.x >= 0.0f ? box.max.x : box.min.x,
                             plane.normal.y >= 0.0f ? box.max.y : box.min.y,
                             plane.normal.z >= 0.0f ? box.max.z : box.min.z};
        if (Vector3::Dot(plane.normal, corner) + plane.distance < 0.0f) return false;
    }
    return true;
}

}  // namespace tess
