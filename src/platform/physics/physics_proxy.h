#pragma once

// Internal to the physics module: the only header that includes Bullet. Public headers
// forward-declare what they need, so game code never sees Bullet types.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace tess {

class Transform;

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBt(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// Gap within which two colliders count as touching for contact callbacks.
inline constexpr float kContactOffset = 0.01f;

// World pose of a transform in one walk up its parents (Transform's own accessors recurse
// once per component), plus the root it hangs from.
struct WorldPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::One();
    const Transform* root = nullptr;
};
WorldPose ReadWorldPose(const Transform& transform);
inline bool SamePose(const WorldPose& a, const WorldPose& b) {
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// The Bullet shape of one collider and the mesh data it reads.
struct ShapeData {
    std::unique_ptr<btTriangleMesh> mesh;  // declared first: the shape reads it until it dies
    std::unique_ptr<btCollisionShape> shape;
    float volume = 0.0f;
    float innerRadius = 0.0f;  // radius of a sphere that fits inside, for swept collision
};
ShapeData BuildColliderShape(const Collider& collider, const Vector3& scale);
// Where the shape of a collider sits in the world, from its transform's pose.
btTransform ColliderFrame(const Collider& collider, const WorldPose& pose);

// One Bullet collision object and what it stands for: a Rigidbody with the compound of its
// colliders, a standalone collider (static, or following a body: triggers and meshes), or a
// character controller's capsule. Owned by the PhysicsWorld; leaves the Bullet world when
// destroyed.
class PhysicsProxy {
public:
    enum class Kind : std::uint8_t { Body, Collider, Controller };

    struct Child {
        tess::Collider* collider = nullptr;
        ShapeData shape;
        // Relative to the body frame: the body object's position and rotation, unscaled.
        Vector3 localPosition;
        Quaternion localRotation;
        Vector3 scale = Vector3::One();
        int layer = 0;
    };

    PhysicsProxy(Kind kind, btDiscreteDynamicsWorld& world) : kind_(kind), world_(&world) {}
    ~PhysicsProxy() { RemoveFromWorld(); }
    PhysicsProxy(const PhysicsProxy&) = delete;
    PhysicsProxy& operator=(const PhysicsProxy&) = delete;

    Kind GetKind() const { return kind_; }
    btCollisionObject* Object() const { return object.get(); }
    btRigidBody* RigidBody() const {
        return kind_ == Kind::Body ? static_cast<btRigidBody*>(object.get()) : nullptr;
    }
    bool InWorld() const { return inWorld_; }
    void AddToWorld(int group, int mask);
    void RemoveFromWorld();

    // The collider a contact or hit reports: a compound child by index, or the own collider.
    tess::Collider* ColliderAt(int childIndex) const;
    // The Rigidbody this object moves with (a body proxy's own, a follower's), or null.
    Rigidbody* Body() const { return body; }
    bool IsTrigger() const;
    bool IsDynamic() const;
    // Bodies, controllers and colliders that follow a body: what triggers react to.
    bool IsMover() const { return kind_ != Kind::Collider || body != nullptr; }
    // Velocity at a world point as the last step started (for contact reports).
    Vector3 VelocityAt(const Vector3& point) const;

    Rigidbody* body = nullptr;
    tess::Collider* collider = nullptr;
    std::vector<Child> children;
    ShapeData shape;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    // Body with one collider at its centre of mass: Bullet holds that shape itself, which
    // spares the compound's work in every contact and query.
    bool direct = false;
    std::unique_ptr<btCollisionObject> object;  // declared last: it dies before its shapes

    std::size_t index = 0;                 // position in PhysicsWorld::proxies_
    std::vector<PhysicsProxy*> followers;  // Body: standalone colliders that follow it
    // Pose last pushed to or read from Bullet, to notice transform changes.
    WorldPose synced;
    std::uint32_t layerBits = 0;
    bool queued = false;   // Collider: waiting in the world's list of moved static colliders
    Vector3 centerOfMass;  // Body: in the body frame
    Vector3 inertia = Vector3::One();  // Body: diagonal, about the centre of mass
    float innerRadius = 0.0f;          // Body: smallest child, for swept collision
    Vector3 preStepVelocity;
    Vector3 preStepAngularVelocity;

private:
    Kind kind_;
    btDiscreteDynamicsWorld* world_;
    bool inWorld_ = false;
};

inline PhysicsProxy* ProxyOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsProxy*>(object->getUserPointer()) : nullptr;
}

// Bullet tags hits on the children of a compound with part -1 and the child index.
inline int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) {
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

// Whether Bullet should look at a pair at all: the layer matrix passed, so this decides by
// kind. Pairs with nothing to report and no response (static with static, kinematic with
// static, two triggers, parts of one body) are dropped in the broadphase.
bool PairNeeded(const PhysicsProxy& a, const PhysicsProxy& b);

// A query hit before it becomes a RaycastHit: fraction along the cast.
struct QueryHit {
    float fraction;
    btVector3 point;
    btVector3 normal;
    tess::Collider* collider;
};

// The Bullet objects of one world, plus reusable query objects.
struct PhysicsWorld::Native {
    Native();
    ~Native();

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    // OverlapSphere and CheckSphere test this object against the world.
    btSphereShape querySphere{0.5f};
    btCollisionObject queryObject;
    // The controller's overlap recovery tests its capsule through this object.
    btCollisionObject probeObject;
    // Hits of the All queries, reused from query to query.
    std::vector<QueryHit> hits;
};

}  // namespace tess
