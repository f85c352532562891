/*
 * Keeps two maps in step: objects by their first view id, and single views by their own id. Add()
 * fills both and Remove() clears both, while Forget() drops one view id and leaves the object's
 * entry in place. Lookups go through weak handles, so a view that has been destroyed reads as null
 * even while its entry remains.
 */
#include "platform/network/network_object_table.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/network/network_view.h"

namespace tess {

std::vector<NetworkView*> NetworkViewsOf(GameObject& object) {
    std::vector<NetworkView*> views;
    object.GetComponentsInChildren(views, true);
    return views;
}

void NetworkObjectTable::Add(GameObject& object, const std::vector<NetworkView*>& views,
                             const InstantiateInfo& info, NetworkSession& session) {
    // The first id is the key of the entry, so an object without ids cannot be stored.
    if (info.view_ids.empty()) return;
    Entry entry{Ref<GameObject>(object), {}, info.scene_view};
    for (std::size_t i = 0; i < views.size(); ++i) {
        views[i]->Bind(session, info, i);
        entry.views.emplace_back(views[i]);
        // With three views and the ids {7, 8}, FindView() reaches the first two under 7 and 8. The
        // third is only in the entry, where SetOwner() still finds it.
        if (i < info.view_ids.size()) views_[info.view_ids[i]] = views[i];
    }
    // An entry already stored under this id is replaced.
    objects_[info.view_ids.front()] = std::move(entry);
}

NetworkObjectTable::Removed NetworkObjectTable::Remove(std::int32_t objectId) {
    Removed removed;
    const auto it = objects_.find(objectId);
    if (it == objects_.end()) return removed;
    removed.object = it->second.object.Get();
    removed.sceneView = it->second.sceneView;
    for (const Ref<NetworkView>& ref : it->second.views) {
        NetworkView* view = ref.Get();
        if (!view) continue;
        removed.views.push_back(view);
        const auto v = views_.find(view->ViewId());
        // The id may have passed to another live view by now; that one keeps its place.
        if (v != views_.end() && v->second.Get() == view) views_.erase(v);
    }
    objects_.erase(it);
    // Views destroyed earlier left their ids behind.
    std::erase_if(views_, [](const auto& pair) { return !pair.second; });
    return removed;
}

bool NetworkObjectTable::IsSceneView(std::int32_t objectId) const {
    const auto it = objects_.find(objectId);
    return it != objects_.end() && it->second.sceneView;
}

NetworkView* NetworkObjectTable::FindView(std::int32_t viewId) const {
    const auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second.Get();
}

NetworkView* NetworkObjectTable::FirstView(std::int32_t objectId) const {
    const auto it = objects_.find(objectId);
    // Null also when the first view has been destroyed, even if later views of the object are
    // alive.
    if (it == objects_.end() || it->second.views.empty()) return nullptr;
    return it->second.views.front().Get();
}

std::int32_t NetworkObjectTable::ObjectIdOf(const GameObject& object) const {
    // A scan over all objects, as there is no map from object to id.
    for (const auto& [id, entry] : objects_) {
        if (entry.object.Get() == &object) return id;
    }
    return 0;
}

void NetworkObjectTable::SetOwner(std::int32_t objectId, std::int32_t owner) {
    const auto it = objects_.find(objectId);
    if (it == objects_.end()) return;
    for (const Ref<NetworkView>& ref : it->second.views) {
        if (NetworkView* view = ref.Get()) view->SetOwnerActor(owner);
    }
}

void NetworkObjectTable::Forget(const NetworkView& view) {
    const auto it = views_.find(view.ViewId());
    // Erases a handle to this view or a dead one, but not another live view that has taken the id.
    if (it != views_.end() && (it->second.Get() == &view || !it->second)) views_.erase(it);
}

std::vector<std::int32_t> NetworkObjectTable::SceneViewObjects() const {
    std::vector<std::int32_t> ids;
    for (const auto& [id, entry] : objects_) {
        if (entry.sceneView) ids.push_back(id);
    }
    return ids;
}

}  // namespace tess
