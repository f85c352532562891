// Relay throughput: tessmara-server relaying 8-member rooms of character
// streams, against a bare ENet fan-out echo written for this benchmark, on
// the same machine in the same run and under the same offered load. Prints
// the ratio of stream messages delivered per second (goal: at least 0.7).
//
// The echo server forwards every packet it receives, untouched, to the
// other members of its group of 8: no decoding, no checks, no stamping. The
// relay decodes, checks ownership, stamps the sender and re-packs.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/protocol_codec.h"
#include "platform/net/transport.h"
#include "server/bots/synthetic_character.h"
#include "server/room_server.h"

namespace {

using namespace tess;
using Clock = std::chrono::steady_clock;

constexpr int kRoomSize = 8;
constexpr int kRooms = 8;
constexpr int kClients = kRoomSize * kRooms;
// Must divide kClients: RunLoad gives each thread 64 / 4 = 16 clients, and a remainder would have
// no thread to serve it.
constexpr int kDriverThreads = 4;
constexpr double kWarmup = 0.5;
constexpr double kMeasure = 3.0;

double Since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// ---- the bare echo -------------------------------------------------------------

class EchoServer {
public:
    EchoServer() {
        std::string error;
        net::TransportOptions options;
        options.max_peers = kClients + 8;
        transport_ = net::Transport::Listen("127.0.0.1", 0, options, error);
    }
    std::uint16_t Port() const { return transport_->Port(); }
    // Answers events until stop is set. Each pass drains what is already pending, and one Flush
    // then serves all its forwards.
    void Run(const std::atomic<bool>& stop) {
        std::vector<net::PeerId> others;
        while (!stop.load()) {
            net::TransportEvent e;
            bool have = transport_->Service(e, 1);
            while (have) {
                if (e.type == net::TransportEvent::Type::Connect) {
                    groups_.push_back(e.peer);
                } else if (e.type == net::TransportEvent::Type::Receive) {
                    const std::size_t index = IndexOf(e.peer);
                    // Integer division rounds down to the start of the group: index 13 gives 8, so
                    // the packet goes to positions 8 to 15 except 13. The size check covers a last
                    // group that is still filling.
                    const std::size_t first = index / kRoomSize * kRoomSize;
                    others.clear();
                    for (std::size_t i = first; i < first + kRoomSize && i < groups_.size(); ++i) {
                        if (i != index) others.push_back(groups_[i]);
                    }
                    transport_->SendToMany(others, e.channel, e.data);
                }
                have = transport_->CheckEvents(e);
            }
            transport_->Flush();
        }
    }

private:
    std::size_t IndexOf(net::PeerId peer) const {
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            if (groups_[i] == peer) return i;
        }
        return 0;
    }
    std::unique_ptr<net::Transport> transport_;
    std::vector<net::PeerId> groups_;  // in connection order; each 8 form a group
};

// ---- the load ------------------------------------------------------------------

struct Client {
    std::unique_ptr<net::Transport> transport;
    net::PeerId peer;
    bool connected = false;
    // Atomic because the main thread polls it while a driver thread sets it. It also makes Client
    // immovable, so the vector of clients is sized once and never grows.
    std::atomic<bool> ready{false};  // in its room with its character (relay) or connected (echo)
    std::vector<std::uint8_t> stream_packet;
    // Written only by the client's own driver thread while the load runs and summed after the
    // join, so it needs no atomic.
    std::uint64_t delivered = 0;
};

// Encodes one Stream message with a single entry. The echo side relies on this: it counts packets,
// and one packet is one character's update.
std::vector<std::uint8_t> StreamPacket(std::int32_t view, int seed) {
    StreamWriter w(net::kStreamValues.max_count);
    bots::WriteSyntheticCharacter(w, 1.0, seed);
    std::vector<std::uint8_t> bytes;
    net::EncodeMessage(bytes, net::Stream{{{view, w.Values()}}});
    return bytes;
}

// Sends one message on the channel its type names and flushes at once, so a handshake step does
// not wait for the end of the driver's pass.
template <class M>
void SendMessage(Client& c, const M& message) {
    std::vector<std::uint8_t> bytes;
    net::EncodeMessage(bytes, message);
    c.transport->Send(c.peer, M::kChannel, bytes);
    c.transport->Flush();
}

// Relay clients speak the protocol far enough to stream: hello, room, character.
void HandleRelayPacket(Client& c, int index, std::span<const std::uint8_t> data, bool counting) {
    std::vector<net::ToClientMessage> messages;
    std::string error;
    if (!net::DecodeToClientPacket(data, messages, error)) return;
    for (const net::ToClientMessage& m : messages) {
        // The server's replies drive the steps: Welcome leads to the room request, RoomJoined to
        // the character and its packet. The room name comes from the client index, so clients 8 to
        // 15 all ask for bench-1.
        if (std::holds_alternative<net::Welcome>(m)) {
            net::RoomOptionsRecord options{kRoomSize, true, true, {}};
            SendMessage(
                c, net::CreateRoom{"bench-" + std::to_string(index / kRoomSize), options, true});
        } else if (const auto* joined = std::get_if<net::RoomJoined>(&m)) {
            // The actor number is known only after joining, so neither the view id nor the packet
            // that carries it can be built earlier.
            const std::int32_t view = joined->local_actor * kViewIdBlock + 1;
            SendMessage(c, net::Instantiate{{view}, "PlayerPref", {}, {}, 0, false, 0, {}});
            c.stream_packet = StreamPacket(view, index);
            // Set last, when stream_packet is filled, since the main thread opens the load on this
            // flag.
            c.ready = true;
        } else if (const auto* stream = std::get_if<net::StreamFrom>(&m)) {
            // Counts entries, not messages, so the figure stays comparable when one message
            // carries the streams of several characters.
            if (counting) c.delivered += stream->entries.size();
        }
    }
}

struct Result {
    double delivered_per_second = 0;
    double offered_per_second = 0;
};

// Runs one load: connects 64 clients, waits for them to be ready, lets the traffic settle for
// kWarmup and counts deliveries for kMeasure. The relay flag selects whether clients speak the
// protocol or merely connect.
Result RunLoad(std::uint16_t port, bool relay, double per_client_rate) {
    std::vector<Client> clients(kClients);
    for (int i = 0; i < kClients; ++i) {
        std::string error;
        clients[i].transport = net::Transport::Client(net::TransportOptions{}, error);
        clients[i].peer = clients[i].transport->Connect("127.0.0.1", port, 0, error);
        if (!relay) clients[i].stream_packet = StreamPacket(10001, i);
    }
    std::atomic<bool> counting{false};
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    // Body of one driver thread, serving clients first to last - 1. No other thread touches their
    // transports until the join, so they need no lock.
    auto drive = [&](int first, int last) {
        const auto t0 = Clock::now();
        std::vector<double> sent(static_cast<std::size_t>(last - first), 0.0);
        while (!stop.load()) {
            const double now = Since(t0);
            const bool all_ready = ready.load() >= kClients;
            for (int i = first; i < last; ++i) {
                Client& c = clients[static_cast<std::size_t>(i)];
                net::TransportEvent e;
                bool have = c.transport->Service(e, 0);
                while (have) {
                    if (e.type == net::TransportEvent::Type::Connect) {
                        c.connected = true;
                        if (relay) {
                            std::vector<std::uint8_t> hello;
                            net::EncodeMessage(
                                hello, net::Hello{net::kProtocolMagic, net::kProtocolVersion,
                                                  "bench", "c" + std::to_string(i), ""});
                            c.transport->Send(c.peer, net::Channel::Reliable, hello);
                        } else {
                            c.ready = true;
                        }
                    } else if (e.type == net::TransportEvent::Type::Receive) {
                        if (relay) {
                            HandleRelayPacket(c, i, e.data, counting.load());
                        } else if (counting.load()) {
                            ++c.delivered;
                        }
                    }
                    have = c.transport->CheckEvents(e);
                }
                // Sends at the offered rate once every client of the run is ready.
                if (all_ready) {
                    double& budget = sent[static_cast<std::size_t>(i - first)];
                    const double due = now * per_client_rate;
                    // Caps the backlog at one second's worth. If the gate opens 2 s after t0 at
                    // 1000 per second, due is 2000 and the budget jumps from 0 to 1000, so 1000
                    // packets go out at once, not 2000. The cap also holds when a thread falls
                    // behind later.
                    if (budget < due - per_client_rate) budget = due - per_client_rate;
                    while (budget < due) {
                        c.transport->Send(c.peer, net::Channel::Unreliable, c.stream_packet);
                        budget += 1.0;
                    }
                }
                c.transport->Flush();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    // The main thread watches readiness and starts the load for everyone at once.
    std::vector<std::thread> threads;
    const int per_thread = kClients / kDriverThreads;
    for (int t = 0; t < kDriverThreads; ++t)
        threads.emplace_back(drive, t * per_thread, (t + 1) * per_thread);
    const auto t0 = Clock::now();
    while (Since(t0) < 10.0) {
        int n = 0;
        for (const Client& c : clients) n += c.ready ? 1 : 0;
        if (n == kClients) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(200));  // the last characters reach every member
    // This is a gate rather than a running count: it goes from 0 to kClients in this one store.
    ready.store(kClients);
    // Keeps the opening burst of the catch-up ahead of the counted window.
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarmup));
    counting.store(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasure));
    counting.store(false);
    stop.store(true);
    // After the join no thread writes delivered or uses the transports, so the main thread may do
    // both.
    for (std::thread& t : threads) t.join();

    std::uint64_t delivered = 0;
    for (const Client& c : clients) delivered += c.delivered;
    // The servers stay up for the next load and take at most 72 peers, so these 64 have to leave
    // before 64 more connect.
    for (Client& c : clients) {
        c.transport->DisconnectNow(c.peer, 0);
        c.transport->Flush();
    }
    Result r;
    r.delivered_per_second = static_cast<double>(delivered) / kMeasure;
    // Counts deliveries, not sends: a rate of 1000 gives 1000 * 64 * 7 = 448,000 per second.
    r.offered_per_second = per_client_rate * kClients * (kRoomSize - 1);
    return r;
}

}  // namespace

int main() {
    Log log;
    server::ServerConfig config;
    config.bind = "127.0.0.1";
    config.port = 0;
    config.db = ":memory:";
    config.max_peers = kClients + 8;
    config.log_to_stderr = false;
    config.limits.messages_per_second = 1e9;  // the load is far above a player's
    config.limits.message_burst = 1e9;
    std::string error;
    auto relay = server::RoomServer::Create(config, log, error);
    if (!relay) {
        std::fprintf(stderr, "relay: %s\n", error.c_str());
        return 1;
    }
    EchoServer echo;
    std::atomic<bool> stop{false};
    std::thread relay_thread([&] {
        while (!stop.load()) relay->Poll(1);
    });
    std::thread echo_thread([&] { echo.Run(stop); });

    std::printf("relay throughput: %d rooms of %d, synthetic character streams, %.0f s per load\n",
                kRooms, kRoomSize, kMeasure);
    std::printf("%14s %16s %16s %8s\n", "offered/s", "echo msgs/s", "relay msgs/s", "ratio");
    // Echo and relay take the same load one after the other, so their clients do not compete.
    // Dividing by the echo's figure, not the offered one, lets limits of the machine and the
    // driver threads weigh on both sides.
    for (const double rate : {1000.0, 4000.0, 8000.0, 16000.0}) {
        const Result e = RunLoad(echo.Port(), false, rate);
        const Result r = RunLoad(relay->Port(), true, rate);
        std::printf("%14.0f %16.0f %16.0f %8.2f\n", e.offered_per_second, e.delivered_per_second,
                    r.delivered_per_second, r.delivered_per_second / e.delivered_per_second);
    }
    stop.store(true);
    relay_thread.join();
    echo_thread.join();
    std::printf("goal: ratio at least 0.70 at every load\n");
    return 0;
}
