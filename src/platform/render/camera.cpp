/*
 * Converts between world points and screen pixels for a camera, and passes some of its fields to a
 * visitor. Both conversions go through camera space, where z is the distance ahead, and scale by
 * the same half extents; the ray direction builds on the screen-to-world step.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/transform.h"

namespace tess {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Half extents of the view at one metre in front of the camera.
Vector2 HalfExtentsAtUnitDistance(const Camera& camera) {
    // At 60 degrees and 1280 x 720 the half height is tan(30) = 0.577 and the half width 0.577 *
    // 1.778 = 1.026.
    const float halfHeight = std::tan(camera.fieldOfView * 0.5f * kDegToRad);
    return {halfHeight * camera.Aspect(), halfHeight};
}

}  // namespace

void Camera::VisitFields(FieldVisitor& v) {
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("depth", depth);
    v.Field("fogEnabled", fogEnabled);
    v.Field("backgroundColor", backgroundColor);
    v.Field("clearFlags", clearFlags);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Transform& t = GetTransform();
    const Vector3 local = t.Rotation().Inverse() * (world - t.Position());
    // Returns before dividing by z, which is undefined at 0 and would mirror points behind the
    // camera; x and y hold no position here.
    if (local.z <= 0.0f) return {0.0f, 0.0f, local.z};
    const Vector2 half = HalfExtentsAtUnitDistance(*this);
    const float nx = local.x / (local.z * half.x);  // -1..1 across the view
    const float ny = local.y / (local.z * half.y);
    return {(nx + 1.0f) * 0.5f * pixelSize.x, (ny + 1.0f) * 0.5f * pixelSize.y, local.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Vector2 half = HalfExtentsAtUnitDistance(*this);
    // Pixels back to -1..1: at width 1280, x = 960 gives 0.5. A size of zero falls back to the
    // middle of the view.
    const float nx = pixelSize.x > 0.0f ? screen.x / pixelSize.x * 2.0f - 1.0f : 0.0f;
    const float ny = pixelSize.y > 0.0f ? screen.y / pixelSize.y * 2.0f - 1.0f : 0.0f;
    const Vector3 local{nx * half.x * screen.z, ny * half.y * screen.z, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::ScreenPointToRayDirection(const Vector2& screen) const {
    const Vector3 far = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    return (far - GetTransform().Position()).Normalized();
}

}  // namespace tess
