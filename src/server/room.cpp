/*
 * Keeps the state of one room: members, objects, scene views, properties and flags. Who may change
 * what is decided by the caller, not here. Objects are reachable by id, by view id and by creation
 * order and are counted per creator, and AddObject and RemoveObject must keep all of these in
 * step. Actor numbers are handed out in a circle and rest for a while after a member leaves.
 */
#include "server/room.h"

#include <algorithm>

namespace tess::server {

Room::Room(std::string space, std::string name, LobbyKey lobby,
           const net::RoomOptionsRecord& options, int member_cap, std::uint64_t order)
    : space_(std::move(space)),
      name_(std::move(name)),
      lobby_(std::move(lobby)),
      order_(order),
      is_open_(options.is_open),
      is_visible_(options.is_visible),
      max_players_(options.max_players),
      member_cap_(member_cap) {
    // Going through the merge reduces a key given twice to its last value and leaves out empty
    // ones. A set over the limit is not taken, and the room starts without properties.
    MergeProperties(options.properties);
}

void Room::SetFlags(bool open, bool visible, std::int32_t max_players) {
    is_open_ = open;
    is_visible_ = visible;
    max_players_ = max_players;
}

// 0 means the room sets no limit of its own. With a cap of 20, a maximum of 0 gives 20, 8 gives 8
// and 50 gives 20.
int Room::Capacity() const {
    return max_players_ == 0 ? member_cap_ : std::min<int>(max_players_, member_cap_);
}

namespace {

const net::PropertyRecord* FindProperty(const std::vector<net::PropertyRecord>& list,
                                        const std::string& key) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const net::PropertyRecord& p) { return p.key == key; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

// All or nothing: the changes are applied in order to a copy, and the result lists only the net
// differences. With a=1 stored, the changes a=2, a=1, b=5 report just b=5.
std::optional<std::vector<net::PropertyRecord>> Room::MergeProperties(
    const std::vector<net::PropertyRecord>& changes) {
    std::vector<net::PropertyRecord> merged = properties_;
    for (const net::PropertyRecord& change : changes) {
        const auto it =
            std::find_if(merged.begin(), merged.end(),
                         [&](const net::PropertyRecord& p) { return p.key == change.key; });
        // A change without a value removes its key; if the key is not there, nothing happens.
        const bool remove = std::holds_alternative<std::monostate>(change.value);
        if (it != merged.end()) {
            if (remove)
                merged.erase(it);
            else
                it->value = change.value;
        } else if (!remove) {
            merged.push_back(change);
        }
    }
    // Checked after all changes, so a full room can swap one key for another in a single call.
    if (merged.size() > net::kPropertiesCount.max) return std::nullopt;
    std::vector<net::PropertyRecord> applied;
    for (const net::PropertyRecord& change : changes) {
        if (FindProperty(applied, change.key) != nullptr) continue;
        const net::PropertyRecord* before = FindProperty(properties_, change.key);
        const net::PropertyRecord* after = FindProperty(merged, change.key);
        // The key was absent before and is absent now, for example added and removed within the
        // same changes.
        if (before == nullptr && after == nullptr) continue;
        if (before != nullptr && after != nullptr && before->value == after->value) continue;
        applied.push_back(after != nullptr ? *after : net::PropertyRecord{change.key, {}});
    }
    // Must come after the loop, which still compares against the old set.
    properties_ = std::move(merged);
    return applied;
}

// The first member becomes master, and members_ stays in joining order. 0 means that no number is
// free.
std::int32_t Room::AddMember(PeerSession* session, double now) {
    EndRests(now);
    // Every number is tried at most once; in practice the first one is free, as
    // numbers come round only after every other has been handed out.
    for (std::int32_t tried = 0; tried < kMaxActorNumber; ++tried) {
        const std::int32_t actor = next_actor_;
        // Moves on even if the number turns out to be taken. After the highest number comes 1, as
        // 0 stands for nobody.
        next_actor_ = next_actor_ >= kMaxActorNumber ? 1 : next_actor_ + 1;
        if (!ActorNumberFree(actor, now)) continue;
        members_.push_back({actor, session});
        if (master_ == 0) master_ = actor;
        return actor;
    }
    return 0;
}

// A number is also kept back while objects created under it remain, since their view ids come from
// its block.
bool Room::ActorNumberFree(std::int32_t actor, double now) {
    if (FindMember(actor) != nullptr || ObjectsCreatedBy(actor) != 0) return false;
    const auto rest = resting_.find(actor);
    return rest == resting_.end() || rest->second <= now;
}

// Stops at the first rest that is still running, relying on rests being queued in the order they
// end, which a constant grace time gives.
void Room::EndRests(double now) {
    while (!rest_order_.empty() && rest_order_.front().second <= now) {
        const auto [actor, free_at] = rest_order_.front();
        rest_order_.pop_front();
        const auto rest = resting_.find(actor);
        // The map holds the latest rest of a number. If it says 40 for actor 5, an old queue entry
        // with 10 must not end that rest at time 12.
        if (rest != resting_.end() && rest->second <= now) resting_.erase(rest);
    }
}

// Leaves the master role and the member's objects to the caller. An unknown actor changes nothing
// and starts no rest.
void Room::RemoveMember(std::int32_t actor, double free_at) {
    const auto it = std::find_if(members_.begin(), members_.end(),
                                 [&](const RoomMember& m) { return m.actor == actor; });
    if (it == members_.end()) return;
    members_.erase(it);
    resting_[actor] = free_at;
    rest_order_.emplace_back(actor, free_at);
}

// The pointer leads into the vector, so it must not be kept across adding or removing a member.
const RoomMember* Room::FindMember(std::int32_t actor) const {
    for (const RoomMember& m : members_) {
        if (m.actor == actor) return &m;
    }
    return nullptr;
}

ServerObject* Room::FindObject(std::int32_t object_id) {
    const auto it = objects_.find(object_id);
    return it == objects_.end() ? nullptr : &it->second;
}

ServerObject* Room::FindObjectByView(std::int32_t view_id) {
    const auto it = view_to_object_.find(view_id);
    return it == view_to_object_.end() ? nullptr : FindObject(it->second);
}

// The caller must have checked that the ids are free: a view id in use would be redirected to the
// new object. The order is assigned here, whatever the object held before.
void Room::AddObject(ServerObject object, const std::vector<std::int32_t>& view_ids) {
    object.order = next_object_order_++;
    objects_by_order_.emplace(object.order, object.id);
    for (std::int32_t id : view_ids) view_to_object_[id] = object.id;
    if (object.room_object)
        ++room_object_count_;
    else
        ++objects_per_creator_[object.creator];
    const std::int32_t id = object.id;
    objects_.emplace(id, std::move(object));
}

void Room::RemoveObject(std::int32_t object_id) {
    const auto it = objects_.find(object_id);
    if (it == objects_.end()) return;
    // Uses the list in the stored message, so that must be the same list AddObject was given, or
    // entries would be left behind.
    for (std::int32_t id : it->second.message.view_ids) view_to_object_.erase(id);
    objects_by_order_.erase(it->second.order);
    if (it->second.room_object) {
        --room_object_count_;
    } else if (--objects_per_creator_[it->second.creator] <= 0) {
        // Creators without objects are dropped, so the map does not grow with every actor that
        // ever created something.
        objects_per_creator_.erase(it->second.creator);
    }
    // Comes last because the steps above still read the object.
    objects_.erase(it);
}

int Room::ObjectsCreatedBy(std::int32_t actor) const {
    const auto it = objects_per_creator_.find(actor);
    return it == objects_per_creator_.end() ? 0 : it->second;
}

// Returns a copy so that callers can remove objects while they go through it.
std::vector<std::int32_t> Room::ObjectIds() const {
    std::vector<std::int32_t> ids;
    ids.reserve(objects_.size());
    for (const auto& [id, object] : objects_) ids.push_back(id);
    return ids;
}

// Orders only rise and are not reused, so a caller can resume from the last one plus one even
// after removals.
const ServerObject* Room::FirstObjectFrom(std::uint64_t order) const {
    const auto it = objects_by_order_.lower_bound(order);
    return it == objects_by_order_.end() ? nullptr : &objects_.at(it->second);
}

const std::pair<const std::int32_t, SceneView>* Room::FirstSceneViewFrom(
    std::int32_t view_id) const {
    const auto it = scene_views_.lower_bound(view_id);
    return it == scene_views_.end() ? nullptr : &*it;
}

// Null means only that nothing has been recorded for the view, not that the scene lacks it.
SceneView* Room::FindSceneView(std::int32_t view_id) {
    const auto it = scene_views_.find(view_id);
    return it == scene_views_.end() ? nullptr : &it->second;
}

// Objects and scene views are not included; the joiner gets them through the replay. Its own entry
// is in the list, as AddMember ran before.
net::RoomJoined Room::Snapshot(std::int32_t actor, bool created) const {
    net::RoomJoined joined;
    joined.name = name_;
    joined.created = created;
    joined.local_actor = actor;
    joined.master_actor = master_;
    joined.max_players = max_players_;
    joined.is_open = is_open_;
    joined.is_visible = is_visible_;
    joined.scene_index = scene_index_;
    joined.properties = properties_;
    for (const RoomMember& m : members_) joined.members.push_back({m.actor, m.session->nickname});
    return joined;
}

}  // namespace tess::server
