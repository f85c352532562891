/*
 * Runs the server's main loop: takes events from the transport, decodes packets, dispatches the
 * messages by the sender's stage, and on a tick sends what the handlers queued in the outbox. A
 * session waits for its hello, becomes Ready in OnHello and may end in Dropping, where its packets
 * are ignored until the transport reports the disconnect or a deadline passes. Lobby and join
 * requests are settled here against the room registry, account messages go to the account service,
 * and room traffic goes to the relay. Sessions are freed in Erase alone, so a handler or loop can
 * drop a peer and still hold a valid reference to it.
 */
#include "server/room_server.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "platform/core/log.h"
#include "platform/core/text_clean.h"
#include "platform/net/protocol_codec.h"
#include "server/matchmaker.h"
#include "server/secure_random.h"

namespace tess::server {

namespace {

// ENet refuses larger packets outright; up to here the server sees them and
// drops the sender with a reason.
constexpr std::size_t kTransportPacketLimit = 256 * 1024;
// Bytes, 1048576 in all: room for four packets of the largest size the transport accepts.
constexpr std::size_t kTransportWaitingLimit = 1 << 20;
// Seconds a peer may stay in Dropping before Housekeeping cuts the connection. The deadline is
// looked at once per housekeeping pass, so the cut can come a little later than this.
constexpr double kDropGrace = 2.0;
// Log lines about one peer's refused joins; later ones are only counted.
constexpr int kJoinRefusalsLogged = 10;
// Seconds between housekeeping passes; it also sets how late an expired hello timeout or drop
// deadline can be noticed.
constexpr double kHousekeepingInterval = 0.25;
// How often the heap's free pages go back to the system. Peers come and go with buffers of
// every size; without it the resident size creeps up on a heap whose use is flat.
constexpr double kHeapTrimInterval = 30.0;
// Shutdown waits this long for the goodbyes to be acknowledged, in rounds of one wait each.
constexpr double kShutdownGrace = 1.0;
// 50 rounds of 20 ms add up to the one second of kShutdownGrace. A round that ends early because
// an event arrived still counts, so the rounds can run out before the grace does.
constexpr int kShutdownRoundMs = 20;
constexpr int kShutdownRounds = 50;

// Packs eight random bytes into one number, the first byte ending up highest: after bytes 0x01 and
// 0x02 the seed stands at 0x0102. It seeds rng_, which serves room names and random matchmaking.
std::uint64_t SeedFromKernel() {
    std::array<std::uint8_t, 8> bytes{};
    FillSecureRandom(bytes);
    std::uint64_t seed = 0;
    for (std::uint8_t b : bytes) seed = (seed << 8) | b;
    return seed;
}

// Wall clock seconds, used for the account service. The timers in this file use Now() instead,
// which a change of the system time does not move when the server runs on the steady clock.
std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Opens the real transport and a steady clock, then leaves the rest to the other Create. When
// listening fails it returns null with whatever Listen put in `error`.
std::unique_ptr<RoomServer> RoomServer::Create(const ServerConfig& config, Log& log,
                                               std::string& error) {
    net::TransportOptions options;
    options.max_peers = static_cast<std::size_t>(config.max_peers);
    options.max_packet_bytes = kTransportPacketLimit;
    options.max_waiting_bytes = kTransportWaitingLimit;
    // Seconds to whole milliseconds, the fraction cut off: 12.5 becomes 12500.
    options.unacknowledged_timeout_ms =
        static_cast<std::uint32_t>(config.limits.unacknowledged_timeout_seconds * 1000.0);
    options.receive_buffer_bytes = ReceiveBufferFor(config);
    auto transport = net::Transport::Listen(config.bind, config.port, options, error);
    if (!transport) return nullptr;
    // Captured by value in the clock below, so Now() starts near zero and never runs backwards.
    // ServerTimeMs counts from this same moment.
    const auto started = std::chrono::steady_clock::now();
    return Create(
        config, log, std::move(transport),
        [started] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                .count();
        },
        error);
}

// Takes any PeerHost and any clock, so the server can run without a real socket or real time. The
// host is owned from here on and is destroyed when the account database does not open.
std::unique_ptr<RoomServer> RoomServer::Create(const ServerConfig& config, Log& log,
                                               std::unique_ptr<net::PeerHost> host, Clock clock,
                                               std::string& error) {
    auto accounts = AccountStore::Open(config.db, error);
    if (!accounts) {
        error = "account database " + config.db + ": " + error;
        return nullptr;
    }
    return std::unique_ptr<RoomServer>(new RoomServer(config, log, std::move(host),
                                                      std::move(accounts), std::move(clock)));
}

// C++ initialises members in the order the class declares them, not the order of this list, so
// accounts_store_ has to be declared ahead of accounts_, which takes its raw pointer. The body
// reads config_ because the parameter `config` has already been moved from.
RoomServer::RoomServer(ServerConfig config, Log& log, std::unique_ptr<net::PeerHost> transport,
                       std::unique_ptr<AccountStore> accounts, Clock clock)
    : config_(std::move(config)),
      log_(log),
      transport_(std::move(transport)),
      accounts_store_(std::move(accounts)),
      relay_(outbox_, log_, config_.limits),
      accounts_(accounts_store_.get(), outbox_, log_, config_.limits),
      rng_(SeedFromKernel()),
      clock_(std::move(clock)) {
    log_.Info("tessmara-server listening on " + config_.bind + ":" + std::to_string(Port()) +
              " (protocol " + std::to_string(net::kProtocolVersion) + ", region " + config_.region +
              ", up to " + std::to_string(config_.max_peers) + " peers" + ReceiveBufferNote() +
              ")");
}

RoomServer::~RoomServer() = default;

// Less than was asked means a burst from every peer may not fit: the kernel caps a
// request at net.core.rmem_max.
std::string RoomServer::ReceiveBufferNote() const {
    const std::size_t reported = transport_->ReceiveBufferBytes();
    // A host that reports 0 has no figure to compare, so the startup line says nothing about the
    // buffer.
    if (reported == 0) return "";
    const std::size_t asked = ReceiveBufferFor(config_);
    return ", receive buffer " + std::to_string(asked) + " bytes asked, the kernel reports " +
           std::to_string(reported) +
           (reported < asked ? " (capped at net.core.rmem_max; raise it for this many peers)" : "");
}

double RoomServer::Now() const {
    return clock_();
}

// Milliseconds modulo 2^32, through 64 bits: the counter wraps after 49.7 days of uptime.
std::uint32_t RoomServer::ServerTimeMs() const {
    const double ms = Now() * 1000.0;
    // Written as a negation so that NaN ends here too. Converting a negative or too large double
    // to an integer is undefined, hence both bounds before the cast.
    if (!(ms >= 0) || ms >= 0x1p63) return 0;
    // The second cast keeps the low 32 bits: at 4294967.5 seconds there are 4294967500 ms, and the
    // result is 204.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

// Null for a peer without a session. The pointer is borrowed from sessions_ and stays good until
// Erase runs for that peer.
PeerSession* RoomServer::Find(net::PeerId peer) {
    const auto it = sessions_.find(peer);
    return it == sessions_.end() ? nullptr : it->second.get();
}

// Receives and ticks on every call, whatever send_rate says; PollPaced is the variant that holds
// sending back.
void RoomServer::Poll(int timeout_ms) {
    Receive(timeout_ms);
    SendTick();
}

// Incoming packets are handled on every call, while their results wait in the outbox until the
// tick is due.
void RoomServer::PollPaced(int timeout_ms) {
    Receive(timeout_ms);
    const double now = Now();
    // A send rate of zero or less turns pacing off, and every call ticks. The max below then only
    // keeps the division away from zero.
    if (config_.send_rate > 0 && now < next_send_tick_) return;
    const double interval = 1.0 / std::max(config_.send_rate, 1);
    // Counted from the planned time and not from now, so small delays do not add up. At 20 ticks a
    // second, a tick due at 1.00 that runs at 1.01 plans the next for 1.05; one that runs at 1.20
    // is past that and plans 1.25.
    next_send_tick_ += interval;
    // A late tick counts the next one from now rather than catching up in a burst.
    if (next_send_tick_ <= now) next_send_tick_ = now + interval;
    SendTick();
}

// How long the caller may wait before the next tick: 0 when it is due or overdue, -1 when there is
// no pacing and the caller must choose its own wait.
int RoomServer::MillisecondsToTick() const {
    if (config_.send_rate <= 0) return -1;
    const double ms = (next_send_tick_ - Now()) * 1000.0;
    // Rounded up, so 0.4 ms left becomes a wait of 1 ms. Rounding down would give 0 and make Run
    // spin without waiting until the tick came due.
    return ms > 0 ? static_cast<int>(std::ceil(ms)) : 0;
}

// Only the first call is given the timeout. After that CheckEvents is asked until it has no more,
// so one call works through the whole batch of waiting events.
void RoomServer::Receive(int timeout_ms) {
    net::TransportEvent event;
    bool have = transport_->Service(event, timeout_ms);
    while (have) {
        switch (event.type) {
            case net::TransportEvent::Type::Connect:
                OnConnect(event.peer);
                break;
            case net::TransportEvent::Type::Receive:
                OnReceive(event.peer, event.data);
                break;
            case net::TransportEvent::Type::Disconnect:
                OnDisconnect(event.peer, event.disconnect_data);
                break;
        }
        have = transport_->CheckEvents(event);
    }
}

// The order matters. Account answers, housekeeping goodbyes and replay data are queued before the
// outbox is flushed, so they leave in this tick. The queue bounds come after that flush, when the
// transport's queues show what peers have not taken, and the last flush sends out the disconnects
// made by the bounds as well.
void RoomServer::SendTick() {
    ProcessAccounts();
    const double now = Now();
    if (now >= next_housekeeping_) {
        next_housekeeping_ = now + kHousekeepingInterval;
        Housekeeping(now);
    }
    if (now >= next_heap_trim_) {
        next_heap_trim_ = now + kHeapTrimInterval;
        malloc_trim(0);
    }
    ContinueReplays();
    outbox_.Flush(*transport_);
    EnforceQueueBounds();
    transport_->Flush();
}

// Goes on with each replay to a late joiner, telling the relay how many bytes the transport still
// holds for that peer. A replay that is still running afterwards gets its next turn on the
// following tick.
void RoomServer::ContinueReplays() {
    for (auto& [peer, session] : sessions_) {
        if (session->replay.running)
            relay_.ContinueReplay(*session, transport_->QueuedFor(peer).bytes);
    }
}

// A peer's backlog sits in two places: packets already handed to the transport and messages still
// gathered in the session. Both count towards the bounds.
std::size_t RoomServer::QueuedBytes(const PeerSession& s) const {
    return transport_->QueuedFor(s.peer).bytes + s.PendingBytes();
}

// Works in two passes: first each peer against its own bounds, then all peers together against the
// total. DropBacklogged changes the stage and leaves sessions_ alone, so dropping inside these
// loops does not disturb the iteration.
void RoomServer::EnforceQueueBounds() {
    const ServerLimits& limits = config_.limits;
    std::size_t total = transport_->QueuedTotal().bytes;
    for (auto& [peer, session] : sessions_) {
        if (session->stage == PeerSession::Stage::Dropping) continue;
        total += session->PendingBytes();
        const std::size_t bytes = QueuedBytes(*session);
        const std::size_t packets = transport_->QueuedFor(peer).packets;
        // Either bound is enough, since many tiny packets can pile up while their bytes stay low.
        if (bytes > limits.max_peer_queued_bytes || packets > limits.max_peer_queued_packets) {
            DropBacklogged(*session, std::to_string(bytes) + " bytes in " +
                                         std::to_string(packets) + " packets not taken (bounds " +
                                         std::to_string(limits.max_peer_queued_bytes) + " and " +
                                         std::to_string(limits.max_peer_queued_packets) + ")");
        }
    }
    // Drops the largest queue until the total fits. With a limit of 100 and queues of 60, 50 and
    // 30, dropping the 60 leaves 80 and the loop ends. Each round moves one peer to Dropping,
    // which the search skips, so the loop cannot go on for ever.
    while (total > limits.max_total_queued_bytes) {
        PeerSession* largest = nullptr;
        std::size_t largest_bytes = 0;
        for (auto& [peer, session] : sessions_) {
            if (session->stage == PeerSession::Stage::Dropping) continue;
            const std::size_t bytes = QueuedBytes(*session);
            if (bytes > largest_bytes) {
                largest = session.get();
                largest_bytes = bytes;
            }
        }
        // No live peer has anything queued; what remains belongs to peers already on their way
        // out, and dropping more would free nothing.
        if (largest == nullptr) break;
        DropBacklogged(*largest, "the largest queue (" + std::to_string(largest_bytes) +
                                     " bytes) while all peers' exceed " +
                                     std::to_string(limits.max_total_queued_bytes));
        // The sizes are unsigned, so subtracting more than is left would wrap to a huge number and
        // drop everyone; min stops at zero.
        total -= std::min(total, largest_bytes);
    }
}

// Whatever is queued for the peer is thrown away with its connection; a goodbye
// behind megabytes it does not take would never arrive.
void RoomServer::DropBacklogged(PeerSession& s, const std::string& reason) {
    log_.Info("dropped " + s.Describe() + ": " + reason);
    // The room goes first, while the session is still intact, because the room's member list
    // points at this session.
    if (s.room != nullptr) LeaveRoom(s);
    outbox_.Forget(s);
    // Empties the three builders into a callback that ignores the bytes, so the session no longer
    // adds pending data to the queue figures.
    for (net::PacketBuilder* builder : {&s.reliable, &s.unreliable, &s.held}) {
        builder->Drain([](std::span<const std::uint8_t>) {});
    }
    // Unlike Drop, no Kicked message is queued; the reason travels only as the disconnect code.
    transport_->DisconnectDiscarding(s.peer, static_cast<std::uint32_t>(ErrorCode::LimitReached));
    s.stage = PeerSession::Stage::Dropping;
    s.drop_deadline = Now() + kDropGrace;
    // Counted in both figures, so drops_ includes the backlog drops.
    ++drops_;
    ++backlog_drops_;
}

// Peers are looked up by id when their answer is ready, because a peer may have disconnected since
// it asked; Find then gives null.
void RoomServer::ProcessAccounts() {
    accounts_.ProcessPending([this](net::PeerId peer) { return Find(peer); }, UnixNow());
}

// Loops until `stop` is set, then shuts down on the same thread. The wait is capped so that the
// flag is noticed soon: a tick 35 ms away gives a wait of 10 ms, one 4 ms away a wait of 4 ms.
void RoomServer::Run(const std::atomic<bool>& stop) {
    constexpr int kLongestWaitMs = 10;
    while (!stop.load()) {
        const int to_tick = MillisecondsToTick();
        PollPaced(to_tick < 0 ? kLongestWaitMs : std::min(to_tick, kLongestWaitMs));
    }
    Shutdown();
}

void RoomServer::Shutdown() {
    log_.Info("shutting down: " + std::to_string(sessions_.size()) + " peers, " +
              std::to_string(rooms_.Count()) + " rooms");
    for (auto& [peer, session] : sessions_) {
        // These peers have already been told and disconnected; a second goodbye would have no use.
        if (session->stage == PeerSession::Stage::Dropping) continue;
        if (session->replay.running) outbox_.EndReplay(*session);
        outbox_.Send(*session, net::Kicked{static_cast<std::uint16_t>(ErrorCode::ServerShutdown),
                                           "the server is shutting down"});
        // The goodbye has to reach the transport before the disconnect is requested, as the outbox
        // is not flushed again during shutdown.
        outbox_.FlushOne(*transport_, *session);
        transport_->Disconnect(peer, static_cast<std::uint32_t>(ErrorCode::ServerShutdown));
        session->stage = PeerSession::Stage::Dropping;
    }
    transport_->Flush();
    // Lets the goodbyes and their acknowledgements through, briefly; the rounds bound
    // the wait on a clock that does not move.
    const double until = Now() + kShutdownGrace;
    for (int round = 0; round < kShutdownRounds && !sessions_.empty() && Now() < until; ++round) {
        net::TransportEvent event;
        bool have = transport_->Service(event, kShutdownRoundMs);
        while (have) {
            // Only disconnects matter now. Packets that still arrive are read off and ignored, and
            // the wait ends early once every session is erased.
            if (event.type == net::TransportEvent::Type::Disconnect) Erase(event.peer);
            have = transport_->CheckEvents(event);
        }
    }
    // The ids are copied first because Erase removes entries from sessions_, which would
    // invalidate a loop running over it.
    std::vector<net::PeerId> remaining;
    for (const auto& [peer, session] : sessions_) remaining.push_back(peer);
    for (net::PeerId peer : remaining) {
        transport_->DisconnectNow(peer, 0);
        Erase(peer);
    }
    transport_->Flush();
}

// Mixes two kinds of figures: sessions, rooms, members, queues and running replays are counted as
// they stand now, while connections, drops and messages are running totals. Each call walks all
// sessions.
ServerFigures RoomServer::Figures() const {
    ServerFigures f;
    f.sessions = sessions_.size();
    f.rooms = rooms_.Count();
    for (const auto& [peer, session] : sessions_) f.members += session->room != nullptr ? 1 : 0;
    f.connections = connections_;
    f.drops = drops_;
    f.messages_in = messages_in_;
    f.messages_out = outbox_.MessagesQueued();
    f.stream_updates_relayed = relay_.StreamUpdatesRelayed();
    f.rpcs_relayed = relay_.RpcsRelayed();
    f.rejections = relay_.Rejections();
    f.guests_created = accounts_.GuestsCreated();
    f.sign_ins = accounts_.SignIns();
    for (const auto& [peer, session] : sessions_) {
        const std::size_t bytes = QueuedBytes(*session);
        f.largest_peer_queue_bytes = std::max(f.largest_peer_queue_bytes, bytes);
        f.queued_bytes += bytes;
        f.replays_running += session->replay.running ? 1 : 0;
    }
    f.backlog_drops = backlog_drops_;
    return f;
}

// ---- peers ------------------------------------------------------------------------

void RoomServer::OnConnect(net::PeerId peer) {
    auto session = std::make_unique<PeerSession>();
    const double now = Now();
    session->peer = peer;
    session->serial = next_serial_++;
    session->address = transport_->AddressOf(peer);
    // The hello timeout in Housekeeping counts from here.
    session->connected_at = now;
    session->messages =
        TokenBucket(config_.limits.messages_per_second, config_.limits.message_burst, now);
    session->instantiations = TokenBucket(config_.limits.instantiations_per_second,
                                          config_.limits.instantiation_burst, now);
    session->joins = TokenBucket(config_.limits.joins_per_second, config_.limits.join_burst, now);
    session->property_changes = TokenBucket(config_.limits.property_changes_per_second,
                                            config_.limits.property_change_burst, now);
    ++connections_;
    sessions_[peer] = std::move(session);
}

// The order is needed: the room holds a raw pointer to the session, and the outbox is told to
// forget it, so both must let go before the session is freed. An unknown peer is ignored, which
// makes a second call harmless.
void RoomServer::Erase(net::PeerId peer) {
    const auto it = sessions_.find(peer);
    if (it == sessions_.end()) return;
    if (it->second->room != nullptr) LeaveRoom(*it->second);
    outbox_.Forget(*it->second);
    sessions_.erase(it);
}

void RoomServer::OnDisconnect(net::PeerId peer, std::uint32_t data) {
    PeerSession* s = Find(peer);
    if (s == nullptr) return;
    // Only Ready peers are logged here. A peer in Dropping had its line when it was dropped, and
    // one that never sent a hello leaves without any.
    if (s->stage == PeerSession::Stage::Ready && data == net::kClientGoodbye) {
        log_.Info("disconnect " + s->Describe());
    } else if (s->stage == PeerSession::Stage::Ready) {
        log_.Info("connection lost " + s->Describe() +
                  ": no answer, or reliable data unacknowledged too long");
    }
    Erase(peer);
}

// The common end of Drop and RefuseHello, which queue their message first; the flush here sends it
// ahead of the disconnect. The session stays in sessions_, since callers further up still hold a
// reference to it, and goes with the disconnect event or after the deadline.
void RoomServer::StartDropping(PeerSession& s, ErrorCode code) {
    if (s.room != nullptr) LeaveRoom(s);
    outbox_.FlushOne(*transport_, s);
    transport_->Disconnect(s.peer, static_cast<std::uint32_t>(code));
    s.stage = PeerSession::Stage::Dropping;
    s.drop_deadline = Now() + kDropGrace;
    ++drops_;
}

void RoomServer::Drop(PeerSession& s, ErrorCode code, const std::string& reason) {
    // Makes repeated drops harmless: the first reason stands, and the peer is logged and counted
    // once.
    if (s.stage == PeerSession::Stage::Dropping) return;
    log_.Info("dropped " + s.Describe() + ": " + reason +
              (s.rejections > 0 ? " (" + std::to_string(s.rejections) + " refused messages)" : ""));
    outbox_.Send(s, net::Kicked{static_cast<std::uint16_t>(code), reason});
    StartDropping(s, code);
}

// Like Drop, but the client gets Refused in place of Kicked, for a hello that was recognised and
// cannot be accepted.
void RoomServer::RefuseHello(PeerSession& s, ErrorCode code, const std::string& reason) {
    log_.Info("refused " + s.Describe() + ": " + reason);
    outbox_.Send(s, net::Refused{static_cast<std::uint16_t>(code), reason});
    StartDropping(s, code);
}

// Drops peers that stay silent after connecting and cuts those whose drop deadline has passed. A
// peer dropped for its missing hello gets its own grace first and is cut in a later pass.
void RoomServer::Housekeeping(double now) {
    std::vector<net::PeerId> expired;
    for (auto& [peer, session] : sessions_) {
        if (session->stage == PeerSession::Stage::AwaitingHello &&
            now - session->connected_at > config_.limits.hello_timeout_seconds) {
            Drop(*session, ErrorCode::Timeout, "no hello in time");
        } else if (session->stage == PeerSession::Stage::Dropping && now > session->drop_deadline) {
            expired.push_back(peer);
        }
    }
    for (net::PeerId peer : expired) {
        // Erased at once without waiting for a disconnect event; should one still come,
        // OnDisconnect finds no session and returns.
        transport_->DisconnectNow(peer, 0);
        Erase(peer);
    }
    accounts_.Housekeeping(UnixNow());
}

// Checks run in a fixed order: session, size, protocol version, decoding, rate. The first one that
// fails ends the packet and drops the peer.
void RoomServer::OnReceive(net::PeerId peer, std::span<const std::uint8_t> bytes) {
    PeerSession* s = Find(peer);
    if (s == nullptr || s->stage == PeerSession::Stage::Dropping) return;
    if (bytes.size() > config_.limits.max_packet_bytes) {
        Drop(*s, ErrorCode::MalformedMessage,
             "oversized packet of " + std::to_string(bytes.size()) + " bytes");
        return;
    }
    if (s->stage == PeerSession::Stage::AwaitingHello) {
        // The version is read ahead of the full decoding, so a client of another version is told
        // about the mismatch and not about an unreadable message.
        const auto protocol = net::PeekHelloProtocol(bytes);
        if (!protocol) {
            Drop(*s, ErrorCode::BadHello, "the first message is not a hello");
            return;
        }
        if (*protocol != net::kProtocolVersion) {
            RefuseHello(*s, ErrorCode::ProtocolMismatch,
                        "protocol version " + std::to_string(*protocol) +
                            " is not supported; this server speaks version " +
                            std::to_string(net::kProtocolVersion));
            return;
        }
    }
    // A member reused from packet to packet, so it has to be emptied first. The loop below runs
    // over it, so no handler may decode another packet meanwhile.
    decoded_.clear();
    std::string error;
    // The whole packet is decoded before anything is acted on, so one bad message means that none
    // of its neighbours is carried out.
    if (!net::DecodeToServerPacket(bytes, decoded_, error)) {
        if (s->stage == PeerSession::Stage::AwaitingHello) {
            RefuseHello(*s, ErrorCode::BadHello, "unreadable hello: " + error);
        } else {
            Drop(*s, ErrorCode::MalformedMessage, error);
        }
        return;
    }
    messages_in_ += decoded_.size();
    // Charged by message, not by packet: a packet with 30 messages needs 30 tokens. If they are
    // not there, none of the 30 is handled.
    if (!s->messages.Take(static_cast<double>(decoded_.size()), Now())) {
        Drop(*s, ErrorCode::RateExceeded,
             "more than " + std::to_string(static_cast<int>(config_.limits.messages_per_second)) +
                 " messages per second");
        return;
    }
    for (net::ToServerMessage& message : decoded_) {
        // Any message can get its sender dropped, and the rest of the packet must then not be
        // acted on.
        if (s->stage == PeerSession::Stage::Dropping) break;
        Dispatch(*s, message);
    }
}

void RoomServer::Dispatch(PeerSession& s, net::ToServerMessage& message) {
    if (s.stage == PeerSession::Stage::AwaitingHello) {
        if (const auto* hello = std::get_if<net::Hello>(&message)) {
            OnHello(s, *hello);
        } else {
            Drop(s, ErrorCode::BadHello, "spoke before its hello");
        }
        return;
    }
    // The last branch takes every kind not named before it, so a message type added to the variant
    // without a branch of its own goes to the relay as room traffic.
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, net::Hello>) {
                Drop(s, ErrorCode::MalformedMessage, "a second hello");
            } else if constexpr (std::is_same_v<M, net::JoinLobby>) {
                OnJoinLobby(s, m);
            } else if constexpr (std::is_same_v<M, net::LeaveLobby>) {
                s.in_lobby = false;
                outbox_.Send(s, net::LobbyLeft{});
            } else if constexpr (std::is_same_v<M, net::CreateRoom>) {
                OnCreateRoom(s, m);
            } else if constexpr (std::is_same_v<M, net::JoinRoom>) {
                OnJoinRoom(s, m);
            } else if constexpr (std::is_same_v<M, net::JoinRandomRoom>) {
                OnJoinRandom(s, m);
            } else if constexpr (std::is_same_v<M, net::LeaveRoom>) {
                // RoomLeft is sent even when the peer was in no room, so a request to leave always
                // gets its answer.
                if (s.room != nullptr) LeaveRoom(s);
                outbox_.Send(s, net::RoomLeft{});
            } else if constexpr (std::is_same_v<M, net::SetNickname>) {
                OnSetNickname(s, m);
            } else if constexpr (std::is_same_v<M, net::GuestCreate> ||
                                 std::is_same_v<M, net::GuestSignIn> ||
                                 std::is_same_v<M, net::AccountSignOut> ||
                                 std::is_same_v<M, net::PlayerInfoRequest>) {
                if (auto verdict = accounts_.Handle(s, message)) {
                    // What the peer asked within its limits is answered before it goes.
                    ProcessAccounts();
                    Drop(s, verdict->code, verdict->reason);
                }
            } else if constexpr (!std::is_same_v<M, std::monostate>) {
                if (s.room == nullptr) {
                    // Late traffic of a room just left; only an instantiation
                    // needs an answer, so its sender can take the object back.
                    if constexpr (std::is_same_v<M, net::Instantiate>) {
                        if (!m.view_ids.empty()) {
                            outbox_.Send(s, net::InstantiateRefused{
                                                m.view_ids.front(),
                                                static_cast<std::uint16_t>(ErrorCode::NotInRoom)});
                        }
                    }
                    return;
                }
                // The relay returns a verdict only when the sender is to be dropped, with the code
                // and reason to give.
                if (auto verdict = relay_.Handle(*s.room, s, message, Now(), ServerTimeMs())) {
                    Drop(s, verdict->code, verdict->reason);
                }
            }
        },
        message);
}

void RoomServer::OnHello(PeerSession& s, const net::Hello& m) {
    // Members see each other's names as the game shows its own: nothing invisible or
    // direction-changing, and never an empty name.
    s.nickname = CleanNameOr(m.nickname, static_cast<int>(net::kNicknameText.max_bytes), "Guest");
    s.app_version = m.app_version;
    s.region = m.region.empty() ? config_.region : m.region;
    // The separator keeps pairs apart that would otherwise join to the same text: version "1.1"
    // with region "0eu" and version "1.10" with region "eu" would both read "1.10eu". Rooms are
    // found only within one space.
    s.space = s.app_version + '\x1f' + s.region;
    s.stage = PeerSession::Stage::Ready;
    log_.Info("hello " + s.Describe() + " (app " + s.app_version + ", region " + s.region + ")");
    outbox_.Send(s, net::Welcome{net::kProtocolVersion, TESS_VERSION, s.region, ServerTimeMs()});
}

void RoomServer::OnSetNickname(PeerSession& s, const net::SetNickname& m) {
    s.nickname = CleanNameOr(m.nickname, static_cast<int>(net::kNicknameText.max_bytes), "Guest");
    // Outside a room nobody needs telling; the stored name is there for the next join.
    if (s.room == nullptr) return;
    // The relay gets the session and not the name, so the nickname has to be stored before this
    // call.
    relay_.SetNickname(*s.room, s);
    // The sender shows the name it sent; when cleaning changed it, it hears what the others see.
    if (s.nickname != m.nickname) outbox_.Send(s, net::MemberNickname{s.actor, s.nickname});
}

// ---- lobbies and rooms ----------------------------------------------------------------

void RoomServer::Fail(PeerSession& s, RequestOperation operation, ErrorCode code,
                      const std::string& message) {
    log_.Info("refused " + s.Describe() + ": " + message);
    SendFailure(s, operation, code, message);
}

// Answers without logging. Fail adds a log line every time, while TakeJoin uses this directly to
// keep its log lines limited.
void RoomServer::SendFailure(PeerSession& s, RequestOperation operation, ErrorCode code,
                             const std::string& message) {
    outbox_.Send(s, net::RequestFailed{static_cast<std::uint8_t>(operation),
                                       static_cast<std::uint16_t>(code), message});
}

// Every join costs the room's members a join and a leave and the joiner a
// replay, so a peer's joins are paced whatever it does in between.
bool RoomServer::TakeJoin(PeerSession& s, RequestOperation operation) {
    // The token is taken before the request is looked at, so joins that fail later are paid for
    // too. Running out refuses the request but does not drop the peer.
    if (s.joins.Take(1, Now())) return true;
    const std::string message = "more than " +
                                std::to_string(static_cast<int>(config_.limits.joins_per_second)) +
                                " room joins per second";
    ++s.rejections;
    if (s.rejections_logged < kJoinRefusalsLogged) {
        ++s.rejections_logged;
        log_.Info("refused " + s.Describe() + ": " + message);
    }
    SendFailure(s, operation, ErrorCode::RateExceeded, message);
    return false;
}

void RoomServer::OnJoinLobby(PeerSession& s, const net::JoinLobby& m) {
    if (s.room != nullptr) {
        Fail(s, RequestOperation::JoinLobby, ErrorCode::AlreadyInRoom, "already in a room");
        return;
    }
    // The lobby is only noted in the session; it decides where the peer's new rooms are listed and
    // where random joins search. Joining another lobby replaces it.
    s.in_lobby = true;
    s.lobby = LobbyKey{m.name, static_cast<LobbyKind>(m.kind)};
    outbox_.Send(s, net::LobbyJoined{m.name, m.kind});
}

// Turns the low 48 bits of one random draw into 12 hex digits, lowest digit first, so a draw
// ending in 0x2f starts the name with "f2". Draws again while the name is taken in this space.
std::string RoomServer::NewRoomName(const std::string& space) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (;;) {
        std::string name = "room-";
        std::uint64_t bits = rng_();
        for (int i = 0; i < 12; ++i, bits >>= 4) name.push_back(kDigits[bits & 15]);
        if (rooms_.Find(space, name) == nullptr) return name;
    }
}

// Null when the room limit is reached or the name is taken. Callers check the name beforehand, so
// they report null as a full server.
Room* RoomServer::CreateRoomFor(PeerSession& s, const std::string& name,
                                net::RoomOptionsRecord options) {
    if (static_cast<int>(rooms_.Count()) >= config_.limits.max_rooms) return nullptr;
    // A peer in no lobby uses the default key. OnJoinRandom picks its lobby by the same rule, so
    // rooms created this way can be found that way.
    const LobbyKey lobby = s.in_lobby ? s.lobby : LobbyKey{};
    Room* room = rooms_.Create(s.space, name, lobby, options, config_.limits.max_room_members);
    if (room != nullptr) {
        log_.Info("room \"" + name + "\" created by " + s.Describe() + " in lobby \"" + lobby.name +
                  "\" (capacity " + std::to_string(room->Capacity()) + ")");
    }
    return room;
}

void RoomServer::TryJoin(PeerSession& s, Room& room, RequestOperation operation) {
    if (!room.IsOpen()) {
        Fail(s, operation, ErrorCode::RoomClosed, "room \"" + room.Name() + "\" is closed");
        return;
    }
    if (room.IsFull()) {
        Fail(s, operation, ErrorCode::RoomFull, "room \"" + room.Name() + "\" is full");
        return;
    }
    // Can fail although a seat is free: numbers of members who left rest for a while, and one
    // whose objects remain is not given out either.
    if (!relay_.Join(room, s, false, Now())) {
        Fail(s, operation, ErrorCode::RoomFull,
             "room \"" + room.Name() + "\" has no actor number left");
    }
}

void RoomServer::JoinCreated(PeerSession& s, Room& room, RequestOperation operation) {
    if (!relay_.Join(room, s, true, Now())) {
        // Rooms are otherwise removed when their last member leaves, so one that nobody managed to
        // enter would stay for good. `room` is gone after this line.
        rooms_.Remove(&room);
        Fail(s, operation, ErrorCode::ServerFull, "the room could not be entered");
    }
}

void RoomServer::OnCreateRoom(PeerSession& s, const net::CreateRoom& m) {
    if (!TakeJoin(s, RequestOperation::CreateRoom)) return;
    if (s.room != nullptr) {
        Fail(s, RequestOperation::CreateRoom, ErrorCode::AlreadyInRoom, "already in a room");
        return;
    }
    const std::string name = m.name.empty() ? NewRoomName(s.space) : m.name;
    if (Room* existing = rooms_.Find(s.space, name)) {
        if (m.join_if_exists) {
            // Once the room exists this counts as a join, so failures are reported under JoinRoom
            // and not CreateRoom.
            TryJoin(s, *existing, RequestOperation::JoinRoom);
        } else {
            Fail(s, RequestOperation::CreateRoom, ErrorCode::RoomNameTaken,
                 "a room named \"" + name + "\" exists");
        }
        return;
    }
    Room* room = CreateRoomFor(s, name, m.options);
    if (room == nullptr) {
        Fail(s, RequestOperation::CreateRoom, ErrorCode::ServerFull,
             "the server holds too many rooms");
        return;
    }
    JoinCreated(s, *room, RequestOperation::CreateRoom);
}

void RoomServer::OnJoinRoom(PeerSession& s, const net::JoinRoom& m) {
    if (!TakeJoin(s, RequestOperation::JoinRoom)) return;
    if (s.room != nullptr) {
        Fail(s, RequestOperation::JoinRoom, ErrorCode::AlreadyInRoom, "already in a room");
        return;
    }
    // Searched within the peer's own space: a room of the same name under another app version or
    // region counts as not found.
    Room* room = rooms_.Find(s.space, m.name);
    if (room == nullptr) {
        Fail(s, RequestOperation::JoinRoom, ErrorCode::RoomNotFound,
             "no room named \"" + m.name + "\"");
        return;
    }
    TryJoin(s, *room, RequestOperation::JoinRoom);
}

void RoomServer::OnJoinRandom(PeerSession& s, const net::JoinRandomRoom& m) {
    if (!TakeJoin(s, RequestOperation::JoinRandomRoom)) return;
    if (s.room != nullptr) {
        Fail(s, RequestOperation::JoinRandomRoom, ErrorCode::AlreadyInRoom, "already in a room");
        return;
    }
    const LobbyKey lobby = s.in_lobby ? s.lobby : LobbyKey{};
    if (!FiltersAllowed(lobby.kind, m.filters)) {
        Fail(s, RequestOperation::JoinRandomRoom, ErrorCode::InvalidRequest,
             "a default lobby matches on equality only");
        return;
    }
    if (Room* room = PickRoom(rooms_.RoomsInLobby(s.space, lobby), m, rng_)) {
        // If the picked room refuses the peer, the request fails; it neither tries another room
        // nor goes on to create one.
        TryJoin(s, *room, RequestOperation::JoinRandomRoom);
        return;
    }
    if (!m.create_if_none) {
        Fail(s, RequestOperation::JoinRandomRoom, ErrorCode::NoMatchFound,
             "no open room in lobby \"" + lobby.name + "\" matches");
        return;
    }
    const std::string name = m.create_name.empty() ? NewRoomName(s.space) : m.create_name;
    // Checked here so that a taken name is not reported as a full server. Unlike OnCreateRoom, an
    // existing room of that name is never joined, as it did not come from the match.
    if (rooms_.Find(s.space, name) != nullptr) {
        Fail(s, RequestOperation::JoinRandomRoom, ErrorCode::RoomNameTaken,
             "a room named \"" + name + "\" exists");
        return;
    }
    Room* room = CreateRoomFor(s, name, m.create_options);
    if (room == nullptr) {
        Fail(s, RequestOperation::JoinRandomRoom, ErrorCode::ServerFull,
             "the server holds too many rooms");
        return;
    }
    JoinCreated(s, *room, RequestOperation::JoinRandomRoom);
}

// Needs s.room to be set; callers check it. The pointer is kept locally so that the steps after
// Leave do not depend on the session's own copy.
void RoomServer::LeaveRoom(PeerSession& s) {
    Room* room = s.room;
    relay_.Leave(*room, s, Now());
    if (room->Empty()) {
        // Logged before the removal, because the registry owns the room and its name goes with it.
        log_.Info("room \"" + room->Name() + "\" closed");
        rooms_.Remove(room);
    }
}

}  // namespace tess::server
