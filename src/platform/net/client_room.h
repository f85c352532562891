#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/net_types.h"
#include "platform/net/protocol.h"

namespace tess::net {

struct NetObject {
    InstantiateInfo info;  // info.owner is kept equal to the effective owner
    // 0 means "whoever is master": room objects and scene views start so and
    // follow every master hand-over without a message per object.
    std::int32_t owner_field = 0;
};

// The client's copy of the room it is in: members, master, networked objects
// and their owners, and the view ids this member may hand out.
class ClientRoom {
public:
    void Enter(const RoomJoined& joined);
    void Reset();
    bool Active() const { return active_; }

    RoomInfo& Info() { return info_; }
    const RoomInfo& Info() const { return info_; }
    std::int32_t LocalActor() const { return local_actor_; }
    std::int32_t MasterActor() const { return master_actor_; }
    bool IsMaster() const { return active_ && master_actor_ == local_actor_; }

    const std::vector<Member>& Members() const { return members_; }
    const Member* FindMember(std::int32_t actor) const;
    // False when the actor is already listed.
    bool AddMember(Member member);
    std::optional<Member> RemoveMember(std::int32_t actor);
    bool SetNickname(std::int32_t actor, const std::string& nickname);
    void SetMaster(std::int32_t actor);

    // False when one of its view ids is taken already.
    bool AddObject(InstantiateInfo info, std::int32_t owner_field);
    std::optional<NetObject> RemoveObject(std::int32_t object_id);
    NetObject* FindByView(std::int32_t view_id);
    const NetObject* FindByView(std::int32_t view_id) const;
    NetObject* FindObject(std::int32_t object_id);
    const std::map<std::int32_t, NetObject>& Objects() const { return objects_; }
    std::int32_t EffectiveOwner(const NetObject& object) const {
        return object.owner_field != 0 ? object.owner_field : master_actor_;
    }
    // Sets the owner field and refreshes info.owner; returns the previous
    // effective owner.
    std::int32_t SetOwner(NetObject& object, std::int32_t owner_field);
    // Refreshes info.owner of every object after a master change.
    void RefreshOwners();

    // `count` unused ids from this member's block, or from the room block for
    // a room object; empty when the block is full.
    std::optional<std::vector<std::int32_t>> AllocateViewIds(int count, bool room_object);

    // Ownership of a scene view announced before this member registered it.
    void SetPendingSceneOwner(std::int32_t view_id, std::int32_t owner_field);
    std::int32_t TakePendingSceneOwner(std::int32_t view_id);
    // Drops the scene views (a new scene has no views of the old one); their ids.
    std::vector<std::int32_t> ClearSceneViews();

private:
    bool active_ = false;
    RoomInfo info_;
    std::int32_t local_actor_ = 0;
    std::int32_t master_actor_ = 0;
    std::vector<Member> members_;  // by actor number, which is join order
    std::map<std::int32_t, NetObject> objects_;
    std::unordered_map<std::int32_t, std::int32_t> view_to_object_;
    std::unordered_map<std::int32_t, std::int32_t> pending_scene_owners_;
    std::int32_t actor_cursor_ = 0;
    std::int32_t room_cursor_ = 0;
};

// The id block an actor's player objects use: [first, last].
struct ViewIdRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool Contains(std::int32_t id) const { return id >= first && id <= last; }
};
ViewIdRange ActorViewIds(std::int32_t actor);
ViewIdRange RoomObjectViewIds();
ViewIdRange SceneViewIds();

}  // namespace tess::net
