/*
 * Ties colliders to the physics world and keeps the two in step. Enabling starts watching the
 * transform and attaches to the context's PhysicsWorld, if there is one; disabling undoes both.
 * Between those, transform changes and setters are passed on to the world through world_, and
 * without a world they only change the stored fields, so values can be set before the collider is
 * enabled.
 */
#include "platform/physics/collider.h"

#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/physics/physics_proxy.h"

namespace tess {

namespace {

// Rejects negative, NaN and infinite input. Setters pass the current value as fallback, so a bad
// argument leaves the field as it was.
float NonNegative(float value, float fallback) {
    return std::isfinite(value) && value >= 0.0f ? value : fallback;
}

}  // namespace

Collider::~Collider() {
    if (world_) world_->DropCollider(*this);
}

void Collider::OnEnable() {
    // watching_ keeps the registration to one per collider. It happens even without a
    // PhysicsWorld, so OnDisable has to undo it independently of world_.
    if (!watching_) GetTransform().AddObserver(*this);
    watching_ = true;
    if (PhysicsWorld* world = Context().Service<PhysicsWorld>()) world->AttachCollider(*this);
}

void Collider::OnDisable() {
    if (watching_) GetTransform().RemoveObserver(*this);
    watching_ = false;
    if (world_) world_->DetachCollider(*this);
}

void Collider::OnTransformChanged(Transform&) {
    if (world_) world_->ColliderMoved(*this);
}

void Collider::VisitFields(FieldVisitor& v) {
    v.Field("isTrigger", isTrigger_);
    v.Field("friction", friction_);
    v.Field("bounciness", bounciness_);
}

// Kept apart from VisitFields because mesh colliders have no center; the classes that use one call
// it right after the base fields.
void Collider::VisitCenter(FieldVisitor& v) {
    v.Field("center", center_);
}

void Collider::ShapeChanged() {
    if (world_) world_->RebuildCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // A trigger is an object of its own, also under a body: it has to move.
    if (world_) world_->ReattachCollider(*this);
}

void Collider::SetFriction(float friction) {
    friction_ = NonNegative(friction, friction_);
    ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
    // An invalid value keeps the old one, while a valid one above the range is clamped: 1.5
    // becomes 1.
    bounciness_ = Clamp(NonNegative(bounciness, bounciness_), 0.0f, 1.0f);
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
    if (!center.IsFinite()) return;
    center_ = center;
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    return proxy_ ? proxy_->Body() : nullptr;
}

Bounds Collider::GetBounds() const {
    const PhysicsProxy* proxy = proxy_;
    if (!proxy || !proxy->Object()) {
        const Vector3 at = GetTransform().Position();
        return {at, at};
    }
    btVector3 lo, hi;
    const btCollisionObject& object = *proxy->Object();
    // A body's compound holds several colliders, so the box must come from this collider's child
    // alone. children and the compound's child shapes share one index and must stay in the same
    // order. The child's transform is relative to the body: with an unrotated body at x = 10 and a
    // child at x = 2, the frame lies at x = 12.
    if (proxy->GetKind() == PhysicsProxy::Kind::Body && proxy->compound) {
        for (std::size_t i = 0; i < proxy->children.size(); ++i) {
            if (proxy->children[i].collider != this) continue;
            const btTransform frame = object.getWorldTransform() *
                                      proxy->compound->getChildTransform(static_cast<int>(i));
            proxy->compound->getChildShape(static_cast<int>(i))->getAabb(frame, lo, hi);
            return {FromBt(lo), FromBt(hi)};
        }
    }
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    return {FromBt(lo), FromBt(hi)};
}

void BoxCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    VisitCenter(v);
    v.Field("size", size_);
}

void BoxCollider::SetSize(const Vector3& size) {
    if (!size.IsFinite()) return;
    size_ = size;
    ShapeChanged();
}

void SphereCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    VisitCenter(v);
    v.Field("radius", radius_);
}

void SphereCollider::SetRadius(float radius) {
    radius_ = NonNegative(radius, radius_);
    ShapeChanged();
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    VisitCenter(v);
    v.Field("radius", radius_);
    v.Field("height", height_);
    v.Field("direction", direction_);
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = NonNegative(radius, radius_);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = NonNegative(height, height_);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) return;
    direction_ = axis;
    ShapeChanged();
}

void MeshCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("vertices", vertices_);
    v.Field("triangles", triangles_);
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ShapeChanged();
}

}  // namespace tess
