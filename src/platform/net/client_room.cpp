/*
 * Keeps the client's copy of a room consistent: members sorted by actor number, objects keyed by
 * their first view id, and an index from each view id to that key. Ownership is derived, because
 * an owner field of 0 resolves to the current master, so a change of owner or master has to go
 * through the methods that rewrite info.owner. Enter must run before ids can be allocated, and new
 * ids count as taken only once AddObject has indexed them.
 */
#include "platform/net/client_room.h"

#include <algorithm>
#include <unordered_set>

namespace tess::net {

// The multiple of kViewIdBlock itself belongs to nobody: actor 1 gets kViewIdBlock + 1 up to 2 *
// kViewIdBlock - 1, and actor 2 starts two ids later.
ViewIdRange ActorViewIds(std::int32_t actor) {
    // No block for a number outside the range: it holds no ids, and nothing overflows.
    if (!IsValidActorNumber(actor)) return {1, 0};
    return {actor * kViewIdBlock + 1, actor * kViewIdBlock + kViewIdBlock - 1};
}
// Room objects and scene views share the block below actor 1, split at kFirstRoomObjectViewId, so
// an id alone tells which kind it is.
ViewIdRange RoomObjectViewIds() {
    return {kFirstRoomObjectViewId, kViewIdBlock - 1};
}
ViewIdRange SceneViewIds() {
    return {1, kFirstRoomObjectViewId - 1};
}

void ClientRoom::Enter(const RoomJoined& joined) {
    Reset();
    active_ = true;
    info_.name = joined.name;
    info_.max_players = joined.max_players;
    info_.is_open = joined.is_open;
    info_.is_visible = joined.is_visible;
    info_.scene_index = joined.scene_index;
    for (const PropertyRecord& p : joined.properties) info_.properties.push_back({p.key, p.value});
    // Has to be set before the member loop, which compares each actor with it to mark the local
    // member.
    local_actor_ = joined.local_actor;
    master_actor_ = joined.master_actor;
    for (const MemberRecord& m : joined.members) {
        AddMember(Member{m.actor, m.nickname, m.actor == local_actor_});
    }
    actor_cursor_ = ActorViewIds(local_actor_).first;
    room_cursor_ = RoomObjectViewIds().first;
}

void ClientRoom::Reset() {
    *this = ClientRoom();
}

// The binary search relies on the order AddMember keeps. The pointer goes stale when a member is
// added or removed.
const Member* ClientRoom::FindMember(std::int32_t actor) const {
    const auto it = std::lower_bound(members_.begin(), members_.end(), actor,
                                     [](const Member& m, std::int32_t a) { return m.actor < a; });
    return it != members_.end() && it->actor == actor ? &*it : nullptr;
}

// One search gives both the duplicate test and the insertion point. A number out of range is
// refused like a duplicate.
bool ClientRoom::AddMember(Member member) {
    if (!IsValidActorNumber(member.actor)) return false;
    const auto it = std::lower_bound(members_.begin(), members_.end(), member.actor,
                                     [](const Member& m, std::int32_t a) { return m.actor < a; });
    if (it != members_.end() && it->actor == member.actor) return false;
    members_.insert(it, std::move(member));
    return true;
}

std::optional<Member> ClientRoom::RemoveMember(std::int32_t actor) {
    const auto it = std::find_if(members_.begin(), members_.end(),
                                 [&](const Member& m) { return m.actor == actor; });
    if (it == members_.end()) return std::nullopt;
    Member gone = std::move(*it);
    members_.erase(it);
    return gone;
}

bool ClientRoom::SetNickname(std::int32_t actor, const std::string& nickname) {
    for (Member& m : members_) {
        if (m.actor == actor) {
            m.nickname = nickname;
            return true;
        }
    }
    return false;
}

void ClientRoom::SetMaster(std::int32_t actor) {
    master_actor_ = actor;
    RefreshOwners();
}

// Checks every id before touching the index, so a refused object leaves nothing behind. The set
// catches an id repeated within the list itself, such as {5, 5}.
bool ClientRoom::AddObject(InstantiateInfo info, std::int32_t owner_field) {
    if (info.view_ids.empty()) return false;
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t id : info.view_ids) {
        if (id <= 0 || view_to_object_.count(id) != 0 || !seen.insert(id).second) return false;
    }
    const std::int32_t object_id = info.view_ids.front();
    for (std::int32_t id : info.view_ids) view_to_object_[id] = object_id;
    NetObject object{std::move(info), owner_field};
    // With owner_field 0 and actor 3 as master, info.owner becomes 3.
    object.info.owner = EffectiveOwner(object);
    objects_.emplace(object_id, std::move(object));
    return true;
}

// Takes the object's first view id, not just any of its ids, and frees all of them in the index.
std::optional<NetObject> ClientRoom::RemoveObject(std::int32_t object_id) {
    const auto it = objects_.find(object_id);
    if (it == objects_.end()) return std::nullopt;
    NetObject gone = std::move(it->second);
    objects_.erase(it);
    for (std::int32_t id : gone.info.view_ids) view_to_object_.erase(id);
    return gone;
}

NetObject* ClientRoom::FindObject(std::int32_t object_id) {
    const auto it = objects_.find(object_id);
    return it == objects_.end() ? nullptr : &it->second;
}

NetObject* ClientRoom::FindByView(std::int32_t view_id) {
    const auto it = view_to_object_.find(view_id);
    return it == view_to_object_.end() ? nullptr : FindObject(it->second);
}

const NetObject* ClientRoom::FindByView(std::int32_t view_id) const {
    return const_cast<ClientRoom*>(this)->FindByView(view_id);
}

std::int32_t ClientRoom::SetOwner(NetObject& object, std::int32_t owner_field) {
    const std::int32_t previous = EffectiveOwner(object);
    object.owner_field = owner_field;
    object.info.owner = EffectiveOwner(object);
    return previous;
}

void ClientRoom::RefreshOwners() {
    for (auto& [id, object] : objects_) object.info.owner = EffectiveOwner(object);
}

// Fails without moving the cursor when too few ids are free. For an invalid local actor the range
// is empty, so the loop ends before the modulo by zero.
std::optional<std::vector<std::int32_t>> ClientRoom::AllocateViewIds(int count, bool room_object) {
    if (!active_ || count <= 0) return std::nullopt;
    const ViewIdRange range = room_object ? RoomObjectViewIds() : ActorViewIds(local_actor_);
    std::int32_t& cursor = room_object ? room_cursor_ : actor_cursor_;
    if (!range.Contains(cursor)) cursor = range.first;
    std::vector<std::int32_t> ids;
    const std::int32_t span = range.last - range.first + 1;
    // Walks on from the last id handed out, so a destroyed object's id is not
    // reused while messages about it may still be under way.
    for (std::int32_t step = 0; step < span && static_cast<int>(ids.size()) < count; ++step) {
        // With a range of 11 to 15 and the cursor at 14, the steps visit 14, 15, 11, 12, 13.
        const std::int32_t id = range.first + (cursor - range.first + step) % span;
        if (view_to_object_.count(id) == 0) ids.push_back(id);
    }
    if (static_cast<int>(ids.size()) < count) return std::nullopt;
    cursor = ids.back() == range.last ? range.first : ids.back() + 1;
    return ids;
}

void ClientRoom::SetPendingSceneOwner(std::int32_t view_id, std::int32_t owner_field) {
    pending_scene_owners_[view_id] = owner_field;
}

// Reading consumes the entry. 0 means nothing was announced, which as an owner field also means
// the master.
std::int32_t ClientRoom::TakePendingSceneOwner(std::int32_t view_id) {
    const auto it = pending_scene_owners_.find(view_id);
    if (it == pending_scene_owners_.end()) return 0;
    const std::int32_t owner = it->second;
    pending_scene_owners_.erase(it);
    return owner;
}

// Collects the ids first, because RemoveObject erases from the map this loop walks.
std::vector<std::int32_t> ClientRoom::ClearSceneViews() {
    std::vector<std::int32_t> ids;
    for (const auto& [id, object] : objects_) {
        if (object.info.scene_view) ids.push_back(id);
    }
    for (std::int32_t id : ids) RemoveObject(id);
    pending_scene_owners_.clear();
    return ids;
}

}  // namespace tess::net
