/*
 * Builds Bullet shapes and frames from colliders, and moves the resulting collision objects in and
 * out of the Bullet world. ReadWorldPose supplies the pose: its scale is baked into the shape by
 * BuildColliderShape, so ColliderFrame yields only position and rotation. Once an object is in the
 * world, the proxy maps contacts back to colliders and reports velocities, and PairNeeded uses its
 * kind and body to drop pairs.
 */
#include "platform/physics/physics_proxy.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"

namespace tess {

namespace {

constexpr float kMinimumExtent = 0.001f;

// Gives a positive, finite size for any input: -2 becomes 2, while 0, NaN and infinity all become
// 0.001.
float SafeExtent(float value) {
    const float v = std::abs(value);
    return std::isfinite(v) && v > kMinimumExtent ? v : kMinimumExtent;
}

Vector3 AbsScale(const Vector3& s) {
    return {SafeExtent(s.x), SafeExtent(s.y), SafeExtent(s.z)};
}

ShapeData BoxShape(const BoxCollider& box, const Vector3& scale) {
    // Scaling comes before clamping, so the minimum applies to the final size. Size (2, 1, 4) at
    // scale 1 gives halves (1, 0.5, 2), volume 8 and inner radius 0.5.
    const Vector3 size = Vector3::Scale(box.Size(), scale);
    const Vector3 half{SafeExtent(size.x) * 0.5f, SafeExtent(size.y) * 0.5f,
                       SafeExtent(size.z) * 0.5f};
    ShapeData data;
    data.shape = std::make_unique<btBoxShape>(ToBt(half));
    data.volume = 8.0f * half.x * half.y * half.z;
    data.innerRadius = std::min({half.x, half.y, half.z});
    return data;
}

ShapeData SphereShape(float radius) {
    ShapeData data;
    data.shape = std::make_unique<btSphereShape>(radius);
    data.volume = 4.0f / 3.0f * kPi * radius * radius * radius;
    data.innerRadius = radius;
    return data;
}

// Bullet's capsule height is the distance between the cap centres.
ShapeData CapsuleShape(float radius, float height, int axis) {
    // The collider's height includes both caps: height 2 with radius 0.5 leaves 1. A height below
    // the diameter leaves 0, which makes a sphere.
    const float cylinder = std::max(height - 2.0f * radius, 0.0f);
    ShapeData data;
    switch (axis) {
        case 0:
            data.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            break;
        case 2:
            data.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            break;
        default:
            data.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            break;
    }
    data.volume = kPi * radius * radius * cylinder + 4.0f / 3.0f * kPi * radius * radius * radius;
    data.innerRadius = radius;
    return data;
}

// Takes the signed scale, unlike the other shapes, so a negative axis mirrors the vertices.
ShapeData MeshShape(const MeshCollider& mesh, const Vector3& scale) {
    const std::vector<Vector3>& vertices = mesh.Vertices();
    const std::vector<int>& indices = mesh.Triangles();
    auto triangles = std::make_unique<btTriangleMesh>(true, false);
    const auto count = static_cast<long long>(vertices.size());
    Vector3 lo{1e30f, 1e30f, 1e30f};
    Vector3 hi{-1e30f, -1e30f, -1e30f};
    int added = 0;
    // An incomplete triple at the end is ignored: 7 indices give 2 triangles.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        const Vector3 pa = Vector3::Scale(vertices[static_cast<std::size_t>(a)], scale);
        const Vector3 pb = Vector3::Scale(vertices[static_cast<std::size_t>(b)], scale);
        const Vector3 pc = Vector3::Scale(vertices[static_cast<std::size_t>(c)], scale);
        // A single NaN or infinite vertex would spoil the bounds, so the whole triangle is
        // dropped.
        if (!pa.IsFinite() || !pb.IsFinite() || !pc.IsFinite()) continue;
        // The last argument turns off Bullet's search for duplicate vertices, which gets slower
        // with each vertex added.
        triangles->addTriangle(ToBt(pa), ToBt(pb), ToBt(pc), false);
        lo = Vector3::Min(lo, Vector3::Min(pa, Vector3::Min(pb, pc)));
        hi = Vector3::Max(hi, Vector3::Max(pa, Vector3::Max(pb, pc)));
        ++added;
    }
    ShapeData data;
    // The shape stays null here, so callers must check it before use.
    if (added == 0) return data;  // nothing to collide with
    // The shape keeps a plain pointer to the triangles. Moving the unique_ptr afterwards leaves
    // their address unchanged.
    data.shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
    data.mesh = std::move(triangles);
    const Vector3 size = hi - lo;
    // Volume is that of the bounding box, not of the mesh. The minimum keeps flat meshes above
    // zero: 10 by 0 by 10 gives 0.1.
    data.volume = std::max(size.x, kMinimumExtent) * std::max(size.y, kMinimumExtent) *
                  std::max(size.z, kMinimumExtent);
    data.innerRadius = std::max(std::min({size.x, size.y, size.z}) * 0.5f, kMinimumExtent);
    return data;
}

}  // namespace

WorldPose ReadWorldPose(const Transform& transform) {
    constexpr int kMaxDepth = 64;
    const Transform* chain[kMaxDepth];
    int depth = 0;
    for (const Transform* t = &transform; t; t = t->Parent()) {
        if (depth == kMaxDepth) {
            // Deeper than any real hierarchy: fall back to the transform's own accessors.
            const Transform* root = t;
            while (root->Parent()) root = root->Parent();
            return {transform.Position(), transform.Rotation(), transform.LossyScale(), root};
        }
        chain[depth++] = t;
    }
    // The chain runs from the transform up to its root and holds at least one entry, so this index
    // is valid.
    const Transform& root = *chain[depth - 1];
    WorldPose pose{root.LocalPosition(), root.LocalRotation(), root.LocalScale(), &root};
    for (int i = depth - 2; i >= 0; --i) {
        const Transform& t = *chain[i];
        // Uses the parent's pose before it is updated below. A child at (1, 0, 0) under an
        // unrotated parent at (5, 0, 0) with scale 2 lands at (7, 0, 0).
        pose.position =
            pose.position + pose.rotation * Vector3::Scale(pose.scale, t.LocalPosition());
        // Normalizing at each level keeps rounding errors from building up along the chain.
        pose.rotation = (pose.rotation * t.LocalRotation()).Normalized();
        pose.scale = Vector3::Scale(pose.scale, t.LocalScale());
    }
    return pose;
}

ShapeData BuildColliderShape(const Collider& collider, const Vector3& scale) {
    const Vector3 s = AbsScale(scale);
    switch (collider.Shape()) {
        case ColliderShape::Box:
            return BoxShape(static_cast<const BoxCollider&>(collider), s);
        case ColliderShape::Sphere: {
            const auto& sphere = static_cast<const SphereCollider&>(collider);
            // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2)
            // becomes 1.5.
            return SphereShape(SafeExtent(sphere.Radius() * std::max({s.x, s.y, s.z})));
        }
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            const int axis = std::clamp(capsule.Direction(), 0, 2);
            // Height follows the capsule's axis and radius the larger of the other two. For axis 1
            // at scale (2, 3, 1), height grows by 3 and radius by 2.
            const float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            const float across = axis == 0   ? std::max(s.y, s.z)
                                 : axis == 1 ? std::max(s.x, s.z)
                                             : std::max(s.x, s.y);
            return CapsuleShape(SafeExtent(capsule.Radius() * across),
                                SafeExtent(capsule.Height() * along), axis);
        }
        case ColliderShape::Mesh:
            return MeshShape(static_cast<const MeshCollider&>(collider), scale);
        case ColliderShape::Controller: {
            const auto& controller = static_cast<const CharacterController&>(collider);
            return CapsuleShape(SafeExtent(controller.Radius() * std::max(s.x, s.z)),
                                SafeExtent(controller.Height() * s.y), 1);
        }
    }
    return {};
}

btTransform ColliderFrame(const Collider& collider, const WorldPose& pose) {
    switch (collider.Shape()) {
        case ColliderShape::Mesh:
            // Mesh vertices are already relative to the transform, so no centre is added.
            return ToBt(pose.position, pose.rotation);
        // The controller's capsule stays upright whatever the object's rotation.
        case ColliderShape::Controller:
            // The centre offset is scaled but not rotated, in keeping with the upright capsule.
            return ToBt(pose.position + Vector3::Scale(pose.scale, collider.Center()),
                        Quaternion::Identity());
        default:
            return ToBt(
                pose.position + pose.rotation * Vector3::Scale(pose.scale, collider.Center()),
                pose.rotation);
    }
}

void PhysicsProxy::AddToWorld(int group, int mask) {
    // Repeated calls do nothing, so an object is never entered twice; a new group or mask needs a
    // removal first.
    if (inWorld_ || !object) return;
    if (btRigidBody* body = RigidBody()) {
        world_->addRigidBody(body, group, mask);
        // Bullet puts mass-0 bodies to sleep on adding; kinematic ones must stay awake to
        // have their velocity computed from their motion.
        if (body->isKinematicObject()) body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        world_->addCollisionObject(object.get(), group, mask);
    }
    inWorld_ = true;
}

// The destructor calls this too, while the object still exists; inWorld_ makes a second removal
// harmless.
void PhysicsProxy::RemoveFromWorld() {
    if (!inWorld_) return;
    if (btRigidBody* body = RigidBody()) {
        world_->removeRigidBody(body);
    } else {
        world_->removeCollisionObject(object.get());
    }
    inWorld_ = false;
}

tess::Collider* PhysicsProxy::ColliderAt(int childIndex) const {
    if (kind_ != Kind::Body) return collider;
    // With a single shape held directly, Bullet's index does not refer to a child, so it is
    // ignored.
    if (direct) return children.empty() ? nullptr : children.front().collider;
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= children.size()) return nullptr;
    return children[static_cast<std::size_t>(childIndex)].collider;
}

bool PhysicsProxy::IsTrigger() const {
    return kind_ == Kind::Collider && collider && collider->IsTrigger();
}

bool PhysicsProxy::IsDynamic() const {
    return kind_ == Kind::Body && body && !body->IsKinematic();
}

Vector3 PhysicsProxy::VelocityAt(const Vector3& point) const {
    switch (kind_) {
        case Kind::Body: {
            const btRigidBody* rb = RigidBody();
            // A point's velocity is the linear velocity plus spin cross arm, with the arm measured
            // from the centre of mass. Spin (0, 2, 0) and arm (1, 0, 0) add (0, 0, -2).
            const Vector3 arm = point - FromBt(rb->getCenterOfMassPosition());
            if (rb->isKinematicObject()) {
                return FromBt(rb->getLinearVelocity()) +
                       Vector3::Cross(FromBt(rb->getAngularVelocity()), arm);
            }
            // After the step Bullet's own velocity already includes the contact response, so the
            // values saved before it are used.
            return preStepVelocity + Vector3::Cross(preStepAngularVelocity, arm);
        }
        case Kind::Controller:
            return static_cast<const CharacterController*>(collider)->Velocity();
        case Kind::Collider:
            // A follower moves with its body; a collider without one counts as still.
            if (body && body->Proxy()) return body->Proxy()->VelocityAt(point);
            return {};
    }
    return {};
}

bool PairNeeded(const PhysicsProxy& a, const PhysicsProxy& b) {
    // The null check matters: two standalone colliders both have no body and must not count as
    // parts of the same one.
    if (a.Body() && a.Body() == b.Body()) return false;  // parts of one body
    const bool triggerA = a.IsTrigger();
    const bool triggerB = b.IsTrigger();
    if (triggerA && triggerB) return false;
    if (triggerA || triggerB) return a.IsMover() || b.IsMover();
    // Controllers are not dynamic by this test, so a controller pair without a trigger needs a
    // dynamic body on the other side.
    return a.IsDynamic() || b.IsDynamic();
}

}  // namespace tess
