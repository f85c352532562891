#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/protocol.h"
#include "server/peer_session.h"
#include "server/room.h"

namespace tess::server {

// Every room of the server, by name within its space (app version and
// region), and the rooms of each lobby for matchmaking.
class RoomRegistry {
public:
    Room* Find(const std::string& space, const std::string& name) const;
    // Null when the name is taken in that space.
    Room* Create(const std::string& space, const std::string& name, const LobbyKey& lobby,
                 const net::RoomOptionsRecord& options, int member_cap);
    void Remove(Room* room);
    std::size_t Count() const { return rooms_.size(); }
    const std::vector<Room*>& RoomsInLobby(const std::string& space, const LobbyKey& lobby) const;

private:
    static std::string RoomKey(const std::string& space, const std::string& name);
    static std::string LobbyIndexKey(const std::string& space, const LobbyKey& lobby);

    std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;
    std::unordered_map<std::string, std::vector<Room*>> lobbies_;
    std::vector<Room*> none_;
    std::uint64_t next_order_ = 0;
};

}  // namespace tess::server
