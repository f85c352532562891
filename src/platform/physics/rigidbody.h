#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class PhysicsProxy;
class PhysicsWorld;

// How AddForce and friends change the motion: Force and Acceleration act over the next
// physics step (Acceleration ignores mass), Impulse and VelocityChange act at once
// (VelocityChange ignores mass).
enum class ForceMode : std::uint8_t { Force, Impulse, Acceleration, VelocityChange };

// Axes along or about which the body does not move, in world axes.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                             static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) &
                                             static_cast<std::uint32_t>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

// Recorded for the renderer, which may draw the body between two physics poses; it does not
// change the simulation.
enum class Interpolation : std::uint8_t { None, Interpolate, Extrapolate };
template <>
struct EnumNames<Interpolation> {
    static constexpr std::array<std::string_view, 3> Names{"None", "Interpolate", "Extrapolate"};
};

// Continuous detection sweeps fast bodies so they do not pass through thin colliders.
enum class CollisionDetectionMode : std::uint8_t { Discrete, Continuous };
template <>
struct EnumNames<CollisionDetectionMode> {
    static constexpr std::array<std::string_view, 2> Names{"Discrete", "Continuous"};
};

// A simulated body. Every enabled collider at or below its object (down to the next
// Rigidbody) is part of it. Dynamic bodies are moved by the world and write their pose to the
// transform after each step; kinematic bodies follow their transform and push dynamic bodies
// out of the way. Velocities are in m/s and rad/s, in world axes; angular velocity and torque
// follow the Euler convention: +x pitches the nose down, +y turns right.
class Rigidbody final : public Behaviour {
public:
    Rigidbody() = default;
    ~Rigidbody() override;
    bool UsesFrameCallbacks() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

    float Mass() const { return mass_; }
    void SetMass(float mass);
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    Interpolation GetInterpolation() const { return interpolation_; }
    void SetInterpolation(Interpolation mode) { interpolation_ = mode; }
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    CollisionDetectionMode DetectionMode() const { return detection_; }
    void SetDetectionMode(CollisionDetectionMode mode);

    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& radiansPerSecond);
    // Velocity of the body at a world point, rotation included.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // Centre of mass in the object's local axes (metres, not scaled). By default it is the
    // volume-weighted centre of the colliders; setting it overrides that until reset.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;
    // Diagonal of the inertia tensor about the centre of mass, in the object's local axes.
    Vector3 InertiaTensor() const;

    // Pose of the body as the world holds it.
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Kinematic bodies move there during the next step (pushing what is in the way);
    // dynamic bodies are placed there at once.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    // A push away from `position` that fades linearly to nothing at `radius` (0: no fade, any
    // distance). The direction is taken from a point `upwardsModifier` metres below the
    // explosion, which lifts bodies beside it. Applied at the centre of mass.
    void AddExplosionForce(float force, const Vector3& position, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Pose for drawing between the last two physics steps (alpha 0 = previous step, 1 = last),
    // or extrapolated forward by the velocity for Extrapolate; the last pose for None.
    Vector3 InterpolatedPosition(float alpha) const;
    Quaternion InterpolatedRotation(float alpha) const;

    // The physics module's handle of the Bullet body.
    PhysicsProxy* Proxy() const { return proxy_; }

private:
    friend class PhysicsWorld;
    friend class WheelCollider;

    bool Simulated() const;  // in a world and not kinematic
    // A force that holds the body up rather than moves it (a wheel's spring and grip): unlike
    // AddForce it leaves the body's sleep alone, so a car standing still can fall asleep.
    void AddRestingForce(const Vector3& force, const Vector3& worldPoint);
    void ApplyForce(const Vector3& force, const Vector3* worldPoint, ForceMode mode);
    void ApplyTorque(const Vector3& torque, ForceMode mode);

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool customCenterOfMass_ = false;
    Interpolation interpolation_ = Interpolation::None;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vector3 centerOfMass_;
    // Kept while the body is not in a world, so reads return what was set.
    Vector3 velocity_;
    Vector3 angularVelocity_;
    // Poses of the last two steps, for interpolation.
    Vector3 previousPosition_;
    Quaternion previousRotation_;
    Vector3 lastPosition_;
    Quaternion lastRotation_;
    float lastStep_ = 0.02f;

    PhysicsWorld* world_ = nullptr;
    PhysicsProxy* proxy_ = nullptr;
};

}  // namespace tess
