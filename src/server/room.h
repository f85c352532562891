#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/net_types.h"
#include "platform/net/protocol.h"
#include "server/peer_session.h"

namespace tess::server {

struct RoomMember {
    std::int32_t actor = 0;
    PeerSession* session = nullptr;
};

// A networked object as the server keeps it for ownership checks and for
// the replay to late joiners.
struct ServerObject {
    std::int32_t id = 0;  // its first view id
    std::int32_t creator = 0;
    // 0: the master client (room objects until someone takes them over).
    std::int32_t owner_field = 0;
    bool room_object = false;
    OwnershipOption ownership = OwnershipOption::Fixed;
    std::uint64_t order = 0;
    net::Instantiated message;  // as first sent; the owner is refreshed on replay
};

struct SceneView {
    OwnershipOption ownership = OwnershipOption::Fixed;
    std::int32_t owner_field = 0;
    bool declared = false;
    bool destroyed = false;
};

// One room's state: members in join order, the master, the objects and the
// scene views. The rules that change it live in Relay and RoomServer.
class Room {
public:
    Room(std::string space, std::string name, LobbyKey lobby, const net::RoomOptionsRecord& options,
         int member_cap, std::uint64_t order);

    const std::string& Space() const { return space_; }
    const std::string& Name() const { return name_; }
    const LobbyKey& Lobby() const { return lobby_; }
    std::uint64_t Order() const { return order_; }

    bool IsOpen() const { return is_open_; }
    bool IsVisible() const { return is_visible_; }
    std::int32_t MaxPlayers() const { return max_players_; }
    void SetFlags(bool open, bool visible, std::int32_t max_players);
    int Capacity() const;
    bool IsFull() const { return static_cast<int>(members_.size()) >= Capacity(); }
    const std::vector<net::PropertyRecord>& Properties() const { return properties_; }
    // The keys whose value changed (a none value: removed), once each; empty
    // (nothing changed) when the result would exceed the property limit.
    std::optional<std::vector<net::PropertyRecord>> MergeProperties(
        const std::vector<net::PropertyRecord>& changes);
    std::int32_t SceneIndex() const { return scene_index_; }
    void SetSceneIndex(std::int32_t index) { scene_index_ = index; }

    // Numbers go out in join order until they run out, then the ones of members
    // long gone come round again: a number is free when no member holds it, no
    // object of its view id block is left and its rest is over. 0 when none is.
    std::int32_t AddMember(PeerSession* session, double now = 0);
    // The member's number rests until `free_at`, so that nothing it sent can
    // still be on its way when another member gets it.
    void RemoveMember(std::int32_t actor, double free_at);
    const std::vector<RoomMember>& Members() const { return members_; }
    const RoomMember* FindMember(std::int32_t actor) const;
    bool Empty() const { return members_.empty(); }
    std::int32_t Master() const { return master_; }
    void SetMaster(std::int32_t actor) { master_ = actor; }
    // The member who has been in the room longest, 0 when empty.
    std::int32_t OldestMember() const { return members_.empty() ? 0 : members_.front().actor; }

    ServerObject* FindObject(std::int32_t object_id);
    ServerObject* FindObjectByView(std::int32_t view_id);
    bool ViewInUse(std::int32_t view_id) const { return view_to_object_.count(view_id) != 0; }
    void AddObject(ServerObject object, const std::vector<std::int32_t>& view_ids);
    void RemoveObject(std::int32_t object_id);
    int ObjectsCreatedBy(std::int32_t actor) const;
    int RoomObjectCount() const { return room_object_count_; }
    std::vector<std::int32_t> ObjectIds() const;
    // The oldest object created at `order` or later, for the replay to a late
    // joiner; null when there is none.
    const ServerObject* FirstObjectFrom(std::uint64_t order) const;
    // The order the next object will get.
    std::uint64_t NextObjectOrder() const { return next_object_order_; }
    std::int32_t EffectiveOwner(const ServerObject& object) const {
        return object.owner_field != 0 ? object.owner_field : master_;
    }

    SceneView* FindSceneView(std::int32_t view_id);
    SceneView& SceneViewRecord(std::int32_t view_id) { return scene_views_[view_id]; }
    const std::map<std::int32_t, SceneView>& SceneViews() const { return scene_views_; }
    // The scene view of the lowest id at `view_id` or above; null when there is none.
    const std::pair<const std::int32_t, SceneView>* FirstSceneViewFrom(std::int32_t view_id) const;
    void ClearSceneViews() { scene_views_.clear(); }
    std::int32_t EffectiveOwner(const SceneView& view) const {
        return view.owner_field != 0 ? view.owner_field : master_;
    }

    net::RoomJoined Snapshot(std::int32_t actor, bool created) const;

private:
    std::string space_;
    std::string name_;
    LobbyKey lobby_;
    std::uint64_t order_ = 0;
    bool is_open_ = true;
    bool is_visible_ = true;
    std::int32_t max_players_ = 0;
    int member_cap_ = 0;
    std::vector<net::PropertyRecord> properties_;
    std::int32_t scene_index_ = -1;

    bool ActorNumberFree(std::int32_t actor, double now);
    void EndRests(double now);

    std::vector<RoomMember> members_;
    std::int32_t next_actor_ = 1;
    std::int32_t master_ = 0;
    // Numbers of members who left recently, until when each rests, oldest first.
    std::deque<std::pair<std::int32_t, double>> rest_order_;
    std::unordered_map<std::int32_t, double> resting_;

    std::unordered_map<std::int32_t, ServerObject> objects_;
    std::unordered_map<std::int32_t, std::int32_t> view_to_object_;
    std::unordered_map<std::int32_t, int> objects_per_creator_;
    int room_object_count_ = 0;
    std::uint64_t next_object_order_ = 0;
    std::map<std::uint64_t, std::int32_t> objects_by_order_;
    std::map<std::int32_t, SceneView> scene_views_;
};

}  // namespace tess::server
