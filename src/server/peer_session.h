#pragma once

#include <cstdint>
#include <string>

#include "platform/net/net_types.h"
#include "platform/net/protocol_codec.h"
#include "platform/net/transport.h"
#include "server/token_bucket.h"

namespace tess::server {

class Room;

// Reliable server packets are bundled up to this size; streams stay inside
// one datagram.
inline constexpr std::size_t kServerReliablePacketBytes = 8 * 1024;
inline constexpr std::size_t kServerUnreliablePacketBytes = 1200;

// Where a joiner's replay of the room's objects has got to. Objects are sent
// in creation order, the scene views' states after them; whatever the room
// sends the joiner meanwhile waits behind the replay.
struct ReplayCursor {
    bool running = false;
    bool objects_done = false;
    std::uint64_t next_order = 0;
    // Objects created from here on reach the joiner through the fan-out.
    std::uint64_t end_order = 0;
    std::int32_t next_scene_view = 0;
};

struct LobbyKey {
    std::string name;
    LobbyKind kind = LobbyKind::Default;
    bool operator==(const LobbyKey&) const = default;
};

// One connected peer: what it said in its Hello, where it is, its budgets
// and the messages waiting to go to it.
struct PeerSession {
    enum class Stage { AwaitingHello, Ready, Dropping };

    net::PeerId peer;
    std::uint64_t serial = 0;  // for logs: connection number since start
    std::string address;
    Stage stage = Stage::AwaitingHello;
    double connected_at = 0;
    double drop_deadline = 0;

    std::string nickname;
    std::string app_version;
    std::string region;
    // Rooms and lobbies only mix members of one app version and region.
    std::string space;
    bool in_lobby = false;
    LobbyKey lobby;
    Room* room = nullptr;
    std::int32_t actor = 0;

    TokenBucket messages;
    TokenBucket instantiations;
    TokenBucket joins;
    TokenBucket property_changes;
    int guest_creations = 0;
    int sign_ins = 0;
    std::string account_id;  // empty until signed in
    int rejections_logged = 0;
    std::uint64_t rejections = 0;

    net::PacketBuilder reliable{kServerReliablePacketBytes};
    net::PacketBuilder unreliable{kServerUnreliablePacketBytes};
    bool queued_for_flush = false;
    ReplayCursor replay;
    net::PacketBuilder held{kServerReliablePacketBytes};  // behind the replay

    std::size_t PendingBytes() const {
        return reliable.PendingBytes() + unreliable.PendingBytes() + held.PendingBytes();
    }

    std::string Describe() const {
        return "#" + std::to_string(serial) + " " + address +
               (nickname.empty() ? std::string() : " \"" + nickname + "\"");
    }
};

}  // namespace tess::server
