/*
 * Works out the longer vector and quaternion operations, taking and returning angles in degrees.
 * They are pure functions that share no state and lean on each other: RotateTowards measures with
 * Angle and then calls Slerp, which hands nearly equal rotations to Lerp. Rotations are applied to
 * vectors through the product operator, which EulerAngles also uses to read angles back. Lengths
 * close to zero are caught before a division and give a fixed result such as zero or identity.
 */
#include "platform/core/math.h"

namespace tess {

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 delta = target - current;
    const float distance = delta.Magnitude();
    // Returning target itself lands on it exactly, and the second test keeps a tiny distance out
    // of the division. From 0 towards 10 with maxDelta 4 the steps are 4, 8, 10.
    if (distance <= maxDelta || distance < 1e-6f) return target;
    return current + delta / distance * maxDelta;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float unsignedAngle = Angle(from, to);
    // Forward to Right about Up has the cross product (0, 1, 0), so the result is +90; swapping
    // the two gives -90.
    return Dot(axis, Cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqr = onNormal.SqrMagnitude();
    if (sqr < 1e-12f) return Zero();
    // Dividing by the squared length lets onNormal have a length other than one.
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    return v - Project(v, normal);
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqr = v.SqrMagnitude();
    if (sqr <= maxLength * maxLength) return v;
    return v / std::sqrt(sqr) * maxLength;
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = axis.Normalized();
    // A quaternion holds half the angle: 90 degrees about y becomes y = w = 0.707.
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // The rightmost factor turns a vector first, which produces the z, x, y order.
    return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) *
           AngleAxis(z, Vector3::Forward());
}

Vector3 Quaternion::operator*(const Vector3& v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    const Vector3 q{x, y, z};
    // This shortcut holds for unit quaternions only; another length would distort the result.
    const Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

Quaternion Quaternion::Normalized() const {
    const float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return Identity();
    return {x / m, y / m, z / m, w / m};
}

Vector3 Quaternion::EulerAngles() const {
    // The angles are read from where the rotated axes end up: forward gives pitch and yaw, while
    // the heights of right and up give roll.
    const Vector3 f = *this * Vector3::Forward();
    const Vector3 r = *this * Vector3::Right();
    const Vector3 u = *this * Vector3::Up();
    const float pitch = std::asin(Clamp(-f.y, -1.0f, 1.0f));
    float yaw;
    float roll;
    // Yaw and roll are ratios whose terms shrink with the cosine of pitch, so beyond about 89.2
    // degrees they would be mostly rounding noise.
    if (std::abs(f.y) < 0.9999f) {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: roll and yaw share one axis, keep it all in yaw.
        yaw = std::atan2(-r.z, r.x);
        roll = 0.0f;
    }
    return {WrapDegrees(pitch * kRad2Deg), WrapDegrees(yaw * kRad2Deg), WrapDegrees(roll * kRad2Deg)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() < 1e-12f) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-12f) {
        // Forward parallel to up: any right vector perpendicular to forward will do.
        r = Vector3::Cross(std::abs(f.x) < 0.9f ? Vector3::Right() : Vector3::Forward(), f);
        // The second cross product brings the vector back near the helper axis: for f straight up
        // the first gives (0, 0, 1) and this one gives Right.
        r = Vector3::Cross(f, r);
    }
    r = r.Normalized();
    const Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f to quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    // The branches pick a quaternion component that is well away from zero, because s is four
    // times that component and divides the others.
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    const float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return Identity();
    // Opposite vectors leave 1 + d and the cross product near zero, so a half turn about some
    // perpendicular axis is used instead.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // Adding 1 to the cosine halves the angle after normalising: perpendicular inputs give w = 1
    // and an axis of length 1, hence 0.707 each and a 90 degree turn.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b0, float t) {
    t = Clamp01(t);
    Quaternion b = b0;
    float cosTheta = Dot(a, b);
    // q and -q are the same rotation, so flipping one makes the blend take the shorter way round.
    if (cosTheta < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // sinTheta nears zero here and would ruin the weights below; over so small an arc a straight
    // blend is almost identical.
    if (cosTheta > 0.9995f) return Lerp(a, b, t);
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                      a.w * wa + b.w * wb}
        .Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b0, float t) {
    t = Clamp01(t);
    const float sign = Dot(a, b0) < 0.0f ? -1.0f : 1.0f;
    const Quaternion b{b0.x * sign, b0.y * sign, b0.z * sign, b0.w * sign};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as equal, which keeps the result within 0 to 180.
    const float d = std::min(std::abs(Dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Angle reports 0 for nearly equal rotations, so this ends exactly on the target and keeps
    // zero out of the division.
    if (angle < 1e-4f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace tess
