/*
 * Keeps a Bullet dynamics world and a tree of transforms in agreement. Bodies, standalone
 * colliders and controllers each get a PhysicsProxy; solid non-mesh colliders below a body become
 * children of its compound shape, while triggers and meshes stay separate objects that follow it.
 * A fixed step pushes changed transforms into Bullet, simulates once, pulls the poses of awake
 * bodies back, then collects and delivers contacts. The `synced` pose in a proxy is the last one
 * both sides agreed on, and changes are found by comparing with it. Shape changes run in one
 * order: out of the world, new shape in, old shape freed, back into the world.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/engine_context.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics_proxy.h"
#include "platform/physics/wheel_collider.h"

namespace tess {

namespace {

using Kind = PhysicsProxy::Kind;

// The layer matrix through the group and mask bits of the broadphase proxies, then the
// kinds: pairs that can neither respond nor report never reach the narrowphase.
struct PairFilter final : btOverlapFilterCallback {
    // Both directions have to agree: the group of each side must appear in the mask of the other.
    // A group of 1 << 3 against a mask without bit 3 is turned away at once, before the proxies
    // are looked up.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0) return false;
        if ((b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) return false;
        const PhysicsProxy* pa = ProxyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
        const PhysicsProxy* pb = ProxyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
        // An object with no PhysicsProxy behind it has no kind to judge by, so the layer bits
        // alone decide.
        if (!pa || !pb) return true;
        return PairNeeded(*pa, *pb);
    }
};

// Wakes the bodies whose bounds meet a box, after a static collider moved under them.
struct BodyWaker final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (btRigidBody* body = btRigidBody::upcast(object);
            body && !body->isStaticOrKinematicObject()) {
            // Activating also resets Bullet's sleep timer, so a body that was about to doze off
            // gets its full waiting time again.
            body->activate(true);
        }
        return true;
    }
};

// How far above the ground a body on wheels can ride: suspension travel plus tyre radius.
constexpr float kWheelReach = 1.5f;

// Bullet takes its filters as int. A set bit 31 turns the number negative, which does no harm
// because filters are only combined with & and compared with zero.
int AsFilter(std::uint32_t bits) {
    return static_cast<int>(bits);
}

bool FinitePose(const WorldPose& pose) {
    return pose.position.IsFinite() && pose.rotation.IsFinite() && pose.scale.IsFinite();
}

// Bullet scales velocity by (1 - d)^dt each step; drag here removes the share 1/(1 + drag dt)
// per step, which does not depend on how the step is cut.
float DampingFor(float drag, float dt) {
    // The negated test sends NaN to zero damping along with zero and negative drag. `dt` must be
    // positive, as it is a divisor below. With drag 2 and dt 0.02, keep is 1.04^-50, about 0.141,
    // and the result about 0.859; Bullet's (1 - 0.859)^0.02 then gives 0.9615 per step, which is 1
    // / 1.04.
    if (!(drag > 0.0f)) return 0.0f;
    const float keep = std::pow(1.0f + drag * dt, -1.0f / dt);
    return Clamp(1.0f - keep, 0.0f, 1.0f);
}

// Pose of `transform` relative to the frame of `ancestor` (its position and rotation,
// scaled by `ancestorScale`), composed from local values only so that it is exactly the
// same from step to step while nothing between the two changes. False when `transform` is
// not below `ancestor`.
bool ReadRelativePose(const Transform& transform, const Transform& ancestor,
                      const Vector3& ancestorScale, WorldPose& out) {
    // Climbs from `transform` to `ancestor`, noting each link, then composes on the way back down.
    // A collider on the body's own object gives an empty chain, so the result is the identity pose
    // with `ancestorScale`. More than 64 links also count as not below the ancestor.
    constexpr int kMaxDepth = 64;
    const Transform* chain[kMaxDepth];
    int depth = 0;
    for (const Transform* t = &transform; t != &ancestor; t = t->Parent()) {
        if (!t || depth == kMaxDepth) return false;
        chain[depth++] = t;
    }
    out = {Vector3{}, Quaternion::Identity(), ancestorScale, nullptr};
    // The chain was filled from the bottom, so it is read backwards, the ancestor's direct child
    // first. An offset is scaled by what lies above it before its own scale is folded in: under
    // scale 2, a link at (1, 0, 0) with scale 3 lands at (2, 0, 0) and hands scale 6 further down.
    for (int i = depth - 1; i >= 0; --i) {
        const Transform& t = *chain[i];
        out.position = out.position + out.rotation * Vector3::Scale(out.scale, t.LocalPosition());
        out.rotation = (out.rotation * t.LocalRotation()).Normalized();
        out.scale = Vector3::Scale(out.scale, t.LocalScale());
    }
    return true;
}

// Where a compound child's shape sits in the body frame.
btTransform ChildFrame(const PhysicsProxy::Child& child, const Vector3& centerOfMass) {
    // Bullet puts a body's origin at its centre of mass, so that point is subtracted from the
    // child's place. The collider's centre offset is added for all shapes but meshes: a centre of
    // (0, 1, 0) at scale 2 with no rotation sits at (0, 2, 0), and with the centre of mass there
    // too the result is the zero offset.
    Vector3 position = child.localPosition;
    if (child.collider->Shape() != ColliderShape::Mesh) {
        position =
            position + child.localRotation * Vector3::Scale(child.scale, child.collider->Center());
    }
    return ToBt(position - centerOfMass, child.localRotation);
}

// The old shape is freed before the old mesh because a Bullet mesh shape only borrows its triangle
// data. By the time this is called no collision object may still point at the old shape.
void ReplaceShape(ShapeData& target, ShapeData&& source) {
    target.shape.reset();
    target.mesh.reset();
    target = std::move(source);
}

}  // namespace

// ---- Native ------------------------------------------------------------------------------

PhysicsWorld::Native::Native() {
    filter = std::make_unique<PairFilter>();
    // The pair cache keeps only a raw pointer, so `filter` has to live as long as the broadphase
    // uses it. It is set before any object is added, so that no pair is formed without it.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver,
                                                      &configuration);
    // Sleeping and static objects keep their bounds; the world updates a static collider's
    // bounds itself when it moves.
    world->setForceUpdateAllAabbs(false);
    queryObject.setCollisionShape(&querySphere);
}

PhysicsWorld::Native::~Native() = default;

// ---- Lifetime ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld()
    : native_(std::make_unique<Native>()), contacts_(std::make_unique<ContactTracker>()) {
    // Until IgnoreLayerCollision clears a bit, every layer collides with every layer.
    layerMasks_.fill(kAllLayers);
    native_->world->setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    // Normally every component has left already (objects go before services). If not,
    // leave them unregistered rather than pointing at a dead world.
    for (const auto& proxy : proxies_) {
        if (proxy->collider) {
            proxy->collider->world_ = nullptr;
            proxy->collider->proxy_ = nullptr;
        }
        for (const auto& child : proxy->children) {
            child.collider->world_ = nullptr;
            child.collider->proxy_ = nullptr;
        }
        // Only the body's own proxy may clear its pointers. The proxy of a follower also has
        // `body` set, but there it names the body being followed.
        if (proxy->GetKind() == Kind::Body && proxy->body) {
            proxy->body->world_ = nullptr;
            proxy->body->proxy_ = nullptr;
        }
    }
    contacts_->Clear();
    // Proxies are built around the Bullet world, so they go here, while native_ is still alive.
    proxies_.clear();
}

btDiscreteDynamicsWorld& PhysicsWorld::NativeWorld() {
    return *native_->world;
}

// `kind` is a Kind passed as int. The proxy lives on the heap, so the returned reference stays
// valid while proxies_ grows; `index` records its slot for DestroyProxy. The movers list is marked
// stale because it may now lack an entry.
PhysicsProxy& PhysicsWorld::CreateProxy(int kind) {
    auto proxy = std::make_unique<PhysicsProxy>(static_cast<Kind>(kind), *native_->world);
    proxy->index = proxies_.size();
    PhysicsProxy& ref = *proxy;
    proxies_.push_back(std::move(proxy));
    moversStale_ = true;
    return ref;
}

// The box is widened on all sides: a collider spanning y 0 to 1 is tested from -1.5 to 2.5, so a
// chassis whose bounds begin at y 2 still wakes.
void PhysicsWorld::WakeBodiesNear(const btVector3& min, const btVector3& max) {
    // Bodies held up by wheel rays hang above what they stand on by the suspension's reach.
    const btVector3 reach(kWheelReach, kWheelReach, kWheelReach);
    BodyWaker waker;
    native_->broadphase.aabbTest(min - reach, max + reach, waker);
}

// Frees the proxy, so the reference is dead on return. Callers clear or replace the component's
// proxy_ pointer and take a follower off its body's list themselves. The queue of moved statics is
// cleaned here, since the next push would otherwise follow a dangling pointer.
void PhysicsWorld::DestroyProxy(PhysicsProxy& proxy) {
    if (proxy.queued) std::erase(movedStatics_, &proxy);
    if (proxy.GetKind() == Kind::Collider && !proxy.body && proxy.InWorld()) {
        // What slept on it would otherwise hang in the air.
        btVector3 min, max;
        proxy.Object()->getCollisionShape()->getAabb(proxy.Object()->getWorldTransform(), min, max);
        WakeBodiesNear(min, max);
    }
    moversStale_ = true;
    // Removal in constant time: the last proxy takes the freed slot and learns its new index. With
    // four proxies, destroying number 1 moves number 3 into slot 1. If the proxy is itself the
    // last, the swap changes nothing.
    const std::size_t index = proxy.index;
    std::swap(proxies_[index], proxies_.back());
    proxies_[index]->index = index;
    proxies_.pop_back();
}

// ---- Layers ------------------------------------------------------------------------------

std::uint32_t PhysicsWorld::MaskForLayers(std::uint32_t layerBits) const {
    // The union of the masks of all given layers. A compound spread over layers 0 and 3 may
    // therefore meet whatever either of the two may meet.
    std::uint32_t mask = 0;
    for (int i = 0; i < layer::Count; ++i) {
        if (layerBits & (1u << i)) mask |= layerMasks_[static_cast<std::size_t>(i)];
    }
    return mask;
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The matrix is kept symmetric by writing both rows, and indices out of range change nothing.
    // Bullet copies group and mask when an object is added, so objects already in the world on
    // either layer must be added again; the others pick up the new masks whenever they next enter.
    if (layerA < 0 || layerA >= layer::Count || layerB < 0 || layerB >= layer::Count) return;
    const auto a = static_cast<std::size_t>(layerA);
    const auto b = static_cast<std::size_t>(layerB);
    if (ignore) {
        layerMasks_[a] &= ~(1u << layerB);
        layerMasks_[b] &= ~(1u << layerA);
    } else {
        layerMasks_[a] |= 1u << layerB;
        layerMasks_[b] |= 1u << layerA;
    }
    const std::uint32_t touched = (1u << layerA) | (1u << layerB);
    for (const auto& proxy : proxies_) {
        if (proxy->InWorld() && (proxy->layerBits & touched)) RefreshFilter(*proxy);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    // A layer that does not exist is reported as not ignored, while LayerCollisionMask gives it an
    // empty mask.
    if (layerA < 0 || layerA >= layer::Count || layerB < 0 || layerB >= layer::Count) return false;
    return (layerMasks_[static_cast<std::size_t>(layerA)] & (1u << layerB)) == 0;
}

std::uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    if (layer < 0 || layer >= layer::Count) return 0;
    return layerMasks_[static_cast<std::size_t>(layer)];
}

void PhysicsWorld::AddToWorld(PhysicsProxy& proxy) {
    // A body carries the bits of all its children, so one without colliders gets group and mask 0:
    // it still moves but meets nothing. The layers come from child.layer, not from the objects, so
    // this also works when a collider is being torn down.
    std::uint32_t bits = 0;
    if (proxy.GetKind() == Kind::Body) {
        for (const auto& child : proxy.children) bits |= 1u << child.layer;
    } else {
        bits = 1u << proxy.collider->Object().Layer();
    }
    // Stored before the early return below, so that a controller kept out of the world still has
    // its current layer on record and PushController does not see a change at each push.
    proxy.layerBits = bits;
    if (proxy.GetKind() == Kind::Controller &&
        !static_cast<const CharacterController*>(proxy.collider)->DetectCollisions()) {
        return;
    }
    proxy.AddToWorld(AsFilter(bits), AsFilter(MaskForLayers(bits)));
}

void PhysicsWorld::RefreshFilter(PhysicsProxy& proxy) {
    // Group and mask are fixed when an object enters Bullet, hence the way out and back in. A
    // dynamic body is woken because what it rests on may no longer hold it.
    proxy.RemoveFromWorld();
    AddToWorld(proxy);
    if (btRigidBody* body = proxy.RigidBody(); body && !body->isKinematicObject())
        body->activate(true);
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    if (!gravity.IsFinite()) return;
    gravity_ = gravity;
    native_->world->setGravity(ToBt(gravity));
    // Bullet's own setGravity passes over sleeping bodies, so the value is applied again body by
    // body, which also respects those that ignore gravity. Dynamic bodies are then woken to fall
    // the new way.
    for (const auto& proxy : proxies_) {
        if (proxy->GetKind() != Kind::Body) continue;
        ApplyBodySettings(*proxy);
        if (!proxy->body->IsKinematic()) proxy->RigidBody()->activate(true);
    }
}

// ---- Registration ------------------------------------------------------------------------

void PhysicsWorld::ForgetBodyHolder(const GameObject& object) {
    // bodyHolders_ counts registered bodies per object and balances the increment in AttachBody.
    // The entry has to vanish at zero, since FindOwnerBody asks only whether an entry exists.
    const auto it = bodyHolders_.find(&object);
    if (it != bodyHolders_.end() && --it->second == 0) bodyHolders_.erase(it);
}

Rigidbody* PhysicsWorld::FindOwnerBody(const Collider& collider) const {
    // Starts at the collider's own object and climbs, so the nearest registered body wins. A body
    // whose proxy_ is not set yet, or has just been cleared, is passed over; attaching and
    // detaching rely on this and set or clear the pointers before they search.
    for (const Transform* t = &collider.GetTransform(); t; t = t->Parent()) {
        // Most objects hold no body: only those that do are searched.
        if (!bodyHolders_.contains(&t->Object())) continue;
        for (const auto& component : t->Object().Components()) {
            auto* body = dynamic_cast<Rigidbody*>(component.get());
            if (body && body->world_ == this && body->proxy_) return body;
        }
    }
    return nullptr;
}

void PhysicsWorld::AttachCollider(Collider& collider) {
    // Sorts a collider into one of three places: controllers stand alone, solid non-mesh shapes
    // below a body join its compound, and the rest stand alone, following the body if there is
    // one. Triggers cannot join because Bullet switches contact response off per object, not per
    // child shape.
    if (collider.world_) return;
    collider.world_ = this;
    if (collider.Shape() == ColliderShape::Controller) {
        AddStandalone(collider, nullptr);
        return;
    }
    Rigidbody* owner = FindOwnerBody(collider);
    if (owner && !collider.IsTrigger() && collider.Shape() != ColliderShape::Mesh) {
        PhysicsProxy& body = *owner->proxy_;
        PhysicsProxy::Child child;
        child.collider = &collider;
        // Added at the end, so the body keeps the material it takes from its first child. Pose,
        // layer and shape of the new child are filled in by RebuildCompound.
        body.children.push_back(std::move(child));
        collider.proxy_ = &body;
        RebuildCompound(body);
        return;
    }
    AddStandalone(collider, owner);
}

ShapeData PhysicsWorld::TakeChild(PhysicsProxy& body, const Collider& collider) {
    // Out of the world first: Bullet's pair data still points at the old compound.
    body.RemoveFromWorld();
    ShapeData kept;
    for (auto it = body.children.begin(); it != body.children.end(); ++it) {
        if (it->collider != &collider) continue;
        kept = std::move(it->shape);
        body.children.erase(it);
        break;
    }
    return kept;
}

void PhysicsWorld::DetachCollider(Collider& collider) {
    if (collider.world_ != this) return;
    // Contacts are forgotten while the collider is still attached, then its pointers are cleared.
    // With world_ null, a later AttachCollider starts afresh.
    contacts_->Forget(collider);
    PhysicsProxy* proxy = collider.proxy_;
    collider.world_ = nullptr;
    collider.proxy_ = nullptr;
    if (!proxy) return;
    if (proxy->GetKind() == Kind::Body) {
        // The old compound holds the shape until the new one replaces it.
        ShapeData kept = TakeChild(*proxy, collider);
        RebuildCompound(*proxy);
        return;
    }
    // A follower is also listed in its body's proxy; the entry must go before the proxy is freed,
    // or FollowBody would walk into it.
    if (proxy->body && proxy->body->proxy_) std::erase(proxy->body->proxy_->followers, proxy);
    DestroyProxy(*proxy);
}

void PhysicsWorld::DropCollider(Collider& collider) {
    if (collider.world_ != this) return;
    contacts_->Forget(collider);
    PhysicsProxy* proxy = collider.proxy_;
    collider.world_ = nullptr;
    collider.proxy_ = nullptr;
    if (!proxy) return;
    if (proxy->GetKind() == Kind::Body) {
        // Called from a destructor: transforms may be gone, so take the child out of the
        // compound as it is instead of rebuilding. Bullet swaps the last child into the gap.
        for (std::size_t i = 0; i < proxy->children.size(); ++i) {
            if (proxy->children[i].collider != &collider) continue;
            proxy->RemoveFromWorld();
            // A direct body uses the child's own shape, which is about to be freed, so it falls
            // back to the empty shape. Mass, inertia and centre of mass stay as they were until
            // the next rebuild.
            if (proxy->direct) {
                if (!proxy->empty) proxy->empty = std::make_unique<btEmptyShape>();
                proxy->Object()->setCollisionShape(proxy->empty.get());
                proxy->direct = false;
            } else if (proxy->compound) {
                proxy->compound->removeChildShapeByIndex(static_cast<int>(i));
            }
            // The list must mirror Bullet's swap, because child i of the compound is taken to be
            // children[i]. Dropping A from A, B, C leaves C, B on both sides. The shape itself
            // dies with pop_back, after the compound has let go of it.
            std::swap(proxy->children[i], proxy->children.back());
            proxy->children.pop_back();
            AddToWorld(*proxy);
            break;
        }
        return;
    }
    if (proxy->body && proxy->body->proxy_) std::erase(proxy->body->proxy_->followers, proxy);
    DestroyProxy(*proxy);
}

void PhysicsWorld::RebuildCollider(Collider& collider) {
    if (collider.world_ != this || !collider.proxy_) return;
    // In place, so contact and trigger pairs carry on.
    if (collider.proxy_->GetKind() == Kind::Body)
        RebuildCompound(*collider.proxy_);
    else
        BuildStandalone(*collider.proxy_);
}

void PhysicsWorld::ReattachCollider(Collider& collider) {
    // For a collider whose place may have changed, such as after reparenting. Detaching first
    // clears world_, without which AttachCollider would return at once. A collider that is
    // disabled by now stays out.
    DetachCollider(collider);
    if (collider.IsActiveAndEnabled()) AttachCollider(collider);
}

void PhysicsWorld::AddStandalone(Collider& collider, Rigidbody* follow) {
    const bool controller = collider.Shape() == ColliderShape::Controller;
    PhysicsProxy& proxy =
        CreateProxy(static_cast<int>(controller ? Kind::Controller : Kind::Collider));
    proxy.collider = &collider;
    proxy.body = follow;
    collider.proxy_ = &proxy;
    // Needs an owner with a live proxy, which FindOwnerBody guarantees. The link comes before the
    // build because BuildStandalone looks at the body to decide whether the collider starts awake.
    if (follow) follow->proxy_->followers.push_back(&proxy);
    BuildStandalone(proxy);
}

void PhysicsWorld::BuildStandalone(PhysicsProxy& proxy) {
    Collider& collider = *proxy.collider;
    proxy.RemoveFromWorld();
    const WorldPose pose = ReadWorldPose(collider.GetTransform());
    // Recorded before the early returns, so PushCollider can tell when the pose differs from the
    // one that gave no object and try again.
    proxy.synced = pose;
    // A transform holding NaN stays out of Bullet until it is sane again.
    if (!FinitePose(pose)) return;
    ShapeData shape = BuildColliderShape(collider, pose.scale);
    // Without a shape the proxy stays registered but holds no Bullet object. The object is dropped
    // before the shape it was using.
    if (!shape.shape) {
        proxy.object.reset();
        ReplaceShape(proxy.shape, std::move(shape));
        return;
    }
    if (!proxy.object) {
        proxy.object = std::make_unique<btCollisionObject>();
        proxy.object->setUserPointer(&proxy);
    }
    btCollisionObject& object = *proxy.object;
    // The object points at the new shape before the old one is freed in the next step. Reusing the
    // object keeps its address, and its earlier flags too, which is why the trigger bit is cleared
    // explicitly below.
    object.setCollisionShape(shape.shape.get());
    ReplaceShape(proxy.shape, std::move(shape));
    int flags = object.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
    if (collider.IsTrigger())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    object.setFriction(collider.Friction());
    object.setRestitution(collider.Bounciness());
    object.setWorldTransform(ColliderFrame(collider, pose));
    // Static colliders sleep so that Bullet skips them against sleeping bodies; the
    // controller's capsule is always awake, followers mirror their body.
    if (proxy.GetKind() == Kind::Controller) {
        object.forceActivationState(DISABLE_DEACTIVATION);
    } else if (proxy.body && proxy.body->proxy_ && proxy.body->proxy_->RigidBody() &&
               proxy.body->proxy_->RigidBody()->isActive()) {
        object.forceActivationState(ACTIVE_TAG);
    } else {
        object.forceActivationState(ISLAND_SLEEPING);
    }
    AddToWorld(proxy);
}

void PhysicsWorld::AttachBody(Rigidbody& body) {
    if (body.world_) return;
    PhysicsProxy& proxy = CreateProxy(static_cast<int>(Kind::Body));
    proxy.body = &body;
    // world_, the holder count and proxy_ must all be set before the search below, since
    // FindOwnerBody recognises this body only through them.
    body.world_ = this;
    ++bodyHolders_[&body.Object()];
    body.proxy_ = &proxy;

    // Colliders below that are already in the world now belong to this body.
    std::vector<Collider*> found;
    body.Object().GetComponentsInChildren(found);
    std::vector<PhysicsProxy*> outerBodies;
    std::vector<ShapeData> kept;
    for (Collider* collider : found) {
        // Takes over only colliders registered here whose nearest body is now this one. Colliders
        // under a body further down stay with that body.
        PhysicsProxy* old = collider->proxy_;
        if (collider->world_ != this || !old || old == &proxy) continue;
        if (collider->Shape() == ColliderShape::Controller || FindOwnerBody(*collider) != &body)
            continue;
        if (old->GetKind() == Kind::Body) {
            // The outer body is out of the world but its old compound still points at this shape,
            // so `kept` holds it until the rebuild further down. Each outer body is listed once:
            // three colliders taken from the same one cost it a single rebuild.
            kept.push_back(TakeChild(*old, *collider));
            if (std::find(outerBodies.begin(), outerBodies.end(), old) == outerBodies.end())
                outerBodies.push_back(old);
        } else if (collider->IsTrigger() || collider->Shape() == ColliderShape::Mesh) {
            if (old->body && old->body->proxy_) std::erase(old->body->proxy_->followers, old);
            old->body = &body;
            moversStale_ = true;
            // A trigger or mesh keeps its proxy and merely changes the body it follows. If it was
            // static it now has to be checked at every push, hence the stale mark. The new body
            // has no Bullet object at this point, so the follower starts asleep and PushCollider
            // matches it to the body later.
            proxy.followers.push_back(old);
            BuildStandalone(*old);
            continue;
        } else {
            DestroyProxy(*old);
        }
        PhysicsProxy::Child child;
        child.collider = collider;
        proxy.children.push_back(std::move(child));
        collider->proxy_ = &proxy;
    }
    for (PhysicsProxy* outer : outerBodies) RebuildCompound(*outer);
    RebuildCompound(proxy);

    btRigidBody& rigid = *proxy.RigidBody();
    // Restores the velocity held by the component, such as the one DetachBody saved. The factors
    // are 0 on frozen axes and 1 elsewhere, so a velocity of (3, 2, 0) with Y frozen starts as (3,
    // 0, 0).
    if (!body.isKinematic_) {
        rigid.setLinearVelocity(ToBt(body.velocity_) * rigid.getLinearFactor());
        rigid.setAngularVelocity(ToBt(body.angularVelocity_) * rigid.getAngularFactor());
    }
    // Both history poses begin at the current one, so the body shows no motion from wherever it
    // was before.
    body.previousPosition_ = body.lastPosition_ = proxy.synced.position;
    body.previousRotation_ = body.lastRotation_ = proxy.synced.rotation;
}

void PhysicsWorld::DetachBody(Rigidbody& body) {
    PhysicsProxy* proxy = body.proxy_;
    if (body.world_ != this || !proxy) return;
    const btRigidBody& rigid = *proxy->RigidBody();
    // Velocities are saved before the Bullet body is destroyed, so that attaching again can
    // continue with them.
    body.velocity_ = FromBt(rigid.getLinearVelocity());
    body.angularVelocity_ = FromBt(rigid.getAngularVelocity());

    std::vector<Collider*> colliders;
    for (const auto& child : proxy->children) colliders.push_back(child.collider);
    for (const PhysicsProxy* follower : proxy->followers) colliders.push_back(follower->collider);
    // Cleared for children and followers alike: AttachCollider at the end ignores a collider that
    // still has a world.
    for (Collider* collider : colliders) {
        collider->world_ = nullptr;
        collider->proxy_ = nullptr;
    }
    const std::vector<PhysicsProxy*> followers = std::move(proxy->followers);
    for (PhysicsProxy* follower : followers) DestroyProxy(*follower);
    // The body has to be unfindable before its colliders attach again, or they would be handed
    // straight back to it.
    body.world_ = nullptr;
    body.proxy_ = nullptr;
    ForgetBodyHolder(body.Object());
    DestroyProxy(*proxy);
    // They stay in the world: as part of a body further up, or static.
    for (Collider* collider : colliders) {
        if (collider->IsActiveAndEnabled()) AttachCollider(*collider);
    }
}

void PhysicsWorld::DropBody(Rigidbody& body) {
    PhysicsProxy* proxy = body.proxy_;
    if (body.world_ != this || !proxy) return;
    // Unlike DetachBody, this saves no velocity and attaches nothing again: the colliders end up
    // unregistered and their contacts are forgotten.
    for (const auto& child : proxy->children) {
        contacts_->Forget(*child.collider);
        child.collider->world_ = nullptr;
        child.collider->proxy_ = nullptr;
    }
    const std::vector<PhysicsProxy*> followers = std::move(proxy->followers);
    for (PhysicsProxy* follower : followers) {
        contacts_->Forget(*follower->collider);
        follower->collider->world_ = nullptr;
        follower->collider->proxy_ = nullptr;
        DestroyProxy(*follower);
    }
    body.world_ = nullptr;
    body.proxy_ = nullptr;
    ForgetBodyHolder(body.Object());
    DestroyProxy(*proxy);
}

void PhysicsWorld::RebuildCompound(PhysicsProxy& proxy) {
    Rigidbody& body = *proxy.body;
    // Rebuilds shape, mass data and pose in one go. New shapes are gathered in `shapes` while the
    // old ones stay in the children, since the rigid body uses the old ones until its shape is
    // replaced.
    proxy.RemoveFromWorld();
    const Transform& bodyTransform = body.GetTransform();
    WorldPose bodyPose = ReadWorldPose(bodyTransform);
    // A neutral pose stands in for one that is not finite, so that a btRigidBody exists after this
    // call in any case. The other methods use RigidBody() on a body's proxy without checking.
    if (!FinitePose(bodyPose))
        bodyPose = {Vector3{}, Quaternion::Identity(), Vector3::One(), bodyPose.root};

    const std::size_t count = proxy.children.size();
    std::vector<ShapeData> shapes;
    shapes.reserve(count);
    float totalVolume = 0.0f;
    Vector3 weighted;
    Vector3 plainSum;
    float inner = 0.0f;
    for (auto& child : proxy.children) {
        WorldPose relative;
        if (!ReadRelativePose(child.collider->GetTransform(), bodyTransform, bodyPose.scale,
                              relative)) {
            // A child that is no longer below the body is placed at its origin for now; PushBody
            // finds the same mismatch and has it attached elsewhere.
            relative = {Vector3{}, Quaternion::Identity(), bodyPose.scale, nullptr};
        }
        child.localPosition = relative.position;
        child.localRotation = relative.rotation;
        child.scale = relative.scale;
        child.layer = child.collider->Object().Layer();
        shapes.push_back(BuildColliderShape(*child.collider, relative.scale));
        const Vector3 center = FromBt(ChildFrame(child, Vector3{}).getOrigin());
        totalVolume += shapes.back().volume;
        weighted += center * shapes.back().volume;
        plainSum += center;
        // Keeps the smallest inner radius, with 0 standing for none yet. ApplyBodySettings uses it
        // for continuous detection, where the thinnest part decides.
        inner =
            inner == 0.0f ? shapes.back().innerRadius : std::min(inner, shapes.back().innerRadius);
    }

    // A custom centre wins, otherwise centres are weighted by volume: volume 1 at x = 0 and volume
    // 3 at x = 4 balance at x = 3. Without any volume the plain average is used. A single child
    // skips the weighting because multiplying and dividing could round, and the exact comparison
    // for `direct` below would then fail.
    Vector3 com;
    if (body.customCenterOfMass_)
        com = body.centerOfMass_;
    else if (count == 1)
        com = plainSum;  // exactly the child's centre
    else if (count > 0)
        com = totalVolume > 0.0f ? weighted / totalVolume : plainSum / static_cast<float>(count);

    // Diagonal inertia about the centre of mass: each child's own, turned into the body frame,
    // plus its offset (products of inertia are left out).
    const float mass = std::max(body.mass_, 1e-6f);
    btVector3 inertia(0, 0, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // Mass is shared out by volume, or evenly when there is none: volumes 1 and 3 split a mass
        // of 8 into 2 and 6.
        const auto& child = proxy.children[i];
        const float share =
            totalVolume > 0.0f ? shapes[i].volume / totalVolume : 1.0f / static_cast<float>(count);
        const float childMass = mass * share;
        btVector3 own(0, 0, 0);
        shapes[i].shape->calculateLocalInertia(childMass, own);
        const btMatrix3x3 basis(ToBt(child.localRotation));
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // The diagonal of R * I * R^T, which needs only squared matrix entries. A quarter
                // turn about z simply swaps the x and y values.
                inertia[row] += basis[row][column] * basis[row][column] * own[column];
            }
        }
        // Parallel axis rule: the offset adds mass times squared distance from each axis. A child
        // of mass 2 lying 3 along x adds 18 about y and z and nothing about x.
        const Vector3 d = FromBt(ChildFrame(child, com).getOrigin());
        inertia += btVector3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y) *
                   childMass;
    }
    // With no colliders the body gets the inertia of a uniform cube of side 1, so a mass of 3
    // gives 0.5 on each axis. The floor below matters because Bullet takes an inertia of zero as
    // an axis that cannot turn.
    if (count == 0) inertia = btVector3(1, 1, 1) * (mass / 6.0f);
    for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], mass * 1e-6f);
    proxy.centerOfMass = com;
    proxy.inertia = FromBt(inertia);
    proxy.innerRadius = inner;

    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = nullptr;
    // A lone child that is neither rotated nor offset from the centre of mass can serve as the
    // body's shape without a compound around it. A custom centre of mass elsewhere rules this out,
    // as the shape would need an offset.
    const bool direct = count == 1 && proxy.children[0].localRotation == Quaternion::Identity() &&
                        FromBt(ChildFrame(proxy.children[0], com).getOrigin()) == Vector3{};
    if (direct) {
        shape = shapes[0].shape.get();
    } else if (count > 0) {
        // The first argument turns on Bullet's tree over the children, used from five children up.
        // They are added in list order, which DropCollider depends on when it removes by index.
        compound = std::make_unique<btCompoundShape>(count > 4, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i) {
            compound->addChildShape(ChildFrame(proxy.children[i], com), shapes[i].shape.get());
        }
        shape = compound.get();
    } else {
        if (!proxy.empty) proxy.empty = std::make_unique<btEmptyShape>();
        shape = proxy.empty.get();
    }
    proxy.direct = direct;
    btRigidBody* rigid = proxy.RigidBody();
    if (!rigid) {
        // No motion state is given: PushBody and PullBodies exchange the world transform directly.
        const btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto created = std::make_unique<btRigidBody>(info);
        created->setUserPointer(&proxy);
        proxy.object = std::move(created);
        rigid = proxy.RigidBody();
    } else {
        rigid->setCollisionShape(shape);
    }
    // The body points at the new compound now; the old one and its children can go.
    proxy.compound = std::move(compound);
    for (std::size_t i = 0; i < count; ++i)
        ReplaceShape(proxy.children[i].shape, std::move(shapes[i]));

    // Settings go on while the body is outside the world, because Bullet reads the static and
    // gravity flags when a body is added.
    ApplyBodySettings(proxy);
    // Bullet's frame sits at the centre of mass: an unrotated body at the origin with its centre
    // at (0, 1, 0) is placed at (0, 1, 0). Setting the interpolation transform as well means the
    // jump is not taken for motion.
    const btTransform frame = ToBt(bodyPose.position + bodyPose.rotation * com, bodyPose.rotation);
    rigid->setWorldTransform(frame);
    rigid->setInterpolationWorldTransform(frame);
    proxy.synced = bodyPose;
    AddToWorld(proxy);
    if (!body.isKinematic_) rigid->activate(true);
}

void PhysicsWorld::RebuildBody(Rigidbody& body) {
    if (body.world_ == this && body.proxy_) RebuildCompound(*body.proxy_);
}

void PhysicsWorld::ReaddBody(PhysicsProxy& proxy) {
    // For settings that Bullet evaluates on insertion, such as kinematic or dynamic. Shapes and
    // inertia are kept, which makes this cheaper than RebuildCompound.
    proxy.RemoveFromWorld();
    ApplyBodySettings(proxy);
    AddToWorld(proxy);
    if (!proxy.body->isKinematic_) proxy.RigidBody()->activate(true);
}

void PhysicsWorld::ApplyBodySettings(PhysicsProxy& proxy) {
    const Rigidbody& body = *proxy.body;
    btRigidBody& rigid = *proxy.RigidBody();
    const RigidbodyConstraints c = body.constraints_;
    // A factor of 0 stops forces and impulses from changing the velocity along that axis; 1 lets
    // them through unchanged.
    auto axis = [c](RigidbodyConstraints flag) { return HasConstraint(c, flag) ? 0.0f : 1.0f; };
    rigid.setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                    axis(RigidbodyConstraints::FreezePositionY),
                                    axis(RigidbodyConstraints::FreezePositionZ)));
    rigid.setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                     axis(RigidbodyConstraints::FreezeRotationY),
                                     axis(RigidbodyConstraints::FreezeRotationZ)));
    if (body.isKinematic_) {
        rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setMassProps(0.0f, btVector3(0, 0, 0));
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rigid.setCollisionFlags(rigid.getCollisionFlags() &
                                ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet treats mass 0 as static, so a dynamic body never goes below 1e-6. Setting a
        // positive mass also removes the static flag that the kinematic branch caused by setting
        // zero.
        rigid.setMassProps(std::max(body.mass_, 1e-6f), ToBt(proxy.inertia));
        // A dynamic body must be able to sleep. The state is forced because Bullet's ordinary
        // setter does not leave DISABLE_DEACTIVATION.
        if (rigid.getActivationState() == DISABLE_DEACTIVATION)
            rigid.forceActivationState(ACTIVE_TAG);
    }
    rigid.updateInertiaTensor();
    int flags = rigid.getFlags();
    // Bullet stores gravity as a force, acceleration times mass, so this has to follow
    // setMassProps. The flag stops the world from handing its own gravity to a body that should
    // ignore it.
    if (body.useGravity_) {
        flags &= ~BT_DISABLE_WORLD_GRAVITY;
        rigid.setGravity(ToBt(gravity_));
    } else {
        flags |= BT_DISABLE_WORLD_GRAVITY;
        rigid.setGravity(btVector3(0, 0, 0));
    }
    // Gyroscopic terms would turn a body about an axis that is meant to be frozen.
    if (HasConstraint(c, RigidbodyConstraints::FreezeRotation))
        flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    else
        flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    rigid.setFlags(flags);
    ApplyDamping(proxy);
    if (body.detection_ == CollisionDetectionMode::Continuous && proxy.innerRadius > 0.0f) {
        // Bullet sweeps a body only when it moves further than the threshold in a step. With an
        // inner radius of 0.5, moves beyond 0.5 are swept with a sphere of radius 0.45; a
        // threshold of 0 switches the sweep off.
        rigid.setCcdMotionThreshold(proxy.innerRadius);
        rigid.setCcdSweptSphereRadius(proxy.innerRadius * 0.9f);
    } else {
        rigid.setCcdMotionThreshold(0.0f);
        rigid.setCcdSweptSphereRadius(0.0f);
    }
    // One material per Bullet body: its first collider's.
    const Collider* first = proxy.children.empty() ? nullptr : proxy.children.front().collider;
    rigid.setFriction(first ? first->Friction() : 0.6f);
    rigid.setRestitution(first ? first->Bounciness() : 0.0f);
}

void PhysicsWorld::ApplyDamping(PhysicsProxy& proxy) {
    // The result depends on stepDt_, so FixedStep calls this again for all bodies when the step
    // length changes.
    const Rigidbody& body = *proxy.body;
    proxy.RigidBody()->setDamping(DampingFor(body.drag_, stepDt_),
                                  DampingFor(body.angularDrag_, stepDt_));
}

// ---- Step --------------------------------------------------------------------------------

void PhysicsWorld::FixedStep(float dt) {
    // Zero, negative, NaN and infinite steps are dropped before any state changes. This is also
    // what keeps the division in DampingFor valid.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    if (dt != stepDt_) {
        stepDt_ = dt;
        for (const auto& proxy : proxies_) {
            if (proxy->GetKind() == Kind::Body) ApplyDamping(*proxy);
        }
    }
    PushTransforms(true);
    // One step of exactly dt: no sub-steps and no interpolation inside Bullet.
    native_->world->stepSimulation(dt, 0, dt);
    // Poses are written back before contacts are delivered, so code that reacts to a contact finds
    // the transforms of this step.
    PullBodies();
    contacts_->Collect(native_->dispatcher);
    contacts_->Deliver();
}

void PhysicsWorld::SyncTransforms() {
    // Brings Bullet up to date between steps. Passing false leaves the pre-step velocities and the
    // previous and last poses alone, which belong to real steps.
    PushTransforms(false);
}

void PhysicsWorld::ColliderMoved(Collider& collider) {
    PhysicsProxy* proxy = collider.proxy_;
    // Only static colliders are queued; bodies, followers and controllers are checked at each push
    // anyway. The flag keeps entries unique, so ten moves between two pushes leave one entry.
    if (!proxy || proxy->GetKind() != Kind::Collider || proxy->body || proxy->queued) return;
    proxy->queued = true;
    movedStatics_.push_back(proxy);
}

void PhysicsWorld::RefreshMovers() {
    // movers_ is a cache of raw pointers, so it must be refreshed before use once a proxy has been
    // created, destroyed or given a body. It holds bodies, controllers and followers.
    if (!moversStale_) return;
    movers_.clear();
    for (const auto& proxy : proxies_) {
        if (proxy->GetKind() != Kind::Collider || proxy->body) movers_.push_back(proxy.get());
    }
    moversStale_ = false;
}

void PhysicsWorld::PushTransforms(bool stepping) {
    // Reparented colliders are only noted during the loops and attached again at the end, because
    // that creates and destroys proxies and would invalidate the lists being walked. The scratch
    // buffers are borrowed by swapping, so their memory is reused from push to push.
    std::vector<Collider*> moved;
    moved.swap(scratchColliders_);
    moved.clear();
    RefreshMovers();
    // Pushing never adds or removes proxies, only rebuilds them in place.
    for (PhysicsProxy* mover : movers_) {
        PhysicsProxy& proxy = *mover;
        switch (proxy.GetKind()) {
            case Kind::Body:
                PushBody(proxy, stepping, moved);
                break;
            case Kind::Collider:
                PushCollider(proxy, moved);
                break;
            case Kind::Controller:
                PushController(proxy);
                break;
        }
    }
    // Static colliders are pushed only when their transform told us it changed.
    std::vector<PhysicsProxy*> statics;
    statics.swap(movedStatics_);
    for (PhysicsProxy* proxy : statics) {
        proxy->queued = false;
        PushCollider(*proxy, moved);
    }
    statics.clear();
    movedStatics_.swap(statics);
    // Colliders that were reparented find their new body (or become static).
    for (Collider* collider : moved) ReattachCollider(*collider);
    moved.clear();
    scratchColliders_.swap(moved);
}

void PhysicsWorld::PushBody(PhysicsProxy& proxy, bool stepping, std::vector<Collider*>& moved) {
    Rigidbody& body = *proxy.body;
    btRigidBody& rigid = *proxy.RigidBody();
    const Transform& bodyTransform = body.GetTransform();
    // Looks for differences from the last synced state: first in the children's layers and
    // relative poses, then in the body's own pose. Exact comparison works because ReadRelativePose
    // gives identical values while nothing in between changes.
    const WorldPose pose = ReadWorldPose(bodyTransform);

    bool rebuild = false;
    bool relayer = false;
    for (auto& child : proxy.children) {
        const int layer = child.collider->Object().Layer();
        if (layer != child.layer) {
            child.layer = layer;
            relayer = true;
        }
        WorldPose relative;
        if (!ReadRelativePose(child.collider->GetTransform(), bodyTransform, pose.scale,
                              relative)) {
            moved.push_back(child.collider);
            continue;
        }
        if (!(relative.position == child.localPosition) ||
            !(relative.rotation == child.localRotation) || !(relative.scale == child.scale)) {
            rebuild = true;
        }
    }
    const bool finite = FinitePose(pose);
    // A rebuild also takes care of layer and position, so the other branch is skipped. If the pose
    // is not finite the stored child poses stay unchanged, and the difference is found again at
    // the next push.
    if (rebuild && finite) {
        RebuildCompound(proxy);
    } else {
        if (relayer) RefreshFilter(proxy);
        // PullBodies sets synced to what the transform holds after a step, so movement from the
        // simulation itself does not count as a change here.
        const bool changed =
            !(pose.position == proxy.synced.position) || !(pose.rotation == proxy.synced.rotation);
        if (changed && finite) {
            const btTransform frame =
                ToBt(pose.position + pose.rotation * proxy.centerOfMass, pose.rotation);
            rigid.setWorldTransform(frame);
            if (!body.isKinematic_) {
                // Placed by code: a teleport, keeping the velocity.
                rigid.setInterpolationWorldTransform(frame);
                rigid.activate(true);
            }
            proxy.synced = pose;
            FollowBody(proxy);
        }
    }
    if (stepping) {
        // Taken before the solver alters them, so the velocities from before an impact remain
        // available after the step. The history poses move on by one at the same time.
        proxy.preStepVelocity = FromBt(rigid.getLinearVelocity());
        proxy.preStepAngularVelocity = FromBt(rigid.getAngularVelocity());
        body.previousPosition_ = body.lastPosition_;
        body.previousRotation_ = body.lastRotation_;
    }
}

void PhysicsWorld::PushCollider(PhysicsProxy& proxy, std::vector<Collider*>& moved) {
    Collider& collider = *proxy.collider;
    const WorldPose pose = ReadWorldPose(collider.GetTransform());
    // A follower has been reparented once it is no longer below its body; a static collider is
    // taken as reparented when its root differs. Nothing else is updated then, since attaching
    // again builds it from scratch.
    if (proxy.body) {
        if (!collider.GetTransform().IsChildOf(proxy.body->GetTransform())) {
            moved.push_back(&collider);
            return;
        }
    } else if (pose.root != proxy.synced.root) {
        moved.push_back(&collider);
        return;
    }
    btCollisionObject* object = proxy.Object();
    if (!object || !proxy.InWorld()) {
        // No shape yet (an empty mesh, a pose that was not finite): try again when it changed.
        if (!SamePose(pose, proxy.synced) && FinitePose(pose))
            BuildStandalone(proxy);
        else
            proxy.synced = pose;
        return;
    }
    if (proxy.body) {
        // Followers sleep and wake with their body, so sleeping pairs are skipped alike.
        const btRigidBody* rigid = proxy.body->proxy_->RigidBody();
        // Forced, because the state has to follow the body in both directions.
        const int wanted = rigid->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
        if (object->getActivationState() != wanted) object->forceActivationState(wanted);
    }
    if ((1u << collider.Object().Layer()) != proxy.layerBits) RefreshFilter(proxy);
    if (SamePose(pose, proxy.synced)) return;
    if (!FinitePose(pose)) return;
    // The old bounds must be read before the object moves or is rebuilt, since they tell where
    // something may have been resting on it.
    btVector3 oldMin, oldMax;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), oldMin, oldMax);
    // Scale is baked into the shape, so a new scale needs a rebuild, while position and rotation
    // only move the object. The bounds are updated by hand because the world does not refresh
    // those of sleeping or static objects.
    if (!(pose.scale == proxy.synced.scale)) {
        BuildStandalone(proxy);
    } else {
        object->setWorldTransform(ColliderFrame(collider, pose));
        if (proxy.InWorld()) native_->world->updateSingleAabb(object);
        proxy.synced = pose;
    }
    if (!proxy.body && proxy.Object()) {
        btVector3 newMin, newMax;
        proxy.Object()->getCollisionShape()->getAabb(proxy.Object()->getWorldTransform(), newMin,
                                                     newMax);
        // Merges old and new bounds, so both what lost its support and what is now touched wake
        // up. A platform going from x 0..2 to x 5..7 wakes bodies across 0..7, plus the reach
        // added by WakeBodiesNear.
        newMin.setMin(oldMin);
        newMax.setMax(oldMax);
        WakeBodiesNear(newMin, newMax);
    }
}

void PhysicsWorld::PushController(PhysicsProxy& proxy) {
    Collider& collider = *proxy.collider;
    const WorldPose pose = ReadWorldPose(collider.GetTransform());
    // The layer is checked before the pose, so a change of layer takes effect on a controller that
    // stands still. Turning alone is not pushed, and the parent is not checked because controllers
    // never join a body.
    if ((1u << collider.Object().Layer()) != proxy.layerBits) RefreshFilter(proxy);
    if (pose.position == proxy.synced.position && pose.scale == proxy.synced.scale) return;
    if (!FinitePose(pose)) return;
    if (!(pose.scale == proxy.synced.scale) || !proxy.Object()) {
        BuildStandalone(proxy);
        return;
    }
    proxy.Object()->setWorldTransform(ColliderFrame(collider, pose));
    if (proxy.InWorld()) native_->world->updateSingleAabb(proxy.Object());
    proxy.synced = pose;
}

void PhysicsWorld::PullBodies() {
    // Attaching reparented colliders during the push may have changed the set of proxies, so the
    // list is checked again after the step.
    RefreshMovers();
    for (PhysicsProxy* mover : movers_) {
        PhysicsProxy& proxy = *mover;
        if (proxy.GetKind() != Kind::Body) continue;
        Rigidbody& body = *proxy.body;
        const btRigidBody& rigid = *proxy.RigidBody();
        if (!body.isKinematic_ && rigid.isActive()) {
            const btTransform& frame = rigid.getWorldTransform();
            const Quaternion rotation = FromBt(frame.getRotation()).Normalized();
            // Undoes the centre of mass offset: a Bullet origin of (0, 5, 0) with the centre at
            // (0, 1, 0) and no rotation puts the transform at (0, 4, 0).
            const Vector3 position = FromBt(frame.getOrigin()) - rotation * proxy.centerOfMass;
            body.GetTransform().SetPositionAndRotation(position, rotation);
            // What the transform holds now, so the next step sees no change.
            proxy.synced = ReadWorldPose(body.GetTransform());
            FollowBody(proxy);
        }
        // Done for sleeping and kinematic bodies too, so that previous and last pose meet once a
        // body stops moving.
        body.lastPosition_ = proxy.synced.position;
        body.lastRotation_ = proxy.synced.rotation;
        body.lastStep_ = stepDt_;
    }
}

void PhysicsWorld::FollowBody(PhysicsProxy& body) {
    // Moves triggers and meshes along at once instead of at the next push, and updates synced so
    // that PushCollider then sees no change. When the scale differs synced is left alone, which is
    // how PushCollider knows to rebuild.
    for (PhysicsProxy* follower : body.followers) {
        btCollisionObject* object = follower->Object();
        if (!object) continue;
        const WorldPose pose = ReadWorldPose(follower->collider->GetTransform());
        if (!(pose.scale == follower->synced.scale)) continue;  // rebuilt at the next push
        object->setWorldTransform(ColliderFrame(*follower->collider, pose));
        if (follower->InWorld()) native_->world->updateSingleAabb(object);
        follower->synced = pose;
    }
}

void PhysicsWorld::SyncBody(PhysicsProxy& proxy) {
    // Pushes this one body without the cost of a full PushTransforms and outside any step. Its
    // reparented children are attached elsewhere only after PushBody has finished walking the
    // child list.
    std::vector<Collider*> moved;
    PushBody(proxy, false, moved);
    for (Collider* collider : moved) ReattachCollider(*collider);
}

// ---- Registration of component kinds -----------------------------------------------------

const std::string& RaycastHit::Tag() const {
    // The function returns a reference, so a hit without an object needs a string that outlives
    // the call.
    static const std::string kNone;
    return object ? object->Tag() : kNone;
}

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<CharacterController>("CharacterController");
    registry.Register<WheelCollider>("WheelCollider");
}

}  // namespace tess
