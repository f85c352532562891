/*
 * Owns the rooms and finds them by space and name, or by space and lobby. The lobby lists hold
 * plain pointers to rooms owned by the first map, so Create and Remove have to change both, and a
 * Room pointer is dead after Remove.
 */
#include "server/room_registry.h"

#include <algorithm>

namespace tess::server {

// Names are printable text, so a control character separates the parts.
std::string RoomRegistry::RoomKey(const std::string& space, const std::string& name) {
    // Without a separator, "ab" with "c" and "a" with "bc" would give the same key.
    return space + '\x1f' + name;
}

std::string RoomRegistry::LobbyIndexKey(const std::string& space, const LobbyKey& lobby) {
    return space + '\x1f' + std::to_string(static_cast<int>(lobby.kind)) + '\x1f' + lobby.name;
}

Room* RoomRegistry::Find(const std::string& space, const std::string& name) const {
    const auto it = rooms_.find(RoomKey(space, name));
    return it == rooms_.end() ? nullptr : it->second.get();
}

Room* RoomRegistry::Create(const std::string& space, const std::string& name, const LobbyKey& lobby,
                           const net::RoomOptionsRecord& options, int member_cap) {
    const std::string key = RoomKey(space, name);
    if (rooms_.count(key) != 0) return nullptr;
    auto room = std::make_unique<Room>(space, name, lobby, options, member_cap, next_order_++);
    Room* raw = room.get();
    rooms_.emplace(key, std::move(room));
    // Appending keeps a lobby's rooms in order of creation.
    lobbies_[LobbyIndexKey(space, lobby)].push_back(raw);
    return raw;
}

void RoomRegistry::Remove(Room* room) {
    // The lobby list is handled first: its key is read from the room, which the last line
    // destroys.
    const auto lobby = lobbies_.find(LobbyIndexKey(room->Space(), room->Lobby()));
    if (lobby != lobbies_.end()) {
        auto& list = lobby->second;
        list.erase(std::remove(list.begin(), list.end(), room), list.end());
        if (list.empty()) lobbies_.erase(lobby);
    }
    rooms_.erase(RoomKey(room->Space(), room->Name()));
}

const std::vector<Room*>& RoomRegistry::RoomsInLobby(const std::string& space,
                                                     const LobbyKey& lobby) const {
    const auto it = lobbies_.find(LobbyIndexKey(space, lobby));
    // The method returns a reference, so an unknown lobby gets the empty member list; a local one
    // would dangle.
    return it == lobbies_.end() ? none_ : it->second;
}

}  // namespace tess::server
