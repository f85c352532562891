/*
 * Turns Bullet's contact manifolds into enter, stay and exit events for pairs of colliders.
 * Collect runs first: it stamps each pair found touching, queues an event for it, and then queues
 * an exit for tracked pairs that did not get the current stamp. Deliver then calls the behaviours
 * on both sides from that queue. The pair map lasts from one Collect to the next, while the queue
 * is refilled each time.
 */
#include "platform/physics/contact_tracker.h"

#include "platform/core/game_object.h"
#include "platform/physics/physics_proxy.h"

namespace tess {

namespace {

// Null for a proxy without a body, which leaves the collider's own object as the only receiver on
// that side.
GameObject* BodyObject(const PhysicsProxy& proxy) {
    return proxy.Body() ? &proxy.Body()->Object() : nullptr;
}

// Event slots are reused, so every field is overwritten here, or data from an earlier step would
// show through. Exit events get nothing more than this, hence their empty contacts and zero
// impulse.
void ResetCollision(Collision& collision, Collider& self, Collider& other, Rigidbody* otherBody) {
    collision.collider = &other;
    collision.object = &other.Object();
    collision.rigidbody = otherBody;
    collision.thisCollider = &self;
    collision.relativeVelocity = {};
    collision.impulse = {};
    collision.contacts.clear();
}

}  // namespace

// Slots past eventCount_ are leftovers from earlier steps and are handed out again before the list
// grows. The caller must fill in the slot, as it still holds its old contents.
ContactTracker::Event& ContactTracker::NextEvent() {
    if (eventCount_ == events_.size()) events_.emplace_back();
    return events_[eventCount_++];
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
    ++stamp_;
    eventCount_ = 0;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) AddManifold(*dispatcher.getManifoldByIndexInternal(i));
    // Pairs without the current stamp have separated. This has to run after all manifolds are in,
    // since any of them could still refresh a pair.
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.seen == stamp_) {
            ++it;
            continue;
        }
        Event& event = NextEvent();
        event.phase = Phase::Exit;
        // Phase, parties and trigger flag come from the last step in which the pair touched, as
        // there is no manifold left to read them from.
        event.trigger = it->second.trigger;
        event.a = it->second.a;
        event.b = it->second.b;
        Collider* a = event.a.collider.Get();
        Collider* b = event.b.collider.Get();
        // When either collider is gone the two collisions stay stale, which is harmless because
        // DeliverTo stops before using them.
        if (a && b) {
            ResetCollision(event.toA, *a, *b, event.b.body.Get());
            ResetCollision(event.toB, *b, *a, event.a.body.Get());
        }
        it = pairs_.erase(it);
    }
}

void ContactTracker::AddManifold(const btPersistentManifold& manifold) {
    const int count = manifold.getNumContacts();
    if (count == 0) return;
    const PhysicsProxy* p0 = ProxyOf(manifold.getBody0());
    const PhysicsProxy* p1 = ProxyOf(manifold.getBody1());
    if (!p0 || !p1) return;
    const bool trigger = p0->IsTrigger() || p1->IsTrigger();
    // Triggers report real overlap; bodies report contact within the contact offset.
    int first = -1;
    // The first point that is close enough decides that the pair touches and also which two
    // colliders it belongs to. A gap of exactly 0 counts for a trigger, any positive gap does not.
    for (int k = 0; k < count && first < 0; ++k) {
        const float distance = manifold.getContactPoint(k).getDistance();
        if (trigger ? distance <= 0.0f : distance < kContactOffset) first = k;
    }
    if (first < 0) return;
    const btManifoldPoint& point = manifold.getContactPoint(first);
    Collider* c0 = p0->ColliderAt(point.m_index0);
    Collider* c1 = p1->ColliderAt(point.m_index1);
    if (!c0 || !c1 || c0 == c1) return;

    // Bullet may list the two bodies in either order. Sorting by address gives a pair the same key
    // in every step; otherwise a swap would look like an exit and a new enter. aIsBody0 remembers
    // the swap for the normals.
    const bool aIsBody0 = std::less<const Collider*>()(c0, c1);
    Collider& a = aIsBody0 ? *c0 : *c1;
    Collider& b = aIsBody0 ? *c1 : *c0;
    const PhysicsProxy& pa = aIsBody0 ? *p0 : *p1;
    const PhysicsProxy& pb = aIsBody0 ? *p1 : *p0;

    auto [it, inserted] = pairs_.try_emplace(Key{&a, &b});
    Tracked& pair = it->second;
    // The stamp also proves that pair.event is an index into this step's queue; with an older
    // stamp it would point at some other pair's event. Triggers carry no contacts, so they have
    // nothing to add.
    if (!inserted && pair.seen == stamp_) {
        // A second manifold between the same two colliders in this step.
        if (!trigger) AddContacts(events_[pair.event], manifold, aIsBody0);
        return;
    }
    pair.seen = stamp_;
    pair.trigger = trigger;
    pair.a = {&a, BodyObject(pa), pa.Body()};
    pair.b = {&b, BodyObject(pb), pb.Body()};

    Event& event = NextEvent();
    pair.event = eventCount_ - 1;
    event.phase = inserted ? Phase::Enter : Phase::Stay;
    event.trigger = trigger;
    event.a = pair.a;
    event.b = pair.b;
    ResetCollision(event.toA, a, b, pb.Body());
    ResetCollision(event.toB, b, a, pa.Body());
    if (trigger) return;
    AddContacts(event, manifold, aIsBody0);
    if (event.toA.contacts.empty()) return;
    const Vector3 at = event.toA.contacts.front().point;
    // Each side sees the other's velocity minus its own. If a moves at 3 along x and b rests, a
    // gets -3 and b gets 3.
    const Vector3 relative = pb.VelocityAt(at) - pa.VelocityAt(at);
    event.toA.relativeVelocity = relative;
    event.toB.relativeVelocity = -relative;
}

void ContactTracker::AddContacts(Event& event, const btPersistentManifold& manifold,
                                 bool aIsBody0) {
    Collider* a = event.toA.thisCollider;
    Collider* b = event.toB.thisCollider;
    for (int k = 0; k < manifold.getNumContacts(); ++k) {
        const btManifoldPoint& point = manifold.getContactPoint(k);
        const float distance = point.getDistance();
        // A manifold can hold points that are still too far apart; these are left out even when
        // another point made the pair count as touching.
        if (distance >= kContactOffset) continue;
        // Bullet's normal points from body 1 toward body 0.
        const Vector3 towardBody0 = FromBt(point.m_normalWorldOnB);
        const Vector3 normalA = aIsBody0 ? towardBody0 : -towardBody0;
        const Vector3 middle =
            (FromBt(point.getPositionWorldOnA()) + FromBt(point.getPositionWorldOnB())) * 0.5f;
        event.toA.contacts.push_back({middle, normalA, distance, a, b});
        event.toB.contacts.push_back({middle, -normalA, distance, b, a});
        // The impulse acts on a along its normal and on b the opposite way, summed over all points
        // and manifolds of the pair. With a resting on b, normal (0, 1, 0) and impulses 2 and 3, a
        // ends with (0, 5, 0) and b with (0, -5, 0).
        const Vector3 impulseA = normalA * point.getAppliedImpulse();
        event.toA.impulse += impulseA;
        event.toB.impulse -= impulseA;
    }
}

void ContactTracker::Deliver() {
    for (std::size_t i = 0; i < eventCount_; ++i) {
        const Event& event = events_[i];
        DeliverTo(event, event.a, event.b, event.toA);
        DeliverTo(event, event.b, event.a, event.toB);
    }
}

void ContactTracker::DeliverTo(const Event& event, const Party& self, const Party& other,
                               const Collision& collision) {
    // Both the body's object and the collider's own object are told. When they are the same object
    // the second entry is cleared, so that its behaviours are not called twice.
    GameObject* targets[2] = {self.bodyObject.Get(), nullptr};
    if (Collider* own = self.collider.Get()) targets[1] = &own->Object();
    if (targets[0] == targets[1]) targets[1] = nullptr;
    for (GameObject* target : targets) {
        if (!target) continue;
        const auto& components = target->Components();
        const Component* transform = &target->GetTransform();
        // Index loop: a callback may add components to the object.
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (components[i].get() == transform) continue;
            auto* behaviour = components[i]->AsBehaviour();
            if (!behaviour || !behaviour->IsActiveAndEnabled()) continue;
            // Looked up again for each behaviour, because an earlier callback may have destroyed
            // either collider. After that nobody else is told, since the arguments would refer to
            // a dead object.
            Collider* them = other.collider.Get();
            if (!them || !self.collider) return;
            if (event.trigger) {
                switch (event.phase) {
                    case Phase::Enter:
                        behaviour->OnTriggerEnter(*them);
                        break;
                    case Phase::Stay:
                        behaviour->OnTriggerStay(*them);
                        break;
                    case Phase::Exit:
                        behaviour->OnTriggerExit(*them);
                        break;
                }
            } else {
                switch (event.phase) {
                    case Phase::Enter:
                        behaviour->OnCollisionEnter(collision);
                        break;
                    case Phase::Stay:
                        behaviour->OnCollisionStay(collision);
                        break;
                    case Phase::Exit:
                        behaviour->OnCollisionExit(collision);
                        break;
                }
            }
        }
    }
}

// Drops the collider's pairs without queuing an exit for them. If the collider touches the same
// partner again later, that counts as a new enter.
void ContactTracker::Forget(const Collider& collider) {
    std::erase_if(pairs_, [&](const auto& entry) {
        return entry.first.a == &collider || entry.first.b == &collider;
    });
}

// Forgets all pairs without exits and empties the queue. The event slots themselves stay for
// reuse.
void ContactTracker::Clear() {
    pairs_.clear();
    eventCount_ = 0;
}

}  // namespace tess
