#pragma once

#include <array>

#include "platform/core/math.h"

namespace tess {

// A 4x4 matrix in column-major order (m[column * 4 + row]), the layout GL uploads as is.
// Points are columns: world = model * local.
struct Matrix4x4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 Translation(const Vector3& t);
    static Matrix4x4 Scale(const Vector3& s);
    static Matrix4x4 Rotation(const Quaternion& q);
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    // Left-handed projection looking down +z: depth `near` maps to -1 and `far` to +1.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float near, float far);
    static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float near,
                                  float far);
    // World to view for an eye at `position` turned by `rotation` (the camera's transform).
    static Matrix4x4 View(const Vector3& position, const Quaternion& rotation);

    float& At(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float At(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(const Vector3& p) const;  // with the perspective divide
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    Vector3 MultiplyVector(const Vector3& v) const;
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Length of the basis columns: the scale of a translate-rotate-scale matrix.
    Vector3 LossyScale() const;
    Matrix4x4 Inverse() const;
};

}  // namespace tess
