#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

class btDiscreteDynamicsWorld;
class btVector3;

namespace tess {

class ComponentRegistry;
class ContactTracker;
class GameObject;
class PhysicsProxy;
struct ShapeData;

// Whether a query reports trigger colliders; UseGlobal follows SetQueriesHitTriggers.
enum class QueryTriggers : std::uint8_t { UseGlobal, Ignore, Collide };

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One hit of a ray or sphere cast. The pointers stay valid until the end of the frame.
struct RaycastHit {
    Vector3 point;          // world point on the collider's surface
    Vector3 normal;         // unit surface normal at the point
    float distance = 0.0f;  // along the cast from its origin (for spheres: the centre's travel)
    Collider* collider = nullptr;
    GameObject* object = nullptr;    // the collider's own object
    Rigidbody* rigidbody = nullptr;  // the body the collider moves with, or null
    const std::string& Tag() const;
};

// The physics engine service over Bullet: one fixed step per FixedStep, queries with layer
// masks, contact and trigger callbacks. Components find it with Context().Service<PhysicsWorld>()
// when they are enabled, so add it to the context before creating objects. See docs/physics.md.
class PhysicsWorld final : public EngineService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Pushes moved transforms in, simulates one step of `dt`, writes dynamic poses back and
    // delivers contact and trigger callbacks.
    void FixedStep(float dt) override;

    Vector3 Gravity() const { return gravity_; }
    void SetGravity(const Vector3& gravity);

    // Layer collision matrix: ignored pairs neither collide nor report contacts or triggers.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Mask of the layers that `layer` collides with.
    std::uint32_t LayerCollisionMask(int layer) const;

    bool QueriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // Queries see the world as of the last step; this pushes transform changes made since
    // (static colliders moved, kinematic bodies, bodies placed by code) in right away.
    void SyncTransforms();

    // ---- Queries -------------------------------------------------------------------------
    // A ray does not report a collider it starts inside. maxDistance may be kInfinity.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance = kInfinity, std::uint32_t mask = kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                 std::uint32_t mask = kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    // Raycast that passes through every collider of `ignored` (a wheel's own car), which
    // Bullet then never tests. Null ignores nothing.
    bool RaycastIgnoring(const Rigidbody* ignored, const Vector3& origin, const Vector3& direction,
                         RaycastHit& hit, float maxDistance = kInfinity,
                         std::uint32_t mask = kDefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    // Every collider along the ray, nearest first, one hit per collider. The vector form
    // reuses the caller's storage.
    void RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                    float maxDistance = kInfinity, std::uint32_t mask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                       float maxDistance = kInfinity,
                                       std::uint32_t mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    // Sweeps a sphere of `radius` from `origin`. Colliders the sphere already touches at its
    // start are not reported.
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                    float maxDistance = kInfinity, std::uint32_t mask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    void SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                       std::vector<RaycastHit>& hits, float maxDistance = kInfinity,
                       std::uint32_t mask = kDefaultRaycastLayers,
                       QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius,
                                          const Vector3& direction, float maxDistance = kInfinity,
                                          std::uint32_t mask = kDefaultRaycastLayers,
                                          QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    // Colliders that overlap the sphere, each once.
    void OverlapSphere(const Vector3& position, float radius, std::vector<Collider*>& colliders,
                       std::uint32_t mask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<Collider*> OverlapSphere(const Vector3& position, float radius,
                                         std::uint32_t mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool CheckSphere(const Vector3& position, float radius,
                     std::uint32_t mask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::UseGlobal);

    // The Bullet world underneath, for benchmarks that compare against bare Bullet calls.
    btDiscreteDynamicsWorld& NativeWorld();
    // Number of Bullet objects in the world (bodies and standalone colliders).
    std::size_t ObjectCount() const { return proxies_.size(); }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;
    friend class CapsuleMover;
    struct Native;

    // Registration, called by the components from OnEnable and OnDisable. The Drop forms
    // run from destructors and do not read transforms.
    void AttachCollider(Collider& collider);
    void DetachCollider(Collider& collider);
    void DropCollider(Collider& collider);
    void ReattachCollider(Collider& collider);
    void RebuildCollider(Collider& collider);
    void AttachBody(Rigidbody& body);
    void DetachBody(Rigidbody& body);
    void DropBody(Rigidbody& body);
    void RebuildBody(Rigidbody& body);
    void ReaddBody(PhysicsProxy& proxy);
    void ApplyBodySettings(PhysicsProxy& proxy);
    void ApplyDamping(PhysicsProxy& proxy);
    void SyncBody(PhysicsProxy& proxy);
    void RefreshFilter(PhysicsProxy& proxy);
    void BuildStandalone(PhysicsProxy& proxy);

    Rigidbody* FindOwnerBody(const Collider& collider) const;
    void ForgetBodyHolder(const GameObject& object);
    PhysicsProxy& CreateProxy(int kind);
    void DestroyProxy(PhysicsProxy& proxy);
    void AddStandalone(Collider& collider, Rigidbody* follow);
    ShapeData TakeChild(PhysicsProxy& body, const Collider& collider);
    void RebuildCompound(PhysicsProxy& body);
    void AddToWorld(PhysicsProxy& proxy);
    std::uint32_t MaskForLayers(std::uint32_t layerBits) const;
    // Wakes the bodies whose bounds come near a box, after what may carry them changed.
    void WakeBodiesNear(const btVector3& min, const btVector3& max);

    // Step phases.
    // Told by a collider's transform; queues a static collider for the next push.
    void ColliderMoved(Collider& collider);
    void RefreshMovers();
    void PushTransforms(bool stepping);
    void PushBody(PhysicsProxy& proxy, bool stepping, std::vector<Collider*>& moved);
    void PushCollider(PhysicsProxy& proxy, std::vector<Collider*>& moved);
    void PushController(PhysicsProxy& proxy);
    void PullBodies();
    void FollowBody(PhysicsProxy& body);

    bool ResolveTriggers(QueryTriggers triggers) const {
        return triggers == QueryTriggers::UseGlobal ? queriesHitTriggers_
                                                    : triggers == QueryTriggers::Collide;
    }
    float ClipRayLength(const Vector3& origin, float maxDistance) const;
    float SweepLength(const Vector3& origin, float maxDistance, float radius) const;
    void FillHit(RaycastHit& hit, Collider& collider, const Vector3& point, const Vector3& normal,
                 float distance) const;

    std::unique_ptr<Native> native_;
    std::vector<std::unique_ptr<PhysicsProxy>> proxies_;
    std::unique_ptr<ContactTracker> contacts_;
    std::array<std::uint32_t, layer::Count> layerMasks_{};
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers_ = true;
    float stepDt_ = 0.02f;
    std::vector<Collider*> scratchColliders_;
    // Everything pushed every step: bodies, controllers and colliders that follow a body.
    // Static colliders stay off it and wait in movedStatics_ when they moved.
    std::vector<PhysicsProxy*> movers_;
    bool moversStale_ = true;
    std::vector<PhysicsProxy*> movedStatics_;
    // Objects with a body in this world, and how many: FindOwnerBody looks only at these.
    std::unordered_map<const GameObject*, int> bodyHolders_;
};

// Registers every physics component kind under its class name so content can create them.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace tess
