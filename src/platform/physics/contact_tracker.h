#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

class btDispatcher;
class btPersistentManifold;

namespace tess {

class PhysicsProxy;

// Turns Bullet's contact manifolds after each step into begin/stay/exit callbacks. Pairs are
// tracked per pair of colliders across steps; a collider that leaves the world drops its
// pairs without an exit. Callbacks go to the live behaviours of the collider's body object
// and, if different, of the collider's own object, on both sides.
class ContactTracker {
public:
    // Reads the manifolds of the step that just ran and queues the callbacks.
    void Collect(btDispatcher& dispatcher);
    // Runs the queued callbacks. They may enable, disable or destroy anything.
    void Deliver();
    void Forget(const Collider& collider);
    void Clear();

private:
    enum class Phase : std::uint8_t { Enter, Stay, Exit };

    struct Key {
        const Collider* a;
        const Collider* b;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<const void*>()(key.a) * 31u ^ std::hash<const void*>()(key.b);
        }
    };
    // One collider of a pair with its body, as last seen.
    struct Party {
        Ref<Collider> collider;
        Ref<GameObject> bodyObject;
        Ref<Rigidbody> body;
    };
    struct Tracked {
        Party a;
        Party b;
        bool trigger = false;
        std::uint64_t seen = 0;
        std::size_t event = 0;  // index of this step's event
    };
    struct Event {
        Phase phase = Phase::Stay;
        bool trigger = false;
        Party a;
        Party b;
        Collision toA;  // what a receives: b's side
        Collision toB;
    };

    Event& NextEvent();
    void AddManifold(const btPersistentManifold& manifold);
    void AddContacts(Event& event, const btPersistentManifold& manifold, bool aIsBody0);
    void DeliverTo(const Event& event, const Party& self, const Party& other,
                   const Collision& collision);

    std::unordered_map<Key, Tracked, KeyHash> pairs_;
    // Events of the step; slots are reused so their contact lists keep their storage.
    std::vector<Event> events_;
    std::size_t eventCount_ = 0;
    std::uint64_t stamp_ = 0;
};

}  // namespace tess
