// Ray casts, sphere casts and overlap tests of PhysicsWorld.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/physics_proxy.h"

namespace tess {

namespace {

using Kind = PhysicsProxy::Kind;

// Rays longer than this are cut to the world's bounds first, so that Bullet's hit fraction
// keeps its precision.
constexpr float kLongRay = 1000.0f;

// Bullet's default ray test against convex shapes stops its iteration at a tolerance that
// grows with the shape: on the city's kilometre-wide road slab half its hits came up to
// 0.37 m above the face, which kept every parked car bouncing. The GJK convex cast hits the
// face exactly; on a shape that large it still misses about one ray in ten.
constexpr unsigned kRayFlags = btTriangleRaycastCallback::kF_FilterBackfaces |
                               btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

// Broadphase test: standalone colliders are decided here; compound bodies per child later.
// Everything of the `ignored` body (its compound and the colliders that follow it) is left
// out before the narrowphase.
bool AcceptObject(const btBroadphaseProxy* proxy, std::uint32_t mask, bool triggers,
                  const Rigidbody* ignored = nullptr) {
    // The user pointer leads from Bullet's object back to its proxy. An object without one stands
    // for no collider that could be reported, so it is left out.
    const PhysicsProxy* p = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!p) return false;
    // The null test has to come first. A static collider's Body() is null as well, so comparing
    // the pointers alone would drop all static colliders whenever nothing is ignored.
    if (ignored && p->Body() == ignored) return false;
    // The children of a body can lie on different layers, so the body passes whole here and
    // AcceptedCollider or OverlapResults tests the layer of the child that was hit.
    if (p->GetKind() == Kind::Body) return true;
    // From here on the proxy is no body, and its collider is read without a null test, so such a
    // proxy must have one set while it is in the world.
    if (!MaskHasLayer(mask, p->collider->Object().Layer())) return false;
    return triggers || !p->collider->IsTrigger();
}

// Second half of the filter, run once per reported hit: it finds the collider that was struck and
// returns null when the hit must be dropped. The trigger setting and the layers of standalone
// colliders were already checked by AcceptObject, so only the layers of body children remain.
Collider* AcceptedCollider(const btCollisionObject* object,
                           const btCollisionWorld::LocalShapeInfo* info, std::uint32_t mask) {
    const PhysicsProxy* p = ProxyOf(object);
    if (!p) return nullptr;
    Collider* collider = p->ColliderAt(ChildIndex(info));
    if (!collider) return nullptr;
    if (p->GetKind() == Kind::Body && !MaskHasLayer(mask, collider->Object().Layer()))
        return nullptr;
    return collider;
}

// Bullet reports some normals in the object's local space and passes a flag telling which. A local
// one needs the object's rotation only, not its position, as it is a direction.
btVector3 WorldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorldSpace) {
    return (inWorldSpace ? normal : object->getWorldTransform().getBasis() * normal).normalized();
}

// Keeps the nearest hit per collider (meshes report one per triangle).
btScalar KeepNearest(std::vector<QueryHit>& hits, const QueryHit& hit) {
    // The list holds at most one entry per collider, so the search can stop at the first match.
    // With 0.6 stored, a hit at 0.4 replaces the whole entry and returns 0.4; a hit at 0.8 changes
    // nothing and returns 0.6.
    for (QueryHit& existing : hits) {
        if (existing.collider != hit.collider) continue;
        if (hit.fraction < existing.fraction) existing = hit;
        return existing.fraction;
    }
    hits.push_back(hit);
    return hit.fraction;
}

// Nearest hit of a ray. Bullet asks needsCollision for each broadphase candidate, then calls
// addSingleResult for the hits. m_closestHitFraction starts at 1, the end of the ray, and falls
// with each accepted hit, which lets Bullet skip whatever lies farther.
class ClosestRay final : public btCollisionWorld::RayResultCallback {
public:
    ClosestRay(std::uint32_t mask, bool triggers, const Rigidbody* ignored = nullptr)
        : mask_(mask), triggers_(triggers), ignored_(ignored) {
        m_flags = kRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return AcceptObject(proxy, mask_, triggers_, ignored_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        Collider* collider =
            AcceptedCollider(result.m_collisionObject, result.m_localShapeInfo, mask_);
        // A rejected hit returns the current fraction unchanged. Returning its own fraction would
        // shorten the ray at a collider on a masked-out layer and hide accepted ones behind it. On
        // a tie the earlier hit stays.
        if (!collider || result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        collider_ = collider;
        normal_ =
            WorldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace);
        return m_closestHitFraction;
    }
    // Null means that nothing was hit; normal_ holds a value only once this is set.
    Collider* collider_ = nullptr;
    btVector3 normal_;

private:
    std::uint32_t mask_;
    bool triggers_;
    const Rigidbody* ignored_;
};

// Gathers one hit per collider along the whole ray. Unlike in ClosestRay, m_closestHitFraction is
// never lowered: it stays at 1, so objects behind the first hit are still tested.
class AllRays final : public btCollisionWorld::RayResultCallback {
public:
    AllRays(std::uint32_t mask, bool triggers, const btVector3& from, const btVector3& to,
            std::vector<QueryHit>& hits)
        : mask_(mask), triggers_(triggers), from_(from), to_(to), hits_(hits) {
        m_flags = kRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return AcceptObject(proxy, mask_, triggers_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        Collider* collider =
            AcceptedCollider(result.m_collisionObject, result.m_localShapeInfo, mask_);
        if (!collider) return m_closestHitFraction;
        m_collisionObject = result.m_collisionObject;
        // The hit fraction runs from 0 at from_ to 1 at to_, so both must be the very end points
        // handed to rayTest.
        const btVector3 point = from_.lerp(to_, result.m_hitFraction);
        // The return value shortens the ray for the rest of this object's triangles only.
        return KeepNearest(hits_, {result.m_hitFraction, point,
                                   WorldNormal(result.m_collisionObject, result.m_hitNormalLocal,
                                               normalInWorldSpace),
                                   collider});
    }

private:
    std::uint32_t mask_;
    bool triggers_;
    btVector3 from_;
    btVector3 to_;
    std::vector<QueryHit>& hits_;
};

// Sphere sweeps. A hit at fraction 0 means the sphere started touching the collider.
class SweepResults final : public btCollisionWorld::ConvexResultCallback {
public:
    // The list selects the mode: with null only the nearest hit is kept, in closest_; otherwise
    // each collider's nearest hit goes to the list and closest_ keeps its initial value.
    SweepResults(std::uint32_t mask, bool triggers, std::vector<QueryHit>* all)
        : mask_(mask), triggers_(triggers), all_(all) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return AcceptObject(proxy, mask_, triggers_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        // Dropping a hit at the start lets the sweep go on to what lies beyond, such as the wall
        // ahead of a sphere resting on the ground. The negated comparison also drops a NaN
        // fraction.
        if (!(result.m_hitFraction > 0.0f)) return m_closestHitFraction;
        Collider* collider =
            AcceptedCollider(result.m_hitCollisionObject, result.m_localShapeInfo, mask_);
        if (!collider) return m_closestHitFraction;
        // Despite its name, m_hitPointLocal is in world space for convex sweeps, so it is taken as
        // it is, while the normal may still need turning.
        const QueryHit hit{
            result.m_hitFraction, result.m_hitPointLocal,
            WorldNormal(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace),
            collider};
        // m_closestHitFraction is left alone in this mode, so a near collider does not end the
        // sweep for those behind it.
        if (all_) return KeepNearest(*all_, hit);
        if (hit.fraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = hit.fraction;
        closest_ = hit;
        return m_closestHitFraction;
    }
    // The null collider marks a miss; SphereCast tests it before reading the other members.
    QueryHit closest_{1.0f, {}, {}, nullptr};

private:
    std::uint32_t mask_;
    bool triggers_;
    std::vector<QueryHit>* all_;
};

// Collects the colliders that touch the query object. Bullet calls addSingleResult once per
// contact point, so one collider can arrive several times. Bullet makes no use of the returned
// value here, hence the plain zeros.
class OverlapResults final : public btCollisionWorld::ContactResultCallback {
public:
    OverlapResults(const btCollisionObject& query, std::uint32_t mask, bool triggers,
                   std::vector<Collider*>* out)
        : query_(query), mask_(mask), triggers_(triggers), out_(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return AcceptObject(proxy, mask_, triggers_);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                             int index0, const btCollisionObjectWrapper* wrap1, int,
                             int index1) override {
        // The distance is negative when the shapes penetrate and positive across a gap. A point at
        // 0.004 is only near and is skipped; one at -0.02, or at exactly 0, counts as overlap.
        if (point.getDistance() > 0.0f) return 0;
        // Bullet may put the query object on either side of the pair, so the other object and its
        // child index have to be taken from the same, opposite side.
        const bool queryIs0 = wrap0->getCollisionObject() == &query_;
        const btCollisionObject* other =
            queryIs0 ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        const PhysicsProxy* p = ProxyOf(other);
        if (!p) return 0;
        Collider* collider = p->ColliderAt(queryIs0 ? index1 : index0);
        if (!collider) return 0;
        if (p->GetKind() == Kind::Body && !MaskHasLayer(mask_, collider->Object().Layer()))
            return 0;
        found_ = true;
        // The search keeps each collider once in the list, in the order of first contact. Without
        // a list only found_ is recorded.
        if (out_ && std::find(out_->begin(), out_->end(), collider) == out_->end())
            out_->push_back(collider);
        return 0;
    }
    bool found_ = false;

private:
    const btCollisionObject& query_;
    std::uint32_t mask_;
    bool triggers_;
    std::vector<Collider*>* out_;
};

// The direction need not have unit length, but it must be longer than 1e-6 so that it can be
// normalised. An infinite maxDistance passes, since ClipRayLength cuts it to the bounds; a NaN one
// fails the comparison.
bool ValidCast(const Vector3& origin, const Vector3& direction, float maxDistance) {
    return origin.IsFinite() && direction.IsFinite() && direction.SqrMagnitude() > 1e-12f &&
           maxDistance > 0.0f;
}

}  // namespace

// Returns the length to cast, which is also the length that hit fractions refer to. From the
// origin, with bounds from (-200, -50, -600) to (100, 300, 500), the farthest extents are 200, 300
// and 600. Their diagonal is 700, so a ray of 5000 is cut to 701, while one of 1000 or less is
// returned unchanged.
float PhysicsWorld::ClipRayLength(const Vector3& origin, float maxDistance) const {
    if (maxDistance <= kLongRay) return maxDistance;
    // No hit can lie farther than the farthest corner of the bounds of everything.
    btVector3 lo, hi;
    native_->broadphase.getBroadphaseAabb(lo, hi);
    const btVector3 o = ToBt(origin);
    btVector3 far;
    // The larger distance per axis picks the farthest corner, whether the origin lies inside or
    // outside the bounds.
    for (int k = 0; k < 3; ++k) far[k] = std::max(std::abs(o[k] - lo[k]), std::abs(o[k] - hi[k]));
    return std::min(maxDistance, far.length() + 1.0f);
}

// With a cut to 701 and a radius of 2 the sweep is 703 long; a sweep of 50 is not cut and stays
// 50.
float PhysicsWorld::SweepLength(const Vector3& origin, float maxDistance, float radius) const {
    const float length = ClipRayLength(origin, maxDistance);
    // A cut sweep still has to reach past the bounds by the sphere's radius.
    return length < maxDistance ? length + radius : length;
}

void PhysicsWorld::FillHit(RaycastHit& hit, Collider& collider, const Vector3& point,
                           const Vector3& normal, float distance) const {
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = &collider;
    hit.object = &collider.Object();
    hit.rigidbody = collider.AttachedRigidbody();
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, std::uint32_t mask, QueryTriggers triggers) const {
    // A null body ignores nothing.
    return RaycastIgnoring(nullptr, origin, direction, hit, maxDistance, mask, triggers);
}

bool PhysicsWorld::RaycastIgnoring(const Rigidbody* ignored, const Vector3& origin,
                                   const Vector3& direction, RaycastHit& hit, float maxDistance,
                                   std::uint32_t mask, QueryTriggers triggers) const {
    // On this and on a miss the caller's hit is left untouched, so it may be read only after a
    // true result.
    if (!ValidCast(origin, direction, maxDistance)) return false;
    const Vector3 dir = direction.Normalized();
    const float length = ClipRayLength(origin, maxDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    ClosestRay callback(mask, ResolveTriggers(triggers), ignored);
    native_->world->rayTest(from, to, callback);
    if (!callback.collider_) return false;
    // The fraction refers to the length actually cast. Multiplying by maxDistance would be wrong
    // for a cut ray: 0.5 of a ray cut to 701 is 350.5, whatever the caller asked for.
    const float distance = callback.m_closestHitFraction * length;
    FillHit(hit, *callback.collider_, origin + dir * distance, FromBt(callback.normal_), distance);
    return true;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           std::uint32_t mask, QueryTriggers triggers) const {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                              std::vector<RaycastHit>& hits, float maxDistance, std::uint32_t mask,
                              QueryTriggers triggers) const {
    // Cleared before the arguments are checked, so an invalid cast gives an empty list and not the
    // hits of an earlier call.
    hits.clear();
    if (!ValidCast(origin, direction, maxDistance)) return;
    const Vector3 dir = direction.Normalized();
    const float length = ClipRayLength(origin, maxDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    // This buffer belongs to the world and is shared with SphereCastAll. It saves an allocation
    // per query, but two such queries on one world must not run at the same time.
    std::vector<QueryHit>& raw = native_->hits;
    raw.clear();
    AllRays callback(mask, ResolveTriggers(triggers), from, to, raw);
    native_->world->rayTest(from, to, callback);
    // Bullet visits objects in the order of its broadphase tree, not by distance, so the
    // nearest-first order comes from this sort. Hits at equal fractions have no fixed order.
    std::sort(raw.begin(), raw.end(),
              [](const QueryHit& a, const QueryHit& b) { return a.fraction < b.fraction; });
    hits.resize(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const float distance = raw[i].fraction * length;
        FillHit(hits[i], *raw[i].collider, origin + dir * distance, FromBt(raw[i].normal),
                distance);
    }
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, std::uint32_t mask,
                                                 QueryTriggers triggers) const {
    std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, hits, maxDistance, mask, triggers);
    return hits;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              RaycastHit& hit, float maxDistance, std::uint32_t mask,
                              QueryTriggers triggers) const {
    // Written as a negation so that a NaN radius is refused along with zero and negative ones;
    // infinity needs the separate test.
    if (!ValidCast(origin, direction, maxDistance) || !(radius > 0.0f) || !std::isfinite(radius))
        return false;
    const Vector3 dir = direction.Normalized();
    const float length = SweepLength(origin, maxDistance, radius);
    const btSphereShape sphere(radius);
    const btTransform from = ToBt(origin, Quaternion::Identity());
    const btTransform to = ToBt(origin + dir * length, Quaternion::Identity());
    SweepResults callback(mask, ResolveTriggers(triggers), nullptr);
    native_->world->convexSweepTest(&sphere, from, to, callback);
    // Also the result when the sphere merely started out touching something, because SweepResults
    // drops hits at fraction 0.
    if (!callback.closest_.collider) return false;
    // This is how far the sphere's centre travels, while the hit point lies on the surface it
    // meets. A sphere of radius 0.5 dropped from a height of 10 onto ground at 0 gives a distance
    // of about 9.5 and a point at height 0.
    const float distance = callback.closest_.fraction * length;
    FillHit(hit, *callback.closest_.collider, FromBt(callback.closest_.point),
            FromBt(callback.closest_.normal), distance);
    return true;
}

void PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                 std::vector<RaycastHit>& hits, float maxDistance,
                                 std::uint32_t mask, QueryTriggers triggers) const {
    hits.clear();
    if (!ValidCast(origin, direction, maxDistance) || !(radius > 0.0f) || !std::isfinite(radius))
        return;
    const Vector3 dir = direction.Normalized();
    const float length = SweepLength(origin, maxDistance, radius);
    const btSphereShape sphere(radius);
    const btTransform from = ToBt(origin, Quaternion::Identity());
    const btTransform to = ToBt(origin + dir * length, Quaternion::Identity());
    std::vector<QueryHit>& raw = native_->hits;
    // The buffer still holds the hits of the previous query, and KeepNearest would merge the new
    // ones into them.
    raw.clear();
    SweepResults callback(mask, ResolveTriggers(triggers), &raw);
    native_->world->convexSweepTest(&sphere, from, to, callback);
    std::sort(raw.begin(), raw.end(),
              [](const QueryHit& a, const QueryHit& b) { return a.fraction < b.fraction; });
    hits.reserve(raw.size());
    for (const QueryHit& r : raw) {
        const float distance = r.fraction * length;
        hits.emplace_back();
        // The contact point is taken from the sweep and not rebuilt from the distance as in
        // RaycastAll, since it does not lie on the path of the centre.
        FillHit(hits.back(), *r.collider, FromBt(r.point), FromBt(r.normal), distance);
    }
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius,
                                                    const Vector3& direction, float maxDistance,
                                                    std::uint32_t mask,
                                                    QueryTriggers triggers) const {
    std::vector<RaycastHit> hits;
    SphereCastAll(origin, radius, direction, hits, maxDistance, mask, triggers);
    return hits;
}

void PhysicsWorld::OverlapSphere(const Vector3& position, float radius,
                                 std::vector<Collider*>& colliders, std::uint32_t mask,
                                 QueryTriggers triggers) {
    // Emptied first, so invalid arguments yield no colliders.
    colliders.clear();
    if (!position.IsFinite() || !(radius > 0.0f) || !std::isfinite(radius)) return;
    // The world's one query sphere is resized and moved in place, which is why this method is not
    // const. Both steps must come before contactTest, which takes its search box from the object's
    // shape and transform.
    native_->querySphere.setUnscaledRadius(radius);
    native_->queryObject.setWorldTransform(ToBt(position, Quaternion::Identity()));
    OverlapResults callback(native_->queryObject, mask, ResolveTriggers(triggers), &colliders);
    native_->world->contactTest(&native_->queryObject, callback);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius,
                                                   std::uint32_t mask, QueryTriggers triggers) {
    std::vector<Collider*> colliders;
    OverlapSphere(position, radius, colliders, mask, triggers);
    return colliders;
}

bool PhysicsWorld::CheckSphere(const Vector3& position, float radius, std::uint32_t mask,
                               QueryTriggers triggers) {
    if (!position.IsFinite() || !(radius > 0.0f) || !std::isfinite(radius)) return false;
    native_->querySphere.setUnscaledRadius(radius);
    native_->queryObject.setWorldTransform(ToBt(position, Quaternion::Identity()));
    // With no list the callback only sets found_. The test does not stop at the first contact, so
    // this saves the collecting, not the search.
    OverlapResults callback(native_->queryObject, mask, ResolveTriggers(triggers), nullptr);
    native_->world->contactTest(&native_->queryObject, callback);
    return callback.found_;
}

}  // namespace tess
