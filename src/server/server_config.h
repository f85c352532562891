#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/net_types.h"
#include "server/server_paths.h"

namespace tess::server {

// Every bound the server holds a client to. The defaults suit the game; the
// benchmarks raise them.
struct ServerLimits {
    int max_room_members = 64;         // also the limit of a room created without one
    int max_objects_per_member = 256;  // player objects one member may have at once
    int max_room_objects = 2000;
    int max_rooms = 10000;
    double messages_per_second = 400;
    double message_burst = 800;
    double instantiations_per_second = 50;
    double instantiation_burst = 200;
    double hello_timeout_seconds = 5;
    int max_guest_creations_per_connection = 3;
    int max_sign_ins_per_connection = 10;
    // Account limits per source address, across connections.
    double sign_in_failure_burst = 10;
    double sign_in_failures_per_minute = 3;
    double guest_creation_burst = 10;
    double guest_creations_per_hour = 20;
    int max_limited_addresses = 50000;  // per limit; the address charged longest ago goes first
    // Guests never signed in from a connection other than the one that created them.
    int max_unused_guests = 100000;
    double unused_guest_expiry_seconds = 7 * 24 * 3600.0;
    // Account log lines of one kind written per interval; the rest are counted.
    int account_log_lines = 5;
    double account_log_interval_seconds = 10;
    std::size_t max_packet_bytes = 16 * 1024;
    // What the server may hold for one peer: queued in the transport or sent and
    // not acknowledged, plus what waits behind its replay. Over either figure the
    // peer is dropped; over the total the peer holding the most is.
    std::size_t max_peer_queued_bytes = 1 << 20;
    std::size_t max_peer_queued_packets = 4096;
    std::size_t max_total_queued_bytes = std::size_t{256} << 20;
    // The next part of a joiner's replay goes out while less than this is queued for it.
    std::size_t replay_window_bytes = 128 * 1024;
    // A peer that leaves reliable data unacknowledged this long is disconnected.
    double unacknowledged_timeout_seconds = 10;
    // Room joins (create, join, join random) and room property changes per peer.
    double joins_per_second = 2;
    double join_burst = 6;
    double property_changes_per_second = 20;
    double property_change_burst = 40;
    // How long a left member's actor number rests before another member may get it.
    double actor_reuse_grace_seconds = 10;
};

struct ServerConfig {
    std::string bind = "0.0.0.0";
    std::uint16_t port = kDefaultServerPort;
    std::string db = DefaultAccountDatabase().string();  // ":memory:" keeps accounts in memory
    int max_peers = 4000;
    // The UDP socket's receive buffer; 0 sizes it for max_peers.
    std::size_t receive_buffer_bytes = 0;
    // Send ticks per second: what is due to a peer goes out together at the next
    // one, so a peer gets at most a datagram per tick. 0 sends after every poll.
    int send_rate = 30;
    std::string region = "eu";  // what a client that names no region gets
    bool log_to_stderr = true;
    ServerLimits limits;
};

enum class ParseOutcome { Run, Help, Error };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Run;
    ServerConfig config;
    std::string message;  // the error, or the usage text for Help
};

// Reads --config FILE first, then lets the other options override it.
ParseResult ParseServerArgs(std::span<const std::string_view> args);
std::string ServerUsage();
// What the receive buffer is asked to be: the setting, or room for a burst from
// every peer when it is 0.
std::size_t ReceiveBufferFor(const ServerConfig& config);
// A JSON object with any of: bind, port, db, max_peers, receive_buffer_bytes,
// send_rate, region and a
// "limits" object with the ServerLimits names. Unknown keys are errors.
bool LoadServerConfigFile(const std::filesystem::path& file, ServerConfig& config,
                          std::string& error);

}  // namespace tess::server
