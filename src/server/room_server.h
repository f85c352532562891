#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/protocol.h"
#include "platform/net/transport.h"
#include "server/account_service.h"
#include "server/account_store.h"
#include "server/outbox.h"
#include "server/peer_session.h"
#include "server/relay.h"
#include "server/room_registry.h"
#include "server/server_config.h"

namespace tess {
class Log;
}

namespace tess::server {

struct ServerFigures {
    std::size_t sessions = 0;
    std::size_t rooms = 0;
    std::size_t members = 0;
    std::uint64_t connections = 0;
    std::uint64_t drops = 0;
    std::uint64_t messages_in = 0;
    std::uint64_t messages_out = 0;
    std::uint64_t stream_updates_relayed = 0;
    std::uint64_t rpcs_relayed = 0;
    std::uint64_t rejections = 0;
    std::uint64_t guests_created = 0;
    std::uint64_t sign_ins = 0;
    // Queued for peers in the transport (sent and unacknowledged included) plus
    // what waits behind replays: the most for one peer, and for all together.
    std::size_t largest_peer_queue_bytes = 0;
    std::size_t queued_bytes = 0;
    std::size_t replays_running = 0;
    std::uint64_t backlog_drops = 0;
};

// tessmara-server: one UDP port, many lobbies and rooms, single-threaded.
// Connection, lobby and room requests are handled here; room traffic goes
// to the Relay and account requests to the AccountService.
class RoomServer {
public:
    // Seconds since some fixed start; the server's timeouts and rates run on it.
    using Clock = std::function<double()>;

    // Listens on the configured UDP port.
    static std::unique_ptr<RoomServer> Create(const ServerConfig& config, Log& log,
                                              std::string& error);
    // Over a given network and clock (the fuzzer's in-memory peers and script time);
    // `config.bind` and `config.port` are not used.
    static std::unique_ptr<RoomServer> Create(const ServerConfig& config, Log& log,
                                              std::unique_ptr<net::PeerHost> host, Clock clock,
                                              std::string& error);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    std::uint16_t Port() const { return transport_->Port(); }
    // Waits up to `timeout_ms` for traffic, handles everything that arrived
    // and sends the answers.
    void Poll(int timeout_ms);
    // As Poll, but the answers wait for the next send tick (config.send_rate per
    // second), so that everything due to a peer goes out in one datagram.
    void PollPaced(int timeout_ms);
    // Polls, paced, until `stop` is set, then shuts down.
    void Run(const std::atomic<bool>& stop);
    // Tells every peer the server is going and lets the goodbyes out.
    void Shutdown();
    ServerFigures Figures() const;

private:
    RoomServer(ServerConfig config, Log& log, std::unique_ptr<net::PeerHost> transport,
               std::unique_ptr<AccountStore> accounts, Clock clock);

    double Now() const;
    // For the start-up line: the receive buffer asked and granted.
    std::string ReceiveBufferNote() const;
    std::uint32_t ServerTimeMs() const;
    PeerSession* Find(net::PeerId peer);
    // Waits up to `timeout_ms` for traffic and handles all that arrived.
    void Receive(int timeout_ms);
    // Hands what is due to every peer to the transport and sends it.
    void SendTick();
    // Until the next send tick, at least 0; -1 when sends are not paced.
    int MillisecondsToTick() const;
    // Answers the account requests taken so far, after one commit of their writes.
    void ProcessAccounts();

    void OnConnect(net::PeerId peer);
    void OnReceive(net::PeerId peer, std::span<const std::uint8_t> bytes);
    void OnDisconnect(net::PeerId peer, std::uint32_t data);
    void Dispatch(PeerSession& s, net::ToServerMessage& message);
    void OnHello(PeerSession& s, const net::Hello& m);
    void OnJoinLobby(PeerSession& s, const net::JoinLobby& m);
    void OnCreateRoom(PeerSession& s, const net::CreateRoom& m);
    void OnJoinRoom(PeerSession& s, const net::JoinRoom& m);
    void OnJoinRandom(PeerSession& s, const net::JoinRandomRoom& m);
    void OnSetNickname(PeerSession& s, const net::SetNickname& m);

    Room* CreateRoomFor(PeerSession& s, const std::string& name, net::RoomOptionsRecord options);
    void TryJoin(PeerSession& s, Room& room, RequestOperation operation);
    void JoinCreated(PeerSession& s, Room& room, RequestOperation operation);
    void LeaveRoom(PeerSession& s);
    void Fail(PeerSession& s, RequestOperation operation, ErrorCode code,
              const std::string& message);
    std::string NewRoomName(const std::string& space);

    // False (and the request refused) when the peer joins rooms faster than its limit.
    bool TakeJoin(PeerSession& s, RequestOperation operation);
    void SendFailure(PeerSession& s, RequestOperation operation, ErrorCode code,
                     const std::string& message);

    void RefuseHello(PeerSession& s, ErrorCode code, const std::string& reason);
    void Drop(PeerSession& s, ErrorCode code, const std::string& reason);
    void StartDropping(PeerSession& s, ErrorCode code);
    void Housekeeping(double now);
    void ContinueReplays();
    // What the transport holds for the peer plus what waits behind its replay.
    std::size_t QueuedBytes(const PeerSession& s) const;
    // Drops peers over their queue bounds, then the largest while all together are over theirs.
    void EnforceQueueBounds();
    void DropBacklogged(PeerSession& s, const std::string& reason);
    void Erase(net::PeerId peer);

    ServerConfig config_;
    Log& log_;
    std::unique_ptr<net::PeerHost> transport_;
    std::unique_ptr<AccountStore> accounts_store_;
    Outbox outbox_;
    Relay relay_;
    AccountService accounts_;
    RoomRegistry rooms_;
    std::unordered_map<net::PeerId, std::unique_ptr<PeerSession>, net::PeerIdHash> sessions_;
    std::vector<net::ToServerMessage> decoded_;
    std::mt19937_64 rng_;
    Clock clock_;
    double next_housekeeping_ = 0;
    double next_heap_trim_ = 0;
    double next_send_tick_ = 0;
    std::uint64_t next_serial_ = 1;
    std::uint64_t connections_ = 0;
    std::uint64_t drops_ = 0;
    std::uint64_t backlog_drops_ = 0;
    std::uint64_t messages_in_ = 0;
};

}  // namespace tess::server
