/*
 * Builds and combines the transforms that carry points from object space through the world and the
 * camera to clip space. A default-constructed matrix is the identity, and most builders rely on
 * that by writing just the entries that differ. Products apply the right-hand factor first, so a
 * full chain reads projection * view * model.
 */
#include "platform/render/matrix4.h"

#include <cmath>

namespace tess {

Matrix4x4 Matrix4x4::Translation(const Vector3& t) {
    Matrix4x4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
    Matrix4x4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// The columns of a rotation are the images of the three axes, so turning each axis by the
// quaternion gives the matrix directly.
Matrix4x4 Matrix4x4::Rotation(const Quaternion& q) {
    const Vector3 x = q * Vector3::Right();
    const Vector3 y = q * Vector3::Up();
    const Vector3 z = q * Vector3::Forward();
    Matrix4x4 r;
    r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1};
    return r;
}

// Equals Translation(t) * Rotation(q) * Scale(s) without the two products: scale stretches the
// rotated columns and t goes into the last one. With s.x = 2, no turn and t = (5, 0, 0), local (1,
// 0, 0) lands at x = 7.
Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    const Vector3 x = q * Vector3::Right() * s.x;
    const Vector3 y = q * Vector3::Up() * s.y;
    const Vector3 z = q * Vector3::Forward() * s.z;
    Matrix4x4 r;
    r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
    return r;
}

// `near` and `far` must differ, and the field of view is the full vertical angle. With near 1 and
// far 3 the depth row is 2z - 3 and w is z, so z = 1 gives -1/1 = -1 and z = 3 gives 3/3 = 1.
Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float near, float far) {
    const float f = 1.0f / std::tan(fovYDegrees * 0.5f * kDeg2Rad);
    Matrix4x4 r;
    // The identity's last 1 has to go, or w would be z + 1 rather than z.
    r.m = {};
    // An aspect of zero or less, as from a window with no width, is treated as square.
    r.At(0, 0) = f / (aspect > 0.0f ? aspect : 1.0f);
    r.At(1, 1) = f;
    r.At(2, 2) = (far + near) / (far - near);
    r.At(2, 3) = -2.0f * far * near / (far - near);
    r.At(3, 2) = 1.0f;
    return r;
}

// Each axis is scaled and shifted so that its range becomes -1..1: left 0 and right 10 give x *
// 0.2 - 1. Each pair of bounds must differ. The bottom row stays that of the identity, so w is 1
// and the divide changes nothing.
Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float near,
                                  float far) {
    Matrix4x4 r;
    r.At(0, 0) = 2.0f / (right - left);
    r.At(1, 1) = 2.0f / (top - bottom);
    r.At(2, 2) = 2.0f / (far - near);
    r.At(0, 3) = -(right + left) / (right - left);
    r.At(1, 3) = -(top + bottom) / (top - bottom);
    r.At(2, 3) = -(far + near) / (far - near);
    return r;
}

// Undoes the camera's placement in reverse order: first the eye is moved to the origin, then its
// turn is removed. For an unturned eye at z = -5 the world origin ends up at view depth 5.
Matrix4x4 Matrix4x4::View(const Vector3& position, const Quaternion& rotation) {
    const Quaternion inverse = rotation.Inverse();
    return Rotation(inverse) * Translation(-position);
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    // The sums go to a separate matrix because both operands are still being read; this also lets
    // a caller assign the product back to one of them.
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += At(row, k) * o.At(k, c);
            r.At(row, c) = sum;
        }
    }
    return r;
}

// Needed for projections, where w varies with the point. If w is practically zero the undivided
// result is returned instead of infinities.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector3 v = MultiplyPoint3x4(p);
    const float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    return std::abs(w) > 1e-12f ? v / w : v;
}

// Ignores the bottom row, which is enough for translate, rotate and scale matrices, where w stays
// 1.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column, since directions do not move with the origin. The length
// still follows the matrix's scale.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Lengths lose the sign, so a mirrored axis with scale -2 reports 2.
Vector3 Matrix4x4::LossyScale() const {
    return {Vector3{m[0], m[1], m[2]}.Magnitude(), Vector3{m[4], m[5], m[6]}.Magnitude(),
            Vector3{m[8], m[9], m[10]}.Magnitude()};
}

// Cofactor expansion; a singular matrix gives the identity rather than infinities.
Matrix4x4 Matrix4x4::Inverse() const {
    const auto& a = m;
    // Holds the transposed cofactors, still to be divided by the determinant. For a uniform scale
    // of 2, inv[0] is 2 * 2 * 1 = 4 and the determinant 8, giving 0.5.
    std::array<float, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first row of `inv` times the first column of the matrix gives the determinant, reusing
    // cofactors already worked out.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The limit is absolute, so very small scales count as singular too: 1e-7 on all three axes
    // has determinant 1e-21 and yields the identity.
    if (std::abs(det) < 1e-20f) return {};
    Matrix4x4 r;
    for (std::size_t i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

}  // namespace tess
