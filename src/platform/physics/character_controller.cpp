#include "platform/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/physics/physics_proxy.h"

namespace tess {

namespace {

constexpr int kMaxSlides = 5;
constexpr int kMaxRecoveries = 4;
constexpr float kTiny = 1e-5f;
// How far the surface probes look around a contact point.
constexpr float kProbeReach = 0.05f;
constexpr float kProbeInset = 0.01f;

// What the capsule may run into: not itself, not triggers, not colliders of its own object
// tree, and only layers that its layer collides with.
class MoveFilter {
public:
    MoveFilter(const PhysicsProxy* self, const Transform& own, std::uint32_t mask)
        : self_(self), own_(own), mask_(mask) {}

    bool AcceptsObject(const btBroadphaseProxy* proxy) const {
        const PhysicsProxy* p =
            ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!p || p == self_ || p->IsTrigger()) return false;
        if (p->GetKind() == PhysicsProxy::Kind::Body) return true;  // decided per child
        return AcceptsCollider(*p->collider);
    }
    Collider* AcceptedCollider(const btCollisionObject* object, int childIndex) const {
        const PhysicsProxy* p = ProxyOf(object);
        if (!p || p == self_) return nullptr;
        Collider* collider = p->ColliderAt(childIndex);
        return collider && AcceptsCollider(*collider) ? collider : nullptr;
    }

private:
    bool AcceptsCollider(const Collider& collider) const {
        return MaskHasLayer(mask_, collider.Object().Layer()) &&
               !collider.GetTransform().IsChildOf(own_);
    }
    const PhysicsProxy* self_;
    const Transform& own_;
    std::uint32_t mask_;
};

class SweepCallback final : public btCollisionWorld::ConvexResultCallback {
public:
    explicit SweepCallback(const MoveFilter& filter) : filter_(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.AcceptsObject(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        Collider* collider = filter_.AcceptedCollider(result.m_hitCollisionObject,
                                                      ChildIndex(result.m_localShapeInfo));
        if (!collider) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        collider_ = collider;
        point_ = result.m_hitPointLocal;
        normal_ = normalInWorldSpace ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        return m_closestHitFraction;
    }
    Collider* collider_ = nullptr;
    btVector3 point_;
    btVector3 normal_;

private:
    const MoveFilter& filter_;
};

class ProbeCallback final : public btCollisionWorld::RayResultCallback {
public:
    explicit ProbeCallback(const MoveFilter& filter) : filter_(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.AcceptsObject(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        if (!filter_.AcceptedCollider(result.m_collisionObject,
                                      ChildIndex(result.m_localShapeInfo))) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal_ = normalInWorldSpace ? result.m_hitNormalLocal
                                     : result.m_collisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        return m_closestHitFraction;
    }
    btVector3 normal_;

private:
    const MoveFilter& filter_;
};

// Finds the deepest overlap of the capsule, to push it out.
class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const MoveFilter& filter, const btCollisionObject& probe)
        : filter_(filter), probe_(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.AcceptsObject(proxy);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                             int index0, const btCollisionObjectWrapper* wrap1, int,
                             int index1) override {
        const float depth = -point.getDistance();
        if (depth <= depth_) return 0;
        const bool probeIs0 = wrap0->getCollisionObject() == &probe_;
        const btCollisionObject* other =
            probeIs0 ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        if (!filter_.AcceptedCollider(other, probeIs0 ? index1 : index0)) return 0;
        depth_ = depth;
        // Bullet's normal points from the second object toward the first.
        push_ = FromBt(probeIs0 ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
        return 0;
    }
    float depth_ = 1e-4f;  // overlaps shallower than this are left alone
    Vector3 push_;

private:
    const MoveFilter& filter_;
    const btCollisionObject& probe_;
};

}  // namespace

// Collide-and-slide on Bullet's convex sweeps, in three passes: up by the step offset (and
// any upward motion), sideways with sliding, then down by what was raised (and any downward
// motion), snapping to walkable ground within the step offset while walking. Positions here
// are the capsule's centre.
class CapsuleMover {
public:
    CapsuleMover(CharacterController& controller, PhysicsWorld& world, PhysicsProxy& self)
        : controller_(controller),
          bullet_(world.NativeWorld()),
          shape_(static_cast<const btConvexShape*>(self.shape.shape.get())),
          probe_(world.native_->probeObject),
          filter_(&self, controller.GetTransform(),
                  world.LayerCollisionMask(controller.Object().Layer())),
          skin_(controller.skinWidth_),
          cosSlope_(std::cos(controller.slopeLimit_ * kDeg2Rad)),
          wasGrounded_(controller.IsGrounded()) {}

    Vector3 Move(const Vector3& start, const Vector3& displacement) {
        const Vector3 from = Recover(start);
        const auto* capsule = static_cast<const btCapsuleShape*>(shape_);
        foot_ = from.y - capsule->getHalfHeight() - capsule->getRadius();
        const Vector3 horizontal{displacement.x, 0.0f, displacement.z};
        const bool sideways = horizontal.SqrMagnitude() > kTiny * kTiny;
        const float stepUp =
            sideways ? std::min(controller_.stepOffset_, controller_.height_) : 0.0f;
        Vector3 end = Passes(from, displacement.y, horizontal, stepUp);
        // A step up must not carry the capsule onto ground too steep to stand on.
        if (raised_ > 0.0f && !groundWalkable_ && end.y > from.y + 1e-4f) {
            Reset();
            end = Passes(from, displacement.y, horizontal, 0.0f);
        }
        return end;
    }

    CollisionFlags Flags() const { return flags_; }
    std::vector<ControllerColliderHit>& Hits() { return hits_; }

private:
    struct Hit {
        bool hit = false;
        float distance = 0.0f;
        Vector3 point;
        Vector3 normal;
        Collider* collider = nullptr;
    };
    enum class Pass : std::uint8_t { Side, Down };

    void Reset() {
        flags_ = CollisionFlags::None;
        hits_.clear();
        traveled_ = 0.0f;
        raised_ = 0.0f;
        groundWalkable_ = false;
    }

    bool Walkable(const Vector3& normal) const { return normal.y >= cosSlope_ - 1e-4f; }

    // Sweeps the capsule `length` along `direction` plus the skin, so that a surface closer
    // than the skin still counts as touched.
    Hit Sweep(const Vector3& from, const Vector3& direction, float length) const {
        const float reach = length + skin_;
        const btTransform start = ToBt(from, Quaternion::Identity());
        const btTransform end = ToBt(from + direction * reach, Quaternion::Identity());
        SweepCallback callback(filter_);
        bullet_.convexSweepTest(shape_, start, end, callback);
        Hit hit;
        if (!callback.collider_) return hit;
        hit.hit = true;
        hit.distance = callback.m_closestHitFraction * reach;
        hit.point = FromBt(callback.point_);
        hit.normal = FromBt(callback.normal_).Normalized();
        hit.collider = callback.collider_;
        return hit;
    }

    // Surface normal by a short ray, for contacts on edges where the capsule's contact normal
    // is tilted. Falls back to the contact normal when the ray finds nothing.
    Vector3 Probe(const Vector3& from, const Vector3& direction, float length,
                  const Vector3& fallback, float* hitHeight = nullptr) const {
        const btVector3 a = ToBt(from);
        const btVector3 b = ToBt(from + direction * length);
        ProbeCallback callback(filter_);
        bullet_.rayTest(a, b, callback);
        if (!callback.hasHit()) return fallback;
        if (hitHeight) *hitHeight = a.lerp(b, callback.m_closestHitFraction).y();
        return FromBt(callback.normal_).Normalized();
    }

    // Ground under a tilted contact: probe straight down just past the contact, away from the
    // capsule's axis. On a step's edge that finds the flat top (the capsule may stand on it);
    // on a slope it finds the slope itself.
    bool WalkableBelow(const Hit& hit, const Vector3& center) const {
        if (Walkable(hit.normal)) return true;
        if (hit.normal.y <= 0.0f) return false;
        Vector3 outward{hit.point.x - center.x, 0.0f, hit.point.z - center.z};
        const float length = outward.Magnitude();
        if (length < 1e-4f) return false;
        const Vector3 start =
            hit.point + outward / length * kProbeInset + Vector3::Up() * kProbeReach;
        float height = hit.point.y;
        if (!Walkable(Probe(start, Vector3::Down(), 2.0f * kProbeReach, hit.normal, &height)))
            return false;
        // An edge counts only as high as a step the capsule could have taken.
        return height <= foot_ + controller_.stepOffset_ + 1e-3f;
    }

    // A tilted contact met while moving sideways is a slope only if the surface ahead, just
    // below the contact, is one; a step's edge shows its vertical face there.
    bool WalkableAhead(const Hit& hit, const Vector3& direction) const {
        if (hit.normal.y <= 0.0f || !Walkable(hit.normal)) return false;
        const Vector3 flat = Vector3{direction.x, 0.0f, direction.z}.Normalized();
        if (flat.SqrMagnitude() == 0.0f) return true;
        const Vector3 start = hit.point - flat * kProbeReach - Vector3::Up() * kProbeInset;
        return Walkable(Probe(start, flat, 2.0f * kProbeReach, hit.normal));
    }

    void Record(const Hit& hit, const Vector3& direction) {
        for (const ControllerColliderHit& existing : hits_) {
            if (existing.collider == hit.collider) return;
        }
        ControllerColliderHit out;
        out.controller = &controller_;
        out.collider = hit.collider;
        out.object = &hit.collider->Object();
        out.rigidbody = hit.collider->AttachedRigidbody();
        // A body asleep (a parked car) wakes when someone walks into it.
        if (out.rigidbody) out.rigidbody->WakeUp();
        out.point = hit.point;
        out.normal = hit.normal;
        out.moveDirection = direction;
        out.moveLength = traveled_;
        hits_.push_back(out);
    }

    Vector3 Recover(Vector3 position) {
        probe_.setCollisionShape(const_cast<btConvexShape*>(shape_));
        for (int i = 0; i < kMaxRecoveries; ++i) {
            probe_.setWorldTransform(ToBt(position, Quaternion::Identity()));
            OverlapCallback callback(filter_, probe_);
            bullet_.contactTest(&probe_, callback);
            if (callback.push_.SqrMagnitude() == 0.0f) break;
            position += callback.push_ * (callback.depth_ + 1e-3f);
        }
        return position;
    }

    Vector3 Passes(Vector3 position, float vertical, const Vector3& horizontal, float stepUp) {
        const float up = std::max(vertical, 0.0f);
        const float down = std::max(-vertical, 0.0f);
        if (up + stepUp > 0.0f) position = Rise(position, up, stepUp);
        if (horizontal.SqrMagnitude() > kTiny * kTiny)
            position = Slide(position, horizontal, Pass::Side);
        const bool snap =
            wasGrounded_ && vertical <= 0.0f && horizontal.SqrMagnitude() > kTiny * kTiny;
        const float drop = raised_ + down;
        if (drop > 0.0f || snap)
            position = Descend(position, drop, snap ? controller_.stepOffset_ : 0.0f);
        return position;
    }

    Vector3 Rise(Vector3 position, float up, float stepUp) {
        const float wanted = up + stepUp;
        float moved = wanted;
        const Hit hit = Sweep(position, Vector3::Up(), wanted);
        if (hit.hit) {
            moved = Clamp(hit.distance - skin_, 0.0f, wanted);
            // Only the motion asked for counts as touching a ceiling, not the step offset.
            if (moved < up) {
                flags_ = flags_ | CollisionFlags::Above;
                Record(hit, Vector3::Up());
            }
        }
        const float asked = std::min(moved, up);
        raised_ = moved - asked;
        traveled_ += asked;
        position.y += moved;
        return position;
    }

    Vector3 Descend(Vector3 position, float drop, float snap) {
        const Hit hit = Sweep(position, Vector3::Down(), drop + snap);
        if (!hit.hit) {
            position.y -= drop;
            traveled_ += std::max(drop - raised_, 0.0f);
            return position;
        }
        const float reach = Clamp(hit.distance - skin_, 0.0f, drop + snap);
        const bool walkable = WalkableBelow(hit, position - Vector3::Up() * reach);
        if (reach > drop && !walkable) {  // only snap onto ground one can stand on
            position.y -= drop;
            return position;
        }
        position.y -= reach;
        traveled_ += std::max(std::min(reach, drop) - raised_, 0.0f);
        Record(hit, Vector3::Down());
        groundWalkable_ = walkable;
        if (walkable) {
            flags_ = flags_ | CollisionFlags::Below;
            return position;
        }
        // Too steep: the rest of the drop slides down along it.
        flags_ = flags_ | CollisionFlags::Sides;
        const float rest = drop - reach;
        if (rest > kTiny) position = Slide(position, Vector3::Down() * rest, Pass::Down);
        return position;
    }

    Vector3 Slide(Vector3 position, const Vector3& delta, Pass pass) {
        const Vector3 original = delta.Normalized();
        Vector3 remaining = delta;
        Vector3 planes[kMaxSlides];
        int planeCount = 0;
        for (int i = 0; i < kMaxSlides; ++i) {
            const float length = remaining.Magnitude();
            if (length < kTiny) break;
            const Vector3 direction = remaining / length;
            const Hit hit = Sweep(position, direction, length);
            if (!hit.hit) {
                position += remaining;
                traveled_ += length;
                break;
            }
            // Stop so that the gap along the normal is the skin width.
            const float into = std::max(-Vector3::Dot(direction, hit.normal), 0.25f);
            const float advance = Clamp(hit.distance - skin_ / into, 0.0f, length);
            position += direction * advance;
            traveled_ += advance;
            Record(hit, direction);

            Vector3 normal = hit.normal;
            if (pass == Pass::Down) {
                if (WalkableBelow(hit, position)) {
                    flags_ = flags_ | CollisionFlags::Below;
                    groundWalkable_ = true;
                    break;
                }
                flags_ = flags_ | CollisionFlags::Sides;
            } else if (WalkableAhead(hit, direction)) {
                flags_ = flags_ | CollisionFlags::Below;
            } else {
                flags_ =
                    flags_ | (normal.y < -0.1f ? CollisionFlags::Above : CollisionFlags::Sides);
                // A wall or a slope too steep: slide along it without climbing.
                normal = Vector3{normal.x, 0.0f, normal.z}.Normalized();
                if (normal.SqrMagnitude() == 0.0f) break;
            }
            remaining = direction * (length - advance);
            remaining -= normal * Vector3::Dot(remaining, normal);
            // In a corner, follow the crease between this plane and an earlier one.
            for (int p = 0; p < planeCount; ++p) {
                if (Vector3::Dot(remaining, planes[p]) >= -kTiny) continue;
                const Vector3 crease = Vector3::Cross(planes[p], normal).Normalized();
                remaining = crease * Vector3::Dot(remaining, crease);
                break;
            }
            planes[planeCount++] = normal;
            if (Vector3::Dot(remaining, original) <= kTiny) break;
        }
        return position;
    }

    CharacterController& controller_;
    btCollisionWorld& bullet_;
    const btConvexShape* shape_;
    btCollisionObject& probe_;
    MoveFilter filter_;
    float skin_;
    float cosSlope_;
    bool wasGrounded_;
    float foot_ = 0.0f;  // bottom of the capsule when the move started

    CollisionFlags flags_ = CollisionFlags::None;
    std::vector<ControllerColliderHit> hits_;
    float traveled_ = 0.0f;
    float raised_ = 0.0f;
    bool groundWalkable_ = false;
};

void CharacterController::VisitFields(FieldVisitor& v) {
    VisitCenter(v);
    v.Field("height", height_);
    v.Field("radius", radius_);
    v.Field("stepOffset", stepOffset_);
    v.Field("slopeLimit", slopeLimit_);
    v.Field("skinWidth", skinWidth_);
    v.Field("minMoveDistance", minMoveDistance_);
    v.Field("detectCollisions", detectCollisions_);
}

void CharacterController::SetHeight(float height) {
    if (!std::isfinite(height) || height <= 0.0f) return;
    height_ = height;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0.0f) return;
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetDetectCollisions(bool detect) {
    if (detectCollisions_ == detect) return;
    detectCollisions_ = detect;
    ShapeChanged();
}

CollisionFlags CharacterController::Move(const Vector3& displacement) {
    PhysicsWorld* world = World();
    PhysicsProxy* proxy = Proxy();
    if (!world || !proxy || !IsActiveAndEnabled() || !displacement.IsFinite())
        return CollisionFlags::None;
    velocity_ = {};
    if (displacement.Magnitude() < minMoveDistance_) return flags_;

    // The capsule as the transform has it now (code may have placed the object).
    world->PushController(*proxy);
    if (!proxy->Object()) return CollisionFlags::None;
    const WorldPose pose = ReadWorldPose(GetTransform());
    const Vector3 offset = Vector3::Scale(pose.scale, Center());
    const Vector3 start = pose.position + offset;
    if (!start.IsFinite()) return CollisionFlags::None;

    CapsuleMover mover(*this, *world, *proxy);
    const Vector3 end = mover.Move(start, displacement);
    flags_ = mover.Flags();
    const float dt = Context().Time().DeltaTime();
    velocity_ = dt > 0.0f ? (end - start) / dt : Vector3{};
    GetTransform().SetPosition(end - offset);
    world->PushController(*proxy);

    // Callbacks may move or disable this controller, or destroy things.
    const std::vector<ControllerColliderHit> hits = std::move(mover.Hits());
    const CollisionFlags result = flags_;
    const Ref<CharacterController> self(this);
    GameObject& object = Object();
    for (const ControllerColliderHit& hit : hits) {
        for (std::size_t i = 0; i < object.Components().size(); ++i) {
            auto* behaviour = object.Components()[i]->AsBehaviour();
            if (behaviour && behaviour->IsActiveAndEnabled())
                behaviour->OnControllerColliderHit(hit);
            if (!self) return result;
        }
    }
    return result;
}

}  // namespace tess
