/*
 * Supplies the float maths for the engine: scalar helpers, then vector, colour and quaternion
 * value types that are plain aggregates. The scalar functions come first because the types below
 * call them. Arithmetic operators return new values, and the compound forms of Vector3 are built
 * from the plain ones. The scalar and Vector3 Lerp clamp their factor, while LerpUnclamped
 * extrapolates.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace tess {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// The upper bound is applied last, so hi wins if lo is greater than hi. A NaN in v passes through,
// since both comparisons with it are false.
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// t is free here: going from 10 to 20, a t of 1.5 gives 25, where Lerp would stop at 20.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Lands exactly on the target once it is within maxDelta, so repeated steps do not overshoot: from
// 0 to 10 by 4 gives 4, 8, 10.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}
// Wraps an angle in degrees into [0, 360).
inline float WrapDegrees(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 once 360 is added.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative such as -1e-9 rounds to exactly 360 when 360 is added, which would be
    // outside the range.
    return (r >= 360.0f || r == 0.0f) ? 0.0f : r;  // also turns -0 into 0
}
// Signed shortest difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10 the raw difference of -340 wraps to 20; from 10 to 350 it wraps to 340, which
    // becomes -20. Exactly 180 stays positive.
    float d = WrapDegrees(target - current);
    return d > 180.0f ? d - 360.0f : d;
}
inline bool IsFinite(float v) { return std::isfinite(v); }

// Left-handed world: x right, y up, z forward (so right = up x forward).
struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    // Compares components exactly, so rounding can make results differ that look equal, and a
    // vector holding a NaN does not equal itself.
    constexpr bool operator==(const Vector3&) const = default;

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Vectors no longer than 1e-5 give Zero instead of being divided by almost nothing, so callers
    // cannot count on unit length.
    Vector3 Normalized() const {
        const float m = Magnitude();
        return m > 1e-5f ? *this / m : Zero();
    }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Not commutative: swapping a and b flips the sign. Up() crossed with Forward() gives (1, 0,
    // 0), which is Right().
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
    // Unsigned angle in degrees.
    static float Angle(const Vector3& from, const Vector3& to);
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal);
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    // Works per component, so the result can be neither input: (1, 5, 0) and (2, 3, 0) give (1, 3,
    // 0).
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
};

inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector2 {
    float x = 0.0f, y = 0.0f;
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr bool operator==(const Color&) const = default;
    // Every channel from `a` towards `b`, `t` clamped to 0..1.
    static Color Lerp(const Color& a, const Color& b, float t) {
        // The tess:: prefix is needed because inside Color the name Lerp finds the static member,
        // which takes colours.
        return {tess::Lerp(a.r, b.r, t), tess::Lerp(a.g, b.g, t), tess::Lerp(a.b, b.b, t),
                tess::Lerp(a.a, b.a, t)};
    }
};

// Unit quaternion. Euler angles are degrees applied z, then x, then y;
// positive x pitches the nose down, positive y turns right.
struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
    static float Angle(const Quaternion& a, const Quaternion& b);
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Order matters: Transform composes a child's world rotation as parent * local. Nothing is
    // normalized here, so rounding can move the length away from one over many products.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(const Vector3& v) const;
    // q and -q turn a vector the same way yet compare unequal here.
    constexpr bool operator==(const Quaternion&) const = default;

    // This is the conjugate, which equals the inverse only at unit length.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion Normalized() const;
    // Euler angles in degrees, each in [0, 360).
    Vector3 EulerAngles() const;
    bool IsFinite() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
    }
};

}  // namespace tess
