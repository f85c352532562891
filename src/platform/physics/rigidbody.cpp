/*
 * Holds a body's settings and last set velocities, and passes changes on to the Bullet body that
 * proxy_ stands for. With no proxy, reads fall back to the stored fields or the transform, and
 * forces are dropped. Numeric and vector setters ignore non-finite input, keeping the old value.
 * Settings are stored first and then handed to the world, which reads them back from the
 * component, while velocities and forces go straight to Bullet and wake the body.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/physics/physics_proxy.h"

namespace tess {

namespace {

bool FiniteFloat(float v) {
    return std::isfinite(v);
}

}  // namespace

// Uses the Drop form because the transform must not be read during destruction.
Rigidbody::~Rigidbody() {
    if (world_) world_->DropBody(*this);
}

// Without a PhysicsWorld service nothing is attached, and the component only holds its values.
void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = Context().Service<PhysicsWorld>()) world->AttachBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->DetachBody(*this);
}

void Rigidbody::VisitFields(FieldVisitor& v) {
    v.Field("mass", mass_);
    v.Field("drag", drag_);
    v.Field("angularDrag", angularDrag_);
    v.Field("useGravity", useGravity_);
    v.Field("isKinematic", isKinematic_);
    v.Field("interpolation", interpolation_);
    v.Field("collisionDetectionMode", detection_);
    int constraints = static_cast<int>(constraints_);
    v.Field("constraints", constraints);
    // Drops bits outside FreezeAll, which is 126 (bits 1 to 6): a visited value of 127 becomes
    // 126, and 1 becomes 0.
    constraints_ = static_cast<RigidbodyConstraints>(
        static_cast<std::uint32_t>(constraints) &
        static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll));
}

// A true result also guarantees proxy_ is non-null, so callers dereference it without another
// check.
bool Rigidbody::Simulated() const {
    return proxy_ && !isKinematic_;
}

// ---- Settings ----------------------------------------------------------------------------

void Rigidbody::SetMass(float mass) {
    // NaN needs the finite test, since it would slip past `mass <= 0`.
    if (!FiniteFloat(mass) || mass <= 0.0f) return;
    mass_ = mass;
    if (world_) world_->RebuildBody(*this);
}

void Rigidbody::SetDrag(float drag) {
    if (!FiniteFloat(drag) || drag < 0.0f) return;
    drag_ = drag;
    if (proxy_) world_->ApplyDamping(*proxy_);
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!FiniteFloat(drag) || drag < 0.0f) return;
    angularDrag_ = drag;
    if (proxy_) world_->ApplyDamping(*proxy_);
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (!proxy_) return;
    world_->ApplyBodySettings(*proxy_);
    // A sleeping body would not react to the new gravity until something else woke it.
    WakeUp();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    if (proxy_) world_->ReaddBody(*proxy_);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints & RigidbodyConstraints::FreezeAll;
    if (!proxy_) return;
    world_->ApplyBodySettings(*proxy_);
    btRigidBody& rigid = *proxy_->RigidBody();
    // Bullet's factors limit forces and impulses, not velocity the body already has, so motion on
    // newly frozen axes is removed here. A velocity of (3, 2, 0) with factor (1, 0, 1) becomes (3,
    // 0, 0).
    rigid.setLinearVelocity(rigid.getLinearVelocity() * rigid.getLinearFactor());
    rigid.setAngularVelocity(rigid.getAngularVelocity() * rigid.getAngularFactor());
    WakeUp();
}

void Rigidbody::SetDetectionMode(CollisionDetectionMode mode) {
    detection_ = mode;
    if (proxy_) world_->ApplyBodySettings(*proxy_);
}

// ---- Motion ------------------------------------------------------------------------------

Vector3 Rigidbody::Velocity() const {
    return proxy_ ? FromBt(proxy_->RigidBody()->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (!velocity.IsFinite()) return;
    // Stored before the Simulated check, so a body outside a world still returns it from
    // Velocity().
    velocity_ = velocity;
    if (!Simulated()) return;
    btRigidBody& rigid = *proxy_->RigidBody();
    rigid.setLinearVelocity(ToBt(velocity) * rigid.getLinearFactor());
    // Bullet does not move a sleeping body, so the new velocity needs a wake-up to take effect.
    rigid.activate(true);
}

Vector3 Rigidbody::AngularVelocity() const {
    return proxy_ ? FromBt(proxy_->RigidBody()->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& radiansPerSecond) {
    if (!radiansPerSecond.IsFinite()) return;
    angularVelocity_ = radiansPerSecond;
    if (!Simulated()) return;
    btRigidBody& rigid = *proxy_->RigidBody();
    rigid.setAngularVelocity(ToBt(radiansPerSecond) * rigid.getAngularFactor());
    rigid.activate(true);
}

// Linear velocity plus angular velocity crossed with the offset from the centre of mass. Moving at
// (0, 0, 5) and spinning at (0, 2, 0), a point 1 m along +x moves at (0, 0, 5) + (0, 0, -2) = (0,
// 0, 3).
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    if (!proxy_)
        return velocity_ + Vector3::Cross(angularVelocity_, worldPoint - WorldCenterOfMass());
    const btRigidBody& rigid = *proxy_->RigidBody();
    // Despite the function's name, Bullet expects an offset from the centre of mass in world axes,
    // so it is not rotated.
    return FromBt(
        rigid.getVelocityInLocalPoint(ToBt(worldPoint) - rigid.getCenterOfMassPosition()));
}

Vector3 Rigidbody::CenterOfMass() const {
    if (proxy_) return proxy_->centerOfMass;
    return customCenterOfMass_ ? centerOfMass_ : Vector3{};
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (!local.IsFinite()) return;
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    if (world_) world_->RebuildBody(*this);
}

void Rigidbody::ResetCenterOfMass() {
    customCenterOfMass_ = false;
    if (world_) world_->RebuildBody(*this);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    if (proxy_) return FromBt(proxy_->RigidBody()->getCenterOfMassPosition());
    // Scale is left out because the local centre is in unscaled metres.
    return GetTransform().Position() + GetTransform().Rotation() * CenterOfMass();
}

Vector3 Rigidbody::InertiaTensor() const {
    // The fallback is the inertia of a solid cube with 1 m sides: mass 6 gives (1, 1, 1).
    return proxy_ ? proxy_->inertia : Vector3::One() * (mass_ / 6.0f);
}

Vector3 Rigidbody::Position() const {
    if (!proxy_) return GetTransform().Position();
    const btTransform& frame = proxy_->RigidBody()->getWorldTransform();
    // Bullet places a body's frame at its centre of mass, so the rotated offset is taken off to
    // reach the object's origin. With no rotation, a frame at (0, 3, 0) and a centre of (0, 0.5,
    // 0) give (0, 2.5, 0).
    return FromBt(frame.getOrigin()) - FromBt(frame.getRotation()) * proxy_->centerOfMass;
}

Quaternion Rigidbody::Rotation() const {
    if (!proxy_) return GetTransform().Rotation();
    return FromBt(proxy_->RigidBody()->getWorldTransform().getRotation()).Normalized();
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!position.IsFinite()) return;
    // The transform must change first, since SyncBody is given no pose. A kinematic body skips
    // that call and waits for the next push of transforms.
    GetTransform().SetPosition(position);
    if (Simulated()) world_->SyncBody(*proxy_);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!rotation.IsFinite()) return;
    GetTransform().SetRotation(rotation);
    if (Simulated()) world_->SyncBody(*proxy_);
}

// ---- Forces ------------------------------------------------------------------------------

void Rigidbody::ApplyForce(const Vector3& force, const Vector3* worldPoint, ForceMode mode) {
    // A null worldPoint means the centre of mass. Unlike velocities, a rejected force is not
    // remembered for later.
    if (!Simulated() || !force.IsFinite() || (worldPoint && !worldPoint->IsFinite())) return;
    btRigidBody& rigid = *proxy_->RigidBody();
    // With mass 2, a VelocityChange of 3 becomes an impulse of 6, which Bullet divides by the mass
    // to give 3 m/s.
    btVector3 f = ToBt(force);
    // Acceleration and VelocityChange are Force and Impulse for a body of mass 1.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= mass_;
    const btVector3 arm =
        worldPoint ? ToBt(*worldPoint) - rigid.getCenterOfMassPosition() : btVector3(0, 0, 0);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        if (worldPoint)
            rigid.applyForce(f, arm);
        else
            rigid.applyCentralForce(f);
    } else {
        if (worldPoint)
            rigid.applyImpulse(f, arm);
        else
            rigid.applyCentralImpulse(f);
    }
    rigid.activate(true);
}

void Rigidbody::AddRestingForce(const Vector3& force, const Vector3& worldPoint) {
    if (!Simulated() || !force.IsFinite() || !worldPoint.IsFinite()) return;
    btRigidBody& rigid = *proxy_->RigidBody();
    rigid.applyForce(ToBt(force), ToBt(worldPoint) - rigid.getCenterOfMassPosition());
}

void Rigidbody::ApplyTorque(const Vector3& torque, ForceMode mode) {
    if (!Simulated() || !torque.IsFinite()) return;
    btRigidBody& rigid = *proxy_->RigidBody();
    btVector3 t = ToBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Mass-free modes change angular velocity by the given amount: scale by the inertia.
        const btMatrix3x3& basis = rigid.getWorldTransform().getBasis();
        // The inertia is diagonal only in local axes, so the vector is turned into them, scaled
        // per axis and turned back. Unrotated with inertia (2, 4, 5), a change of (0, 3, 0)
        // becomes (0, 12, 0), which Bullet divides by 4 to give 3 rad/s.
        t = basis * (ToBt(proxy_->inertia) * (basis.transpose() * t));
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        rigid.applyTorque(t);
    else
        rigid.applyTorqueImpulse(t);
    rigid.activate(true);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    ApplyForce(force, nullptr, mode);
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    // Rotation() is the physics pose when there is a body, not the transform's.
    ApplyForce(Rotation() * localForce, nullptr, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    ApplyTorque(torque, mode);
}

void Rigidbody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
    ApplyTorque(Rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                                   ForceMode mode) {
    ApplyForce(force, &worldPoint, mode);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (!Simulated() || !FiniteFloat(force) || !position.IsFinite() || !FiniteFloat(radius) ||
        !FiniteFloat(upwardsModifier)) {
        return;
    }
    const Vector3 center = WorldCenterOfMass();
    const float distance = Vector3::Distance(center, position);
    // Leaving here also keeps the falloff below from going negative.
    if (radius > 0.0f && distance > radius) return;
    // Force 100 with radius 10 at distance 4 gives a falloff of 0.6, so a push of 60.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Only the direction uses the lowered point; the falloff keeps the true distance. For an
    // explosion at the origin, a centre at (3, 0, 0) and a modifier of 4, the direction is (3, 4,
    // 0) / 5 = (0.6, 0.8, 0).
    Vector3 direction = (center - (position - Vector3::Up() * upwardsModifier)).Normalized();
    // A centre exactly on the lowered point has no direction, so it is pushed straight up.
    if (direction.SqrMagnitude() == 0.0f) direction = Vector3::Up();
    ApplyForce(direction * (force * falloff), nullptr, mode);
}

// ---- Sleep and interpolation -------------------------------------------------------------

bool Rigidbody::IsSleeping() const {
    // Kinematic bodies and bodies outside a world report false.
    return Simulated() && !proxy_->RigidBody()->isActive();
}

void Rigidbody::Sleep() {
    // Bullet ignores this request while a body's deactivation is disabled.
    if (Simulated()) proxy_->RigidBody()->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (Simulated()) proxy_->RigidBody()->activate(true);
}

Vector3 Rigidbody::InterpolatedPosition(float alpha) const {
    if (!proxy_) return GetTransform().Position();
    switch (interpolation_) {
        case Interpolation::Interpolate:
            return Vector3::Lerp(previousPosition_, lastPosition_, alpha);
        case Interpolation::Extrapolate:
            // Clamping limits the lead to one step: at 10 m/s with a 0.02 s step, alpha 0.5 adds
            // 0.1 m.
            return lastPosition_ + Velocity() * (Clamp01(alpha) * lastStep_);
        case Interpolation::None:
            break;
    }
    return lastPosition_;
}

Quaternion Rigidbody::InterpolatedRotation(float alpha) const {
    if (!proxy_) return GetTransform().Rotation();
    // Slerp keeps the blend a valid rotation that turns at an even rate between the two poses.
    if (interpolation_ == Interpolation::Interpolate)
        return Quaternion::Slerp(previousRotation_, lastRotation_, alpha);
    return lastRotation_;
}

}  // namespace tess
