#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/protocol_codec.h"
#include "platform/net/transport.h"
#include "server/room_server.h"

namespace tess::testing {

// The server's side of the network with no sockets, for tests that drive the
// server's clock: the test connects peers and hands the server their packets;
// what the server sends is decoded and kept per peer. A peer that ignores
// goodbyes never answers the server's disconnect, as one gone silent would not.
class MemoryHost final : public net::PeerHost {
public:
    struct Peer {
        std::uint32_t generation = 0;
        bool connected = false;  // as the server knows it
        bool ignores_goodbyes = false;
        net::PeerQueue queued;
        std::vector<net::ToClientMessage> received;
    };

    explicit MemoryHost(int peers) : peers_(static_cast<std::size_t>(peers)) {}

    Peer& At(int i) { return peers_.at(static_cast<std::size_t>(i)); }

    void Connect(int i) {
        Peer& p = At(i);
        ++p.generation;
        p.connected = true;
        Push(net::TransportEvent::Type::Connect, i, {});
    }
    template <class M>
    void Receive(int i, const M& message) {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(net::EncodeMessage(bytes, message));
        Push(net::TransportEvent::Type::Receive, i, bytes, M::kChannel);
    }
    template <class M>
    const M* Last(int i) {
        auto& received = At(i).received;
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (const auto* m = std::get_if<M>(&*it)) return m;
        }
        return nullptr;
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
        std::string error;
        EXPECT_TRUE(net::DecodeToClientPacket(bytes, At(i).received, error)) << error;
        At(i).queued.bytes += bytes.size();
        At(i).queued.packets += 1;
        return true;
    }
    void Flush() override {}
    void Disconnect(net::PeerId id, std::uint32_t) override { EndFromServer(id, true); }
    void DisconnectNow(net::PeerId id, std::uint32_t) override { EndFromServer(id, false); }
    void DisconnectDiscarding(net::PeerId id, std::uint32_t) override { EndFromServer(id, true); }
    net::PeerQueue QueuedFor(net::PeerId id) const override {
        const int i = Index(id);
        return i < 0 ? net::PeerQueue{} : peers_[static_cast<std::size_t>(i)].queued;
    }
    net::PeerQueue QueuedTotal() const override {
        net::PeerQueue total;
        for (const Peer& p : peers_) {
            total.bytes += p.queued.bytes;
            total.packets += p.queued.packets;
        }
        return total;
    }
    std::string AddressOf(net::PeerId id) const override {
        return "10.0.0.1:" + std::to_string(4000 + id.slot);
    }
    std::uint16_t Port() const override { return 1; }

private:
    struct Pending {
        net::TransportEvent event;
        std::vector<std::uint8_t> bytes;
    };

    int Index(net::PeerId id) const {
        if (id.slot >= peers_.size()) return -1;
        const Peer& p = peers_[id.slot];
        return p.connected && p.generation == id.generation ? static_cast<int>(id.slot) : -1;
    }
    void Push(net::TransportEvent::Type type, int i, std::span<const std::uint8_t> bytes,
              net::Channel channel = net::Channel::Reliable) {
        Pending p;
        p.event.type = type;
        p.event.peer = net::PeerId{static_cast<std::uint32_t>(i), At(i).generation};
        p.event.channel = channel;
        p.bytes.assign(bytes.begin(), bytes.end());
        events_.push_back(std::move(p));
    }
    // A goodbye the server started: the connection ends, with an event unless at once
    // or the peer never answers.
    void EndFromServer(net::PeerId id, bool with_event) {
        const int i = Index(id);
        if (i < 0) return;
        Peer& p = At(i);
        if (p.ignores_goodbyes && with_event) return;
        p.connected = false;
        p.queued = {};
        if (with_event) Push(net::TransportEvent::Type::Disconnect, i, {});
    }

    std::vector<Peer> peers_;
    std::deque<Pending> events_;
    Pending held_;
};

// A room server over a MemoryHost and a clock the test sets. A clock read over and
// over without the test moving it means a wait that would never end on a clock that
// stands still: the clock then jumps an hour so the test fails instead of hanging.
class MemoryServer {
public:
    static constexpr int kStallReads = 100000;

    MemoryServer(int peers, double start_seconds) : now_(start_seconds) {
        auto host = std::make_unique<MemoryHost>(peers);
        host_ = host.get();
        server::ServerConfig config;
        config.db = ":memory:";
        config.max_peers = peers;
        config.log_to_stderr = false;
        std::string error;
        server_ = server::RoomServer::Create(
            config, log_, std::move(host), [this] { return Read(); }, error);
        EXPECT_TRUE(server_) << error;
    }

    MemoryHost& Host() { return *host_; }
    server::RoomServer& Server() { return *server_; }
    void Destroy() { server_.reset(); }
    void SetNow(double seconds) {
        now_ = seconds;
        reads_ = 0;
    }
    // The clock was read kStallReads times without moving.
    bool Stalled() const { return stalled_; }

    // Connects peer `i` and says hello with `nickname`.
    void Hello(int i, const std::string& nickname) {
        host_->Connect(i);
        host_->Receive(
            i, net::Hello{net::kProtocolMagic, net::kProtocolVersion, TESS_VERSION, nickname, ""});
        server_->Poll(0);
    }

private:
    double Read() {
        if (++reads_ > kStallReads) {
            stalled_ = true;
            now_ += 3600;
            reads_ = 0;
        }
        return now_;
    }

    double now_;
    int reads_ = 0;
    bool stalled_ = false;
    Log log_;
    MemoryHost* host_ = nullptr;
    std::unique_ptr<server::RoomServer> server_;
};

}  // namespace tess::testing
