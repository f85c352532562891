#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_object.h"
#include "platform/net/net_types.h"

namespace tess {

class GameObject;
class NetworkSession;
class NetworkView;

// The game objects behind the room's networked objects, by object id, and their views by
// view id. Entries hold weak handles: an object destroyed by game code reads as gone.
class NetworkObjectTable {
public:
    // Binds `views` in order to the object's view ids; views beyond the ids stay without an
    // id but follow the object's owner.
    void Add(GameObject& object, const std::vector<NetworkView*>& views,
             const InstantiateInfo& info, NetworkSession& session);

    struct Removed {
        GameObject* object = nullptr;  // null when it is gone already
        std::vector<NetworkView*> views;
        bool sceneView = false;
    };
    Removed Remove(std::int32_t objectId);

    bool Contains(std::int32_t objectId) const { return objects_.count(objectId) != 0; }
    bool IsSceneView(std::int32_t objectId) const;
    NetworkView* FindView(std::int32_t viewId) const;
    // The object's first view (null for an object made without one).
    NetworkView* FirstView(std::int32_t objectId) const;
    // 0 when the object is not networked.
    std::int32_t ObjectIdOf(const GameObject& object) const;
    // Every view of the object takes the new owner.
    void SetOwner(std::int32_t objectId, std::int32_t owner);
    void Forget(const NetworkView& view);
    std::vector<std::int32_t> SceneViewObjects() const;

private:
    struct Entry {
        Ref<GameObject> object;
        std::vector<Ref<NetworkView>> views;
        bool sceneView = false;
    };
    std::unordered_map<std::int32_t, Entry> objects_;
    std::unordered_map<std::int32_t, Ref<NetworkView>> views_;
};

// The object's network views, the root's first, in the order they sit in the tree.
std::vector<NetworkView*> NetworkViewsOf(GameObject& object);

}  // namespace tess
