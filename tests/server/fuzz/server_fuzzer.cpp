// libFuzzer target for the whole room server: accounts, lobbies, matchmaking,
// rooms and the relay, in process. The input is a script of peer events:
// several peers connect, send packets, acknowledge what they were sent (or
// never do), disconnect, and time passes. The server must survive every
// script, keep its queues within their bounds, and send only packets that
// decode.
//
// Script: a sequence of operations, each one byte `b` and its operands.
//   peer = b & 3, channel = unreliable when b & 0x80
//   (b >> 2) % 6: 0 connect, 1 disconnect, 2 packet (u16 length, bytes),
//                 3 wait (u8 × 25 ms), 4 acknowledge, 5 poll

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/protocol_codec.h"
#include "platform/net/transport.h"
#include "server/room_server.h"

namespace net = tess::net;

namespace {

constexpr int kPeers = 4;

// The server's side of the network with no sockets: events come from the
// script, packets sent are decoded and tallied as unacknowledged until the
// script acknowledges them.
class MemoryHost final : public net::PeerHost {
public:
    struct Peer {
        std::uint32_t generation = 0;
        bool connected = false;  // as the server knows it
        net::PeerQueue queued;
    };

    void Connect(int i) {
        Peer& p = peers_[i];
        if (p.connected) return;
        ++p.generation;
        p.connected = true;
        Push(net::TransportEvent::Type::Connect, i, {});
    }
    void Disconnect(int i) {
        if (!peers_[i].connected) return;
        Close(i);
        Push(net::TransportEvent::Type::Disconnect, i, {});
    }
    void Receive(int i, net::Channel channel, std::span<const std::uint8_t> bytes) {
        if (!peers_[i].connected) return;
        Push(net::TransportEvent::Type::Receive, i, bytes, channel);
    }
    void Acknowledge(int i) {
        total_.bytes -= peers_[i].queued.bytes;
        total_.packets -= peers_[i].queued.packets;
        peers_[i].queued = {};
    }

    bool Service(net::TransportEvent& event, int) override { return CheckEvents(event); }
    bool CheckEvents(net::TransportEvent& event) override {
        if (events_.empty()) return false;
        held_ = std::move(events_.front());
        events_.pop_front();
        event = held_.event;
        event.data = held_.bytes;
        return true;
    }
    bool Send(net::PeerId id, net::Channel, std::span<const std::uint8_t> bytes) override {
        const int i = Index(id);
        if (i < 0) return false;
        std::vector<net::ToClientMessage> decoded;
        std::string error;
        // Whatever the server says must be a packet a client can read.
        if (!net::DecodeToClientPacket(bytes, decoded, error)) std::abort();
        peers_[i].queued.bytes += bytes.size();
        peers_[i].queued.packets += 1;
        total_.bytes += bytes.size();
        total_.packets += 1;
        return true;
    }
    void Flush() override {}
    void Disconnect(net::PeerId id, std::uint32_t) override { EndFromServer(id, true); }
    void DisconnectNow(net::PeerId id, std::uint32_t) override { EndFromServer(id, false); }
    void DisconnectDiscarding(net::PeerId id, std::uint32_t) override { EndFromServer(id, true); }
    net::PeerQueue QueuedFor(net::PeerId id) const override {
        const int i = Index(id);
        return i < 0 ? net::PeerQueue{} : peers_[i].queued;
    }
    net::PeerQueue QueuedTotal() const override { return total_; }
    std::string AddressOf(net::PeerId id) const override {
        // Two addresses, so that limits per address meet both cases.
        return "10.0.0." + std::to_string(id.slot % 2) + ":" + std::to_string(4000 + id.slot);
    }
    std::uint16_t Port() const override { return 1; }

private:
    struct Pending {
        net::TransportEvent event;
        std::vector<std::uint8_t> bytes;
    };

    int Index(net::PeerId id) const {
        if (id.slot >= kPeers) return -1;
        const Peer& p = peers_[id.slot];
        return p.connected && p.generation == id.generation ? static_cast<int>(id.slot) : -1;
    }
    void Push(net::TransportEvent::Type type, int i, std::span<const std::uint8_t> bytes,
              net::Channel channel = net::Channel::Reliable) {
        Pending p;
        p.event.type = type;
        p.event.peer = net::PeerId{static_cast<std::uint32_t>(i), peers_[i].generation};
        p.event.channel = channel;
        p.bytes.assign(bytes.begin(), bytes.end());
        events_.push_back(std::move(p));
    }
    void Close(int i) {
        Acknowledge(i);
        peers_[i].connected = false;
    }
    // A goodbye the server started: the connection ends, with an event unless at once.
    void EndFromServer(net::PeerId id, bool with_event) {
        const int i = Index(id);
        if (i < 0) return;
        Close(i);
        if (with_event) Push(net::TransportEvent::Type::Disconnect, i, {});
    }

    Peer peers_[kPeers];
    net::PeerQueue total_;
    std::deque<Pending> events_;
    Pending held_;
};

class Script {
public:
    explicit Script(std::span<const std::uint8_t> data) : data_(data) {}
    bool Done() const { return at_ >= data_.size(); }
    std::uint8_t Byte() { return Done() ? 0 : data_[at_++]; }
    std::span<const std::uint8_t> Take(std::size_t n) {
        n = std::min(n, data_.size() - at_);
        const auto out = data_.subspan(at_, n);
        at_ += n;
        return out;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

tess::server::ServerConfig FuzzConfig() {
    tess::server::ServerConfig config;
    config.db = ":memory:";
    config.max_peers = kPeers;
    config.log_to_stderr = false;
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto owned = std::make_unique<MemoryHost>();
    MemoryHost& host = *owned;
    double now = 0;
    tess::Log log;
    log.SetCapacity(256);
    std::string error;
    auto server = tess::server::RoomServer::Create(FuzzConfig(), log, std::move(owned),
                                                   [&now] { return now; }, error);
    if (!server) std::abort();

    Script script(std::span<const std::uint8_t>(data, size));
    while (!script.Done()) {
        const std::uint8_t b = script.Byte();
        const int peer = b & 3;
        switch ((b >> 2) % 6) {
            case 0:
                host.Connect(peer);
                break;
            case 1:
                host.Disconnect(peer);
                break;
            case 2: {
                const std::size_t n = script.Byte() | (std::size_t{script.Byte()} << 8);
                host.Receive(peer, (b & 0x80) ? net::Channel::Unreliable : net::Channel::Reliable,
                             script.Take(n));
                break;
            }
            case 3:
                now += script.Byte() * 0.025;
                break;
            case 4:
                host.Acknowledge(peer);
                break;
            default:
                break;
        }
        server->Poll(0);
    }
    // Long enough for every timeout and grace to run out.
    for (int i = 0; i < 8; ++i) {
        now += 5.0;
        server->Poll(0);
    }
    const tess::server::ServerFigures figures = server->Figures();
    // To see what a crashing input did: TESS_FUZZ_LOG=1 server_fuzzer crash-file
    if (std::getenv("TESS_FUZZ_LOG") != nullptr) {
        for (const tess::Log::Line& line : log.Lines()) std::fprintf(stderr, "%s\n", line.text.c_str());
    }
    if (figures.sessions > static_cast<std::size_t>(kPeers) || figures.members > figures.sessions)
        std::abort();
    return 0;
}
