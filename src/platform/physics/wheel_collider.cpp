#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace tess {

namespace {

// Characters and their bones are run over, not driven on; triggers are never ground.
constexpr std::uint32_t kGroundLayers =
    kDefaultRaycastLayers & ~LayerMask({"Player", "PlayerClient", "Bones"});
// Below this ground speed a braked wheel holds with static grip instead of rolling braked:
// a parked car stays put on a slope instead of creeping down it.
constexpr float kHoldSpeed = 0.5f;
constexpr float kRollingResistance = 0.015f;
// Share of the rolling speed a holding brake takes out per step: four wheels that each
// cancel their quarter at once would rock the body on its springs instead of settling it.
constexpr float kHoldGain = 0.3f;
// Share of the sideways speed the tyre takes out per step at full grip; less than 1 keeps
// four wheels that each act on a quarter of the mass from over-correcting a turning body.
constexpr float kLateralGrip = 0.5f;
// How fast a spinning tyre regains rolling speed once the torque that spun it is gone.
constexpr float kSpinRecovery = 8.0f;

const std::string kNoTag;

float SignOf(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

}  // namespace

const std::string& WheelHit::Tag() const {
    const GameObject* owner = object.Get();
    return owner ? owner->Tag() : kNoTag;
}

void WheelCollider::VisitFields(FieldVisitor& v) {
    v.Field("mass", mass);
    v.Field("radius", radius);
    v.Field("suspensionDistance", suspensionDistance);
    v.Field("center", center);
    v.Field("suspensionSpring", suspensionSpring);
    v.Field("forwardFriction", forwardFriction);
    v.Field("sidewaysFriction", sidewaysFriction);
    v.Field("motorTorque", motorTorque);
    v.Field("brakeTorque", brakeTorque);
    v.Field("steerAngle", steerAngle);
}

void WheelCollider::OnEnable() {
    body_.Reset();
    travel_ = suspensionDistance;
    fresh_ = true;
    mount_ = GetTransform().TransformPoint(center);
    steered_ = GetTransform().Rotation();
}

void WheelCollider::OnDisable() {
    grounded_ = false;
    body_.Reset();
}

Rigidbody* WheelCollider::FindBody() {
    if (Rigidbody* body = body_.Get()) return body;
    Rigidbody* body = GetComponentInParent<Rigidbody>();
    body_ = body;
    if (body) {
        std::vector<WheelCollider*> wheels;
        body->Object().GetComponentsInChildren(wheels);
        wheelsOnBody_ = std::max<int>(1, static_cast<int>(wheels.size()));
    }
    return body;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Vector3 down = steered_ * Vector3::Down();
    position = mount_ + down * travel_;
    rotation = steered_ * Quaternion::Euler(spinAngle_, 0.0f, 0.0f);
}

bool WheelCollider::CastGround(const PhysicsWorld& world, const Vector3& origin,
                               const Vector3& down, float length, RaycastHit& out) const {
    return world.RaycastIgnoring(body_.Get(), origin, down, out, length, kGroundLayers,
                                 QueryTriggers::Ignore);
}

WheelCollider::TyreFrame WheelCollider::Frame(const Quaternion& steered,
                                              const Vector3& velocity) const {
    TyreFrame frame;
    frame.forward = Vector3::ProjectOnPlane(steered * Vector3::Forward(), hit_.normal).Normalized();
    frame.side = Vector3::Cross(hit_.normal, frame.forward);
    frame.vLong = Vector3::Dot(velocity, frame.forward);
    frame.vLat = Vector3::Dot(velocity, frame.side);
    return frame;
}

float WheelCollider::Longitudinal(const TyreFrame& frame, float normalForce, float massShare,
                                  const Vector3& gravity, float dt) {
    const float grip = std::max(forwardFriction.stiffness, 0.0f) * normalForce;
    // What it takes to bring this wheel's share of the body to rest along the tyre this step.
    const float stopForce = -(frame.vLong * massShare / dt) -
                            Vector3::Dot(gravity, frame.forward) * massShare - frame.springLong;
    const float drive = radius > 0.0f ? motorTorque / radius : 0.0f;
    const float brake = radius > 0.0f ? std::max(brakeTorque, 0.0f) / radius : 0.0f;

    float resist = 0.0f;
    locked_ = false;
    if (brake > 0.0f && std::abs(frame.vLong) < kHoldSpeed) {
        resist = stopForce + frame.vLong * massShare / dt * (1.0f - kHoldGain) - drive;
        locked_ = true;
    } else if (brake > 0.0f) {
        const float stopping = std::abs(frame.vLong * massShare / dt);
        resist = -SignOf(frame.vLong) * std::min(brake, stopping);
        locked_ = brake > grip;
    } else {
        const float stopping = std::abs(frame.vLong * massShare / dt);
        resist = -SignOf(frame.vLong) * std::min(kRollingResistance * normalForce, stopping);
    }
    const float wanted = drive + resist;
    const float force = Clamp(wanted, -grip, grip);

    // The tyre rolls with the ground unless the drive exceeds the grip (spin) or a brake
    // stronger than the grip holds it (lock).
    const float excess = std::abs(drive) > grip && !locked_ ? drive - SignOf(drive) * grip : 0.0f;
    extraSpin_ += excess * radius / Inertia() * dt;
    extraSpin_ = MoveTowards(extraSpin_, 0.0f, kSpinRecovery * dt * (1.0f + std::abs(extraSpin_)));
    const float rolling = radius > 0.0f ? frame.vLong / radius : 0.0f;
    spin_ = locked_ && std::abs(frame.vLong) >= kHoldSpeed ? 0.0f : rolling + extraSpin_;
    return force;
}

float WheelCollider::Lateral(const TyreFrame& frame, float normalForce, float massShare,
                             const Vector3& gravity, float dt) const {
    const float grip = std::max(sidewaysFriction.stiffness, 0.0f) * normalForce;
    const float wanted = -(frame.vLat * massShare / dt) * kLateralGrip -
                         Vector3::Dot(gravity, frame.side) * massShare - frame.springLat;
    return Clamp(wanted, -grip, grip);
}

void WheelCollider::SpinInAir(float dt) {
    const float inertia = Inertia();
    if (inertia <= 0.0f) return;
    spin_ += motorTorque / inertia * dt;
    const float braking = std::max(brakeTorque, 0.0f) / inertia * dt;
    spin_ = MoveTowards(spin_, 0.0f, braking + 0.25f * std::abs(spin_) * dt);
    extraSpin_ = 0.0f;
}

bool WheelCollider::KeepsSleeping(Rigidbody* body) {
    const bool inputsChanged =
        motorTorque != 0.0f || steerAngle != lastSteer_ || brakeTorque != lastBrake_;
    lastSteer_ = steerAngle;
    lastBrake_ = brakeTorque;
    if (!body || !body->IsSleeping()) return false;
    if (!inputsChanged) {
        spin_ = 0.0f;
        extraSpin_ = 0.0f;
        return true;
    }
    body->WakeUp();
    return false;
}

void WheelCollider::FixedUpdate() {
    Rigidbody* body = FindBody();
    // A car asleep stays where it is on the ground it last saw until it is hit, pushed, the
    // ground under it moves or its driver gives an input.
    if (KeepsSleeping(body)) return;
    PhysicsWorld* world = Context().Service<PhysicsWorld>();
    if (!world) return;
    const float dt = Context().Time().FixedDeltaTime();
    Transform& transform = GetTransform();
    steered_ = transform.Rotation() * Quaternion::Euler(0.0f, steerAngle, 0.0f);
    mount_ = transform.TransformPoint(center);
    const Vector3 up = transform.Up();
    const float reach = std::max(suspensionDistance, 0.0f) + std::max(radius, 0.0f);

    RaycastHit ground;
    grounded_ = CastGround(*world, mount_, -up, reach, ground);
    if (!grounded_) {
        travel_ = std::max(suspensionDistance, 0.0f);
        compression_ = 0.0f;
        SpinInAir(dt);
        spinAngle_ = WrapDegrees(spinAngle_ + spin_ * dt * kRad2Deg);
        return;
    }

    travel_ = Clamp(ground.distance - radius, 0.0f, std::max(suspensionDistance, 0.0f));
    const float compression = std::max(suspensionDistance, 0.0f) - travel_;
    const float compressionSpeed = fresh_ ? 0.0f : (compression - compression_) / dt;
    compression_ = compression;
    fresh_ = false;
    const float normalForce = std::max(
        0.0f, suspensionSpring.spring * compression + suspensionSpring.damper * compressionSpeed);

    hit_.point = ground.point;
    hit_.normal = ground.normal;
    hit_.collider = ground.collider;
    hit_.object = ground.object;
    hit_.force = normalForce;

    // The tyre sees the body's travel and its turning about the ground normal; its roll and
    // pitch on the springs are left to the dampers, as grip that fought them would rock it.
    const Vector3 wheelCentre = mount_ - up * travel_;
    Vector3 velocity;
    if (body) {
        const Vector3 yaw = hit_.normal * Vector3::Dot(body->AngularVelocity(), ground.normal);
        velocity = body->Velocity() + Vector3::Cross(yaw, wheelCentre - body->WorldCenterOfMass());
    }
    if (ground.rigidbody && ground.rigidbody != body)
        velocity -= ground.rigidbody->GetPointVelocity(ground.point);
    TyreFrame frame = Frame(steered_, velocity);
    frame.springLong = Vector3::Dot(up, frame.forward) * normalForce;
    frame.springLat = Vector3::Dot(up, frame.side) * normalForce;
    hit_.forwardDir = frame.forward;
    hit_.sidewaysDir = frame.side;

    const bool simulated = body && !body->IsKinematic();
    const float massShare = body ? body->Mass() / static_cast<float>(wheelsOnBody_) : 0.0f;
    const Vector3 gravity = body && body->UseGravity() ? world->Gravity() : Vector3::Zero();
    float forward = 0.0f;
    float sideways = 0.0f;
    if (simulated) {
        forward = Longitudinal(frame, normalForce, massShare, gravity, dt);
        sideways = Lateral(frame, normalForce, massShare, gravity, dt);
        body->AddRestingForce(up * normalForce + frame.forward * forward + frame.side * sideways,
                              wheelCentre);
    } else {
        spin_ = radius > 0.0f ? frame.vLong / radius : 0.0f;
        extraSpin_ = 0.0f;
    }
    hit_.forwardSlip = spin_ * radius - frame.vLong;
    hit_.sidewaysSlip = frame.vLat;
    spinAngle_ = WrapDegrees(spinAngle_ + spin_ * dt * kRad2Deg);
}

}  // namespace tess
