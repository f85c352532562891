/*
 * Runs a room server in the test's own process and connects clients to it over loopback sockets.
 * TestClient goes through the real NetClient, while RawPeer builds and decodes packets itself and
 * keeps the messages it receives. Nothing here moves on its own: a helper such as PumpUntil must
 * poll the server and service the clients until the awaited state shows. The server has to be
 * started before a client is made, because clients connect to the port it reports. Room tests
 * derive from ServerTest, and PlayingPairTest adds two members that stream to each other.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/net_client.h"
#include "platform/net/protocol_codec.h"
#include "platform/net/recording_listener.h"
#include "platform/net/transport.h"
#include "server/room_server.h"

namespace tess::testing {

inline server::ServerConfig TestServerConfig() {
    server::ServerConfig config;
    config.bind = "127.0.0.1";
    config.port = 0;  // the system picks a free one
    // SQLite's name for a database held in memory, so a test leaves no file behind. Tests that
    // need accounts to survive a server restart set a path instead.
    config.db = ":memory:";
    config.max_peers = 64;
    return config;
}

// A member of the test: a NetClient with its own log and a recording listener.
struct TestClient {
    // Declared before net, which is constructed from it and destroyed before it.
    Log log;
    NetClient net{log};
    RecordingListener listener;
    std::string nickname;

    explicit TestClient(std::string name) : nickname(std::move(name)) {
        // net is given the address of a member, so a TestClient must not move; the fixture holds
        // each one through a unique_ptr.
        net.SetListener(&listener);
    }
};

// A client that speaks raw bytes to the server, to play the attacker.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t port) {
        std::string error;
        transport_ = net::Transport::Client(net::TransportOptions{}, error);
        // This only begins the connection. `connected` turns true later, when Service takes the
        // Connect event.
        peer_ = transport_->Connect("127.0.0.1", port, 0, error);
    }

    void Service() {
        net::TransportEvent event;
        // A zero timeout keeps the single test thread from blocking here. The loop then drains the
        // events already queued through CheckEvents.
        bool have = transport_->Service(event, 0);
        while (have) {
            if (event.type == net::TransportEvent::Type::Connect) connected = true;
            if (event.type == net::TransportEvent::Type::Disconnect) {
                disconnected = true;
                disconnect_data = event.disconnect_data;
            }
            if (event.type == net::TransportEvent::Type::Receive) {
                std::string error;
                std::vector<net::ToClientMessage> decoded;
                // One packet can carry several messages, appended in order. If decoding fails,
                // nothing from that packet is recorded and no failure is raised.
                if (net::DecodeToClientPacket(event.data, decoded, error)) {
                    for (auto& m : decoded) received.push_back(std::move(m));
                }
            }
            have = transport_->CheckEvents(event);
        }
    }

    void SendBytes(std::span<const std::uint8_t> bytes,
                   net::Channel channel = net::Channel::Reliable) {
        transport_->Send(peer_, channel, bytes);
        // Flushing sends the bytes now instead of at the next Service, which a paused peer does
        // not get.
        transport_->Flush();
    }
    template <class M>
    void Send(const M& message) {
        std::vector<std::uint8_t> bytes;
        // A failed encode marks the test as failed but does not stop it, since EXPECT carries on.
        EXPECT_TRUE(net::EncodeMessage(bytes, message));
        SendBytes(bytes, M::kChannel);
    }
    // Written by hand: the encoder would refuse a nickname over its bound.
    void SendHello(const std::string& nickname, std::uint16_t protocol = net::kProtocolVersion) {
        std::vector<std::uint8_t> bytes;
        net::ByteWriter w(bytes);
        // The order and widths of these writes are the wire layout of Hello, so they must change
        // together with the codec. Passing another `protocol` lets a test claim a different
        // version.
        w.U8(static_cast<std::uint8_t>(net::MessageKind::Hello));
        w.U32(net::kProtocolMagic);
        w.U16(protocol);
        w.Text(TESS_VERSION);
        w.Text(nickname);
        w.Text("");
        SendBytes(bytes);
    }

    template <class M>
    const M* Last() const {
        // Searches from the newest message back. The pointer leads into `received`, so it may
        // dangle once a later pump appends to that vector.
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (const auto* m = std::get_if<M>(&*it)) return m;
        }
        return nullptr;
    }
    template <class M>
    int CountOf() const {
        int n = 0;
        for (const auto& m : received) n += std::holds_alternative<M>(m);
        return n;
    }

    bool connected = false;
    bool disconnected = false;
    std::uint32_t disconnect_data = 0;
    std::vector<net::ToClientMessage> received;
    // A paused peer is not serviced by the pumps: it still sends, but it takes
    // and acknowledges nothing.
    bool paused = false;

private:
    std::unique_ptr<net::Transport> transport_;
    net::PeerId peer_;
};

// A real server on 127.0.0.1 and the clients of one test, all driven from
// the test's thread: every pump polls the server and services each client.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { StartServer(TestServerConfig()); }

    void StartServer(const server::ServerConfig& config) {
        std::string error;
        // Create finishes before the assignment destroys an earlier server. A test that restarts
        // on the same database file resets server_ first.
        server_ = server::RoomServer::Create(config, server_log_, error);
        ASSERT_TRUE(server_) << error;
        // The configured port may be 0, so the real one is read back. It can differ after a
        // restart.
        port_ = server_->Port();
    }

    double Now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    void PumpOnce() {
        // The server goes first, so it handles what clients sent in the previous pass; a request
        // and its reply can take several passes.
        server_->Poll(0);
        const double now = Now();
        for (auto& c : clients_) c->net.Service(now);
        for (RawPeer* raw : raws_) {
            if (!raw->paused) raw->Service();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool PumpUntil(const std::function<bool()>& done, double seconds = 3.0) {
        const double until = Now() + seconds;
        while (Now() < until) {
            PumpOnce();
            // Checked after each pump, so with a positive time at least one pass runs even if the
            // condition already holds. With zero seconds nothing is pumped and only the last check
            // counts.
            if (done()) return true;
        }
        return done();
    }

    void PumpFor(double seconds) {
        PumpUntil([] { return false; }, seconds);
    }

    NetSettings Settings(const std::string& nickname) const {
        NetSettings s;
        s.server_port = port_;
        s.nickname = nickname;
        return s;
    }

    TestClient& Connected(const std::string& nickname, NetSettings settings = {}) {
        // The unique_ptr keeps the returned reference valid when later clients make the vector
        // grow.
        clients_.push_back(std::make_unique<TestClient>(nickname));
        TestClient& c = *clients_.back();
        settings.server_port = port_;
        settings.nickname = nickname;
        EXPECT_TRUE(c.net.Connect(settings));
        EXPECT_TRUE(PumpUntil([&] { return c.net.State() == ClientState::Connected; })) << nickname;
        return c;
    }

    // Connected, then in `room` (created when missing).
    TestClient& InRoom(const std::string& nickname, const std::string& room,
                       const RoomOptions& options = {}, NetSettings settings = {}) {
        TestClient& c = Connected(nickname, settings);
        EXPECT_TRUE(c.net.JoinOrCreateRoom(room, options));
        EXPECT_TRUE(PumpUntil([&] { return c.net.InRoom(); })) << nickname;
        return c;
    }

    // Waits until every member sees `count` members.
    bool AllSee(std::size_t count) {
        return PumpUntil([&] {
            for (auto& c : clients_) {
                // Clients outside a room are skipped: with three clients, one of them out,
                // AllSee(2) needs the other two to list 2 members each. If nobody is in a room it
                // succeeds after one pass.
                if (c->net.InRoom() && c->net.Members().size() != count) return false;
            }
            return true;
        });
    }

    std::int32_t Spawn(TestClient& c, const std::string& resource = "PlayerPref",
                       bool room_object = false,
                       OwnershipOption ownership = OwnershipOption::Fixed) {
        InstantiateRequest request;
        request.resource = resource;
        request.room_object = room_object;
        request.ownership = ownership;
        request.position = {1, 2, 3};
        const auto info = c.net.Instantiate(request);
        EXPECT_TRUE(info.has_value()) << resource;
        // Only the first view id is returned, or 0 after a failed instantiate.
        return info ? info->view_ids.front() : 0;
    }

    RawPeer& Raw() {
        raw_storage_.push_back(std::make_unique<RawPeer>(port_));
        // Must be listed before the wait below, because PumpOnce services only the peers in raws_.
        raws_.push_back(raw_storage_.back().get());
        RawPeer& raw = *raw_storage_.back();
        EXPECT_TRUE(PumpUntil([&] { return raw.connected; }));
        return raw;
    }

    bool ServerLogHas(const std::string& part) const {
        // The log is kept across StartServer calls, so lines from an earlier server in the same
        // test match too.
        for (const Log::Line& line : server_log_.Lines()) {
            if (line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order: the clients go first, then the server, then the log
    // it was given.
    Log server_log_;
    std::unique_ptr<server::RoomServer> server_;
    std::uint16_t port_ = 0;
    std::vector<std::unique_ptr<TestClient>> clients_;
    std::vector<std::unique_ptr<RawPeer>> raw_storage_;
    std::vector<RawPeer*> raws_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Two honest members in "arena" streaming a counter to each other: tests of
// attacks check with them that play goes on.
class PlayingPairTest : public ServerTest {
protected:
    void JoinPlayingPair() {
        // Faster updates than the default keep the checks short.
        NetSettings quick;
        quick.serialization_rate = 30;
        a_ = &InRoom("a", "arena", {}, quick);
        b_ = &InRoom("b", "arena", {}, quick);
        a_view_ = Spawn(*a_);
        b_view_ = Spawn(*b_);
        StreamCounter(*a_, a_view_);
        StreamCounter(*b_, b_view_);
        ASSERT_TRUE(PumpUntil([&] {
            return a_->listener.objects.count(b_view_) && b_->listener.objects.count(a_view_);
        }));
    }

    // Both still hear each other's fresh updates, and are in the room.
    bool PairHearsEachOther() {
        const int a_seen = b_->listener.streams[a_view_].count;
        const int b_seen = a_->listener.streams[b_view_].count;
        return PumpUntil([&] {
                   // Asks for two new updates each way, since one may already have been under way
                   // when the call began: from a count of 10 it waits for 12.
                   return b_->listener.streams[a_view_].count > a_seen + 1 &&
                          a_->listener.streams[b_view_].count > b_seen + 1;
               }) &&
               a_->net.InRoom() && b_->net.InRoom();
    }

    TestClient* a_ = nullptr;
    TestClient* b_ = nullptr;
    std::int32_t a_view_ = 0;
    std::int32_t b_view_ = 0;

private:
    void StreamCounter(TestClient& c, std::int32_t view) {
        c.listener.write = [view, this](std::int32_t v, StreamWriter& w) {
            // Both members draw from the one ticks_, so each write carries a new value, for
            // example 1 from a, 2 from b, 3 from a. Other views write nothing.
            if (v == view) w.Write(static_cast<std::int32_t>(++ticks_));
        };
    }

    int ticks_ = 0;
};

}  // namespace tess::testing
