#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace tess {

class Collider;
class GameObject;
class Rigidbody;

// The spring between the wheel and the body: force = spring * compression + damper *
// compression speed, never pulling.
struct JointSpring {
    float spring = 35000.0f;  // N per metre of compression
    float damper = 4500.0f;   // N per m/s of compression speed
    void VisitFields(FieldVisitor& v) {
        v.Field("spring", spring);
        v.Field("damper", damper);
    }
};

// Grip of the tyre along one axis: the share of the normal force it can pass on.
struct WheelFrictionCurve {
    float stiffness = 1.0f;
    void VisitFields(FieldVisitor& v) { v.Field("stiffness", stiffness); }
};

// Where and how a wheel touches the ground. Directions are unit vectors in world axes.
struct WheelHit {
    Vector3 point;
    Vector3 normal;
    Vector3 forwardDir;
    Vector3 sidewaysDir;  // to the wheel's right
    float force = 0.0f;   // suspension force in N
    // Tyre surface speed minus ground speed along forwardDir (spin or lock), m/s.
    float forwardSlip = 0.0f;
    // Ground speed across the tyre along sidewaysDir, m/s.
    float sidewaysSlip = 0.0f;
    Ref<Collider> collider;
    Ref<GameObject> object;  // the collider's own object
    const std::string& Tag() const;
};

// A raycast wheel: each physics step it casts from its suspension mount along the object's
// down axis, pushes the body it belongs to (the nearest Rigidbody above) with the spring and
// damper, and passes tyre forces from motor torque, brake torque and steering at the contact.
// It has no collider of its own. A wheel on a kinematic body only tracks the ground (for the
// wheel pose and the ground hit) and pushes nothing. See docs/physics.md.
class WheelCollider final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    // Inputs, set by drive models. Torques in N·m; the steer angle in degrees about the
    // wheel's up axis, positive to the right.
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;

    // Designer values.
    float mass = 20.0f;
    float radius = 0.35f;
    float suspensionDistance = 0.3f;
    Vector3 center;  // suspension mount in the object's local axes
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;

    bool isGrounded() const { return grounded_; }
    // False, leaving `hit` as it was, while the wheel is in the air.
    bool GetGroundHit(WheelHit& hit) const;
    // Revolutions per minute; negative while rolling backwards.
    float rpm() const { return spin_ * 60.0f / (2.0f * kPi); }
    // Centre and rotation of the tyre as it should be drawn: on the ground, steered and spun.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    Rigidbody* attachedRigidbody() const { return body_.Get(); }

private:
    struct TyreFrame {
        Vector3 forward;
        Vector3 side;
        float vLong = 0.0f;
        float vLat = 0.0f;
        // The spring's push along and across the tyre where the body sits tilted on it.
        float springLong = 0.0f;
        float springLat = 0.0f;
    };

    Rigidbody* FindBody();
    bool CastGround(const PhysicsWorld& world, const Vector3& origin, const Vector3& down,
                    float length, RaycastHit& out) const;
    TyreFrame Frame(const Quaternion& steered, const Vector3& velocity) const;
    float Longitudinal(const TyreFrame& frame, float normalForce, float massShare,
                       const Vector3& gravity, float dt);
    float Lateral(const TyreFrame& frame, float normalForce, float massShare,
                  const Vector3& gravity, float dt) const;
    void SpinInAir(float dt);
    // True while the body sleeps and no input changed: the wheel then does nothing. An input
    // (torque, a new brake or steer value) wakes the body.
    bool KeepsSleeping(Rigidbody* body);
    float Inertia() const { return 0.5f * mass * radius * radius; }

    Ref<Rigidbody> body_;
    int wheelsOnBody_ = 1;
    bool grounded_ = false;
    WheelHit hit_;
    float travel_ = 0.0f;       // distance from the mount down to the wheel centre
    float compression_ = 0.0f;  // of the spring, 0 = fully extended
    float spin_ = 0.0f;         // rad/s
    float extraSpin_ = 0.0f;    // rad/s above rolling speed while the tyre spins
    bool locked_ = false;
    // No compression speed is known before the first contact after enabling.
    bool fresh_ = true;
    float spinAngle_ = 0.0f;  // degrees
    Quaternion steered_;
    Vector3 mount_;
    float lastSteer_ = 0.0f;
    float lastBrake_ = 0.0f;
};

}  // namespace tess
