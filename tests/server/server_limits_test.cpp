#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "platform/net/client_room.h"
#include "server/outbox.h"
#include "server/relay.h"
#include "server/room.h"
#include "server_test_support.h"

namespace tess::testing {
namespace {

constexpr std::size_t kKiB = 1024;

// Instantiation data of about `bytes` bytes, so that a room's replay weighs something.
std::vector<NetValue> Payload(std::size_t bytes) {
    return {std::string(bytes, 'p')};
}

std::int32_t SpawnHeavy(TestClient& c, std::size_t bytes, bool room_object = false) {
    InstantiateRequest request;
    request.resource = room_object ? "Collectible" : "PlayerPref";
    request.room_object = room_object;
    request.data = Payload(bytes);
    const auto info = c.net.Instantiate(request);
    EXPECT_TRUE(info.has_value());
    return info ? info->view_ids.front() : 0;
}

// Sends the messages bundled into packets the way a client bundles them.
template <class M>
void SendBundled(RawPeer& raw, const std::vector<M>& messages) {
    net::PacketBuilder packets(8 * kKiB);
    for (const M& m : messages) packets.Add(m);
    packets.Drain([&](std::span<const std::uint8_t> p) { raw.SendBytes(p); });
}

// Ids of the Instantiated messages a raw peer got, in arrival order.
std::vector<std::int32_t> InstantiatedIds(const RawPeer& raw) {
    std::vector<std::int32_t> ids;
    for (const auto& m : raw.received) {
        if (const auto* i = std::get_if<net::Instantiated>(&m)) ids.push_back(i->view_ids.front());
    }
    return ids;
}

// Position of the first message satisfying `match` in what the peer got; -1 when none.
template <class M, class Pred>
int IndexOf(const RawPeer& raw, Pred match) {
    for (std::size_t i = 0; i < raw.received.size(); ++i) {
        const auto* m = std::get_if<M>(&raw.received[i]);
        if (m != nullptr && match(*m)) return static_cast<int>(i);
    }
    return -1;
}

class ServerLimitsTest : public PlayingPairTest {
protected:
    void SetUp() override {}

    void Start(const server::ServerConfig& config) {
        limits_ = config.limits;
        StartServer(config);
    }
    void StartWithPlayers(const server::ServerConfig& config) {
        Start(config);
        JoinPlayingPair();
    }

    // A raw peer that said hello and got its welcome.
    RawPeer& Greeted(const std::string& nickname) {
        RawPeer& raw = Raw();
        raw.SendHello(nickname);
        EXPECT_TRUE(PumpUntil([&] { return raw.Last<net::Welcome>() != nullptr; }));
        return raw;
    }
    // The same, in `room`.
    RawPeer& RawInRoom(const std::string& nickname, const std::string& room) {
        RawPeer& raw = Greeted(nickname);
        raw.Send(net::JoinRoom{room});
        EXPECT_TRUE(PumpUntil([&] { return raw.Last<net::RoomJoined>() != nullptr; }));
        return raw;
    }

    server::ServerLimits limits_;
};

// ---- the replay to a joiner that takes nothing ---------------------------------

struct LeechCase {
    const char* name;
    int joins;
    // Each join and its leave in packets of 200 pairs, all in one go; else one poll apart.
    bool flood;
};

void PrintTo(const LeechCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplayLeech : public ServerLimitsTest, public ::testing::WithParamInterface<LeechCase> {};

// A room of 600 objects of about 900 bytes (over half a megabyte of replay) and two
// members streaming; a peer joins and never acknowledges anything.
TEST_P(ReplayLeech, KeepsWhatTheServerQueuesUnderTheReplayWindow) {
    server::ServerConfig config = TestServerConfig();
    config.limits.instantiations_per_second = 10000;
    config.limits.instantiation_burst = 10000;
    config.limits.replay_window_bytes = 64 * kKiB;
    config.limits.joins_per_second = 0.01;  // no refill while the test runs
    StartWithPlayers(config);
    TestClient& a = *a_;
    TestClient& b = *b_;
    constexpr int kObjects = 600;
    for (int i = 0; i < kObjects; ++i) SpawnHeavy(a, 900, true);
    ASSERT_TRUE(PumpUntil([&] { return b.listener.objects.size() == kObjects + 2; }, 10.0));

    const LeechCase& leech_case = GetParam();
    RawPeer& leech = Greeted("leech");
    leech.paused = true;
    const std::size_t events_before = a.listener.events.size();
    if (leech_case.flood) {
        for (int sent = 0; sent < leech_case.joins; sent += 200) {
            net::PacketBuilder packets(8 * kKiB);
            for (int i = 0; i < 200; ++i) {
                packets.Add(net::JoinRoom{"arena"});
                packets.Add(net::LeaveRoom{});
            }
            packets.Drain([&](std::span<const std::uint8_t> bytes) { leech.SendBytes(bytes); });
        }
    } else {
        for (int i = 0; i < leech_case.joins; ++i) {
            if (i > 0) leech.Send(net::LeaveRoom{});
            PumpOnce();
            leech.Send(net::JoinRoom{"arena"});
            PumpOnce();
        }
    }
    // The stated bound: one replay window, one object past it and the small answers
    // to the requests.
    const std::size_t bound = limits_.replay_window_bytes + 64 * kKiB;
    std::size_t largest = 0;
    std::size_t total = 0;
    PumpUntil(
        [&] {
            const server::ServerFigures f = server_->Figures();
            largest = std::max(largest, f.largest_peer_queue_bytes);
            total = std::max(total, f.queued_bytes);
            return false;
        },
        1.5);
    const int joins_seen = a.listener.CountStartingWith("entered:", events_before);
    EXPECT_GE(joins_seen, 1) << leech_case.name;
    EXPECT_LE(largest, bound) << leech_case.name;
    EXPECT_LE(total, 2 * bound) << leech_case.name;
    EXPECT_EQ(server_->Figures().backlog_drops, 0u) << leech_case.name;
    EXPECT_TRUE(PairHearsEachOther());
    // Joins beyond the burst were refused: the members saw at most that many arrive.
    EXPECT_LE(joins_seen, static_cast<int>(limits_.join_burst)) << leech_case.name;

    // An honest joiner still gets the whole room.
    TestClient& c = InRoom("c", "arena");
    EXPECT_TRUE(PumpUntil([&] { return c.listener.objects.size() == kObjects + 2; }, 10.0));
}

INSTANTIATE_TEST_SUITE_P(Attacks, ReplayLeech,
                         ::testing::Values(LeechCase{"JoinsOnce", 1, false},
                                           LeechCase{"RejoinsPollAfterPoll", 10, false},
                                           LeechCase{"FloodsJoinAndLeave", 400, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bounds on what a peer does not take ----------------------------------------

TEST_F(ServerLimitsTest, AMemberThatStopsTakingReliableTrafficIsDroppedAtItsBound) {
    server::ServerConfig config = TestServerConfig();
    config.limits.max_peer_queued_bytes = 256 * kKiB;
    StartWithPlayers(config);
    TestClient& a = *a_;
    TestClient& b = *b_;
    RawPeer& stuck = RawInRoom("stuck", "arena");
    ASSERT_TRUE(PumpUntil([&] { return server_->Figures().replays_running == 0; }));
    stuck.paused = true;

    // 100 RPCs of 4 KB each to everyone: 400 KB for a member that takes nothing.
    const std::vector<NetValue> args = {std::string(4000, 'r')};
    std::size_t largest = 0;
    for (int i = 0; i < 100; ++i) {
        a.net.Rpc(a_view_, "Chat", RpcTarget::Others, args);
        PumpOnce();
        largest = std::max(largest, server_->Figures().largest_peer_queue_bytes);
    }
    ASSERT_TRUE(PumpUntil([&] { return a.net.Members().size() == 2; }));
    EXPECT_LE(largest, limits_.max_peer_queued_bytes);
    EXPECT_EQ(server_->Figures().backlog_drops, 1u);
    EXPECT_TRUE(ServerLogHas("not taken"));
    EXPECT_TRUE(PumpUntil([&] { return b.listener.rpcs.size() == 100; }));
    EXPECT_TRUE(PairHearsEachOther());
}

TEST_F(ServerLimitsTest, AMemberThatAcknowledgesNothingIsDisconnectedAfterTheTimeout) {
    server::ServerConfig config = TestServerConfig();
    config.limits.unacknowledged_timeout_seconds = 1;
    Start(config);
    TestClient& a = InRoom("a", "arena");
    RawPeer& silent = RawInRoom("silent", "arena");
    ASSERT_TRUE(PumpUntil([&] { return a.net.Members().size() == 2; }));
    silent.paused = true;
    // The transport's keep-alives go unanswered, so this happens with no game traffic at all.
    EXPECT_TRUE(PumpUntil([&] { return a.net.Members().size() == 1; }, 10.0));
    EXPECT_TRUE(ServerLogHas("connection lost"));
    EXPECT_EQ(server_->Figures().sessions, 1u);
}

// ---- the replay's order while the room changes ----------------------------------

// The joiner takes nothing while the room changes under its replay, then catches up:
// every object comes once, in creation order, as it is when its turn comes; what happened
// meanwhile follows the replay.
TEST_F(ServerLimitsTest, AReplayInterruptedByChangesStillTellsTheRoomRight) {
    server::ServerConfig config = TestServerConfig();
    config.limits.replay_window_bytes = 4 * kKiB;
    Start(config);
    TestClient& a = InRoom("a", "arena");
    TestClient& b = InRoom("b", "arena");
    std::vector<std::int32_t> made;
    for (int i = 0; i < 40; ++i) made.push_back(SpawnHeavy(a, 500));
    ASSERT_TRUE(PumpUntil([&] { return b.listener.objects.size() == made.size(); }));

    RawPeer& joiner = Greeted("joiner");
    joiner.paused = true;
    joiner.Send(net::JoinRoom{"arena"});
    ASSERT_TRUE(PumpUntil([&] { return a.net.Members().size() == 3; }));
    ASSERT_EQ(server_->Figures().replays_running, 1u);

    const std::int32_t handed = made[30];
    const std::int32_t destroyed = made[35];
    const std::int32_t talked_about = made[38];
    ASSERT_TRUE(a.net.TransferOwnership(handed, b.net.LocalActor()));
    ASSERT_TRUE(a.net.Destroy(destroyed));
    const std::int32_t fresh = SpawnHeavy(a, 500);
    ASSERT_TRUE(a.net.Rpc(talked_about, "Hello", RpcTarget::Others));
    ASSERT_TRUE(a.net.Rpc(fresh, "Hello", RpcTarget::Others));
    ASSERT_TRUE(PumpUntil([&] {
        return b.listener.objects.count(fresh) && !b.listener.objects.count(destroyed) &&
               b.listener.rpcs.size() == 2 &&
               b.listener.Has("owner:" + std::to_string(handed) + ":" +
                              std::to_string(b.net.LocalActor()));
    }));
    ASSERT_EQ(server_->Figures().replays_running, 1u) << "the replay ended before the changes";

    joiner.paused = false;
    ASSERT_TRUE(PumpUntil([&] {
        return server_->Figures().replays_running == 0 &&
               IndexOf<net::RpcFrom>(joiner, [&](const auto& m) { return m.view_id == fresh; }) >=
                   0;
    }));

    std::vector<std::int32_t> expected;
    for (std::int32_t id : made) {
        if (id != destroyed) expected.push_back(id);
    }
    expected.push_back(fresh);
    EXPECT_EQ(InstantiatedIds(joiner), expected);
    const int handed_at =
        IndexOf<net::Instantiated>(joiner, [&](const auto& m) { return m.view_ids[0] == handed; });
    ASSERT_GE(handed_at, 0);
    EXPECT_EQ(
        std::get<net::Instantiated>(joiner.received[static_cast<std::size_t>(handed_at)]).owner,
        b.net.LocalActor());
    for (std::int32_t id : {talked_about, fresh}) {
        const int made_at =
            IndexOf<net::Instantiated>(joiner, [&](const auto& m) { return m.view_ids[0] == id; });
        const int rpc_at =
            IndexOf<net::RpcFrom>(joiner, [&](const auto& m) { return m.view_id == id; });
        EXPECT_GE(made_at, 0) << id;
        EXPECT_GT(rpc_at, made_at) << id;
    }
    // The joiner, a client like any other, now plays with the room as it is.
    EXPECT_FALSE(joiner.disconnected);
}

// ---- room properties go out as changes -----------------------------------------

struct PropertyStep {
    const char* name;
    std::vector<RoomProperty> set;
    // What the members are sent: nothing when empty.
    std::vector<net::PropertyRecord> sent;
};

bool SameProperties(std::vector<RoomProperty> a, std::vector<RoomProperty> b) {
    auto by_key = [](const RoomProperty& x, const RoomProperty& y) { return x.key < y.key; };
    std::sort(a.begin(), a.end(), by_key);
    std::sort(b.begin(), b.end(), by_key);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const RoomProperty& x, const RoomProperty& y) {
                          return x.key == y.key && x.value == y.value;
                      });
}

TEST_F(ServerLimitsTest, APropertyChangeSendsTheMembersOnlyWhatChanged) {
    server::ServerConfig config = TestServerConfig();
    config.limits.property_change_burst = 100;
    Start(config);
    // A heavy set: resending all of it for each change is what must not happen.
    RoomOptions options;
    for (int i = 0; i < 20; ++i)
        options.properties.push_back({"big" + std::to_string(i), std::string(200, 'b')});
    TestClient& master = InRoom("master", "props", options);
    TestClient& member = InRoom("member", "props");
    RawPeer& raw = RawInRoom("raw", "props");
    EXPECT_EQ(raw.Last<net::RoomJoined>()->properties.size(), 20u);

    const std::vector<PropertyStep> steps = {
        {"a new key", {{"score", 1}}, {{"score", 1}}},
        {"a changed value", {{"score", 2}}, {{"score", 2}}},
        {"the same value again", {{"score", 2}}, {}},
        {"two keys at once",
         {{"mode", std::string("dm")}, {"score", 3}},
         {{"mode", std::string("dm")}, {"score", 3}}},
        {"a removal", {{"mode", std::monostate{}}}, {{"mode", std::monostate{}}}},
        {"removing a key that is not there", {{"absent", std::monostate{}}}, {}},
        {"one key set twice in one change", {{"score", 4}, {"score", 5}}, {{"score", 5}}},
    };
    int marker = 0;
    for (const PropertyStep& step : steps) {
        const std::size_t before = raw.received.size();
        const int updates = member.listener.Count("room_updated");
        ASSERT_TRUE(master.net.SetRoomProperties(step.set)) << step.name;
        // A fresh marker after the change: once it is in, everything before it is too.
        const std::vector<net::PropertyRecord> marked = {{"marker", ++marker}};
        ASSERT_TRUE(master.net.SetRoomProperties(std::vector<RoomProperty>{{"marker", marker}}));
        ASSERT_TRUE(PumpUntil([&] {
            const auto* last = raw.Last<net::RoomPropertiesChanged>();
            return last != nullptr && last->changes == marked;
        })) << step.name;
        std::vector<std::vector<net::PropertyRecord>> sent;
        for (std::size_t i = before; i < raw.received.size(); ++i) {
            if (const auto* m = std::get_if<net::RoomPropertiesChanged>(&raw.received[i]))
                sent.push_back(m->changes);
        }
        std::vector<std::vector<net::PropertyRecord>> expected;
        if (!step.sent.empty()) expected.push_back(step.sent);
        expected.push_back(marked);
        EXPECT_EQ(sent, expected) << step.name;
        // Game code on the member reads the whole merged set, and heard of each change.
        ASSERT_TRUE(PumpUntil([&] {
            return member.listener.Count("room_updated") ==
                   updates + static_cast<int>(expected.size());
        })) << step.name;
        EXPECT_TRUE(SameProperties(member.net.CurrentRoom()->properties,
                                   master.net.CurrentRoom()->properties))
            << step.name;
    }
    EXPECT_EQ(member.net.CurrentRoom()->properties.size(), 22u);  // 20 big, score, marker

    // One small key changed thirty times: thirty small messages, never the heavy set.
    const std::size_t before = raw.received.size();
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(master.net.SetRoomProperties(std::vector<RoomProperty>{{"tick", i}}));
        PumpOnce();
    }
    ASSERT_TRUE(PumpUntil([&] {
        const auto* last = raw.Last<net::RoomPropertiesChanged>();
        return last != nullptr && last->changes == std::vector<net::PropertyRecord>{{"tick", 29}};
    }));
    int messages = 0;
    for (std::size_t i = before; i < raw.received.size(); ++i) {
        if (const auto* m = std::get_if<net::RoomPropertiesChanged>(&raw.received[i])) {
            ++messages;
            ASSERT_EQ(m->changes.size(), 1u);
            EXPECT_EQ(m->changes[0].key, "tick");
        }
    }
    EXPECT_EQ(messages, 30);

    // A late joiner gets the full set in its RoomJoined.
    TestClient& late = InRoom("late", "props");
    EXPECT_TRUE(
        SameProperties(late.net.CurrentRoom()->properties, master.net.CurrentRoom()->properties));
}

// ---- rates of joins and property changes ----------------------------------------

TEST_F(ServerLimitsTest, JoinsOverTheRateAreRefusedWithCode13) {
    server::ServerConfig config = TestServerConfig();
    config.limits.joins_per_second = 0.01;
    Start(config);
    TestClient& a = InRoom("a", "arena");
    RawPeer& flood = Greeted("flood");
    for (int i = 0; i < 100; ++i) {
        flood.Send(net::JoinRoom{"arena"});
        flood.Send(net::LeaveRoom{});
    }
    ASSERT_TRUE(PumpUntil([&] { return flood.CountOf<net::RoomLeft>() == 100; }));
    const int joined = flood.CountOf<net::RoomJoined>();
    EXPECT_EQ(joined, static_cast<int>(limits_.join_burst));
    int over_rate = 0;
    for (const auto& m : flood.received) {
        if (const auto* f = std::get_if<net::RequestFailed>(&m)) {
            over_rate += f->code == static_cast<std::uint16_t>(ErrorCode::RateExceeded);
            EXPECT_EQ(f->operation, static_cast<std::uint8_t>(RequestOperation::JoinRoom));
        }
    }
    EXPECT_EQ(over_rate, 100 - joined);
    EXPECT_FALSE(flood.disconnected);
    // The members heard of the joins that happened only.
    EXPECT_TRUE(PumpUntil([&] { return a.listener.Count("left:flood") == joined; }));
    EXPECT_TRUE(ServerLogHas("room joins per second"));
}

TEST_F(ServerLimitsTest, AMasterChangingPropertiesOverTheRateIsDropped) {
    Start(TestServerConfig());
    TestClient& member = InRoom("member", "arena");
    (void)member;
    RawPeer& master = Greeted("master");
    master.Send(net::CreateRoom{"own", {}, false});
    ASSERT_TRUE(PumpUntil([&] { return master.Last<net::RoomJoined>() != nullptr; }));
    std::vector<net::SetRoomProperties> changes;
    for (int i = 0; i < 100; ++i) changes.push_back({{{"tick", i}}});
    SendBundled(master, changes);
    ASSERT_TRUE(PumpUntil([&] { return master.disconnected; }));
    ASSERT_NE(master.Last<net::Kicked>(), nullptr);
    EXPECT_EQ(master.Last<net::Kicked>()->code,
              static_cast<std::uint16_t>(ErrorCode::RateExceeded));
    EXPECT_TRUE(ServerLogHas("room property changes per second"));
}

// ---- the settings in the config file --------------------------------------------

TEST(TrafficLimitSettings, AreReadFromTheLimitsObjectAndCheckedForRange) {
    struct Case {
        const char* limits;  // the "limits" object
        bool accepted;
    };
    const std::vector<Case> cases = {
        {R"({"max_peer_queued_bytes": 524288, "max_peer_queued_packets": 1000,
             "max_total_queued_bytes": 67108864, "replay_window_bytes": 32768,
             "unacknowledged_timeout_seconds": 4, "joins_per_second": 1, "join_burst": 3,
             "property_changes_per_second": 5, "property_change_burst": 9,
             "actor_reuse_grace_seconds": 20})",
         true},
        {R"({"max_peer_queued_bytes": 1000})", false},             // under 64 KiB
        {R"({"max_peer_queued_bytes": -1})", false},               // not a size
        {R"({"max_peer_queued_packets": 10})", false},             // under 64
        {R"({"max_total_queued_bytes": 65536})", false},           // under one peer's bound
        {R"({"replay_window_bytes": 4194304})", false},            // over one peer's bound
        {R"({"replay_window_bytes": 100})", false},                // under 1 KiB
        {R"({"unacknowledged_timeout_seconds": 0.5})", false},     // under a second
        {R"({"unacknowledged_timeout_seconds": 100000})", false},  // over ten minutes
        {R"({"joins_per_second": 0})", false},
        {R"({"join_burst": 0.5})", false},
        {R"({"property_changes_per_second": -1})", false},
        {R"({"property_change_burst": 0})", false},
        {R"({"actor_reuse_grace_seconds": -1})", false},
        {R"({"joins_per_second": "2"})", false},  // not a number
    };
    const auto file = std::filesystem::temp_directory_path() / "tess-traffic-limits-test.json";
    for (const Case& c : cases) {
        {
            std::ofstream out(file);
            out << R"({"limits": )" << c.limits << "}";
        }
        server::ServerConfig config;
        std::string error;
        EXPECT_EQ(server::LoadServerConfigFile(file, config, error), c.accepted)
            << c.limits << ": " << error;
        if (!c.accepted) continue;
        const server::ServerLimits& l = config.limits;
        EXPECT_EQ(l.max_peer_queued_bytes, 524288u);
        EXPECT_EQ(l.max_peer_queued_packets, 1000u);
        EXPECT_EQ(l.max_total_queued_bytes, 67108864u);
        EXPECT_EQ(l.replay_window_bytes, 32768u);
        EXPECT_EQ(l.unacknowledged_timeout_seconds, 4);
        EXPECT_EQ(l.joins_per_second, 1);
        EXPECT_EQ(l.join_burst, 3);
        EXPECT_EQ(l.property_changes_per_second, 5);
        EXPECT_EQ(l.property_change_burst, 9);
        EXPECT_EQ(l.actor_reuse_grace_seconds, 20);
    }
    std::filesystem::remove(file);
}

// ---- actor numbers --------------------------------------------------------------

// Through the relay directly: over sockets the same cycles would take many minutes,
// and the join rate limit is what keeps a single peer from doing them fast.
TEST(ActorNumbers, ARoomTakesAJoinerAfter300000JoinLeaveCycles) {
    Log log;
    server::Outbox outbox;
    const server::ServerLimits limits;
    server::Relay relay(outbox, log, limits);
    server::Room room("space", "busy", {}, net::RoomOptionsRecord{0, true, true, {}}, 64, 0);
    server::PeerSession stayer;
    server::PeerSession cycler;
    cycler.instantiations = server::TokenBucket(1e9, 1e9, 0);
    auto drain = [](server::PeerSession& s) {
        s.reliable.Drain([](std::span<const std::uint8_t>) {});
        s.held.Drain([](std::span<const std::uint8_t>) {});
    };
    double now = 0;
    ASSERT_TRUE(relay.Join(room, stayer, true, now));
    relay.ContinueReplay(stayer, 0);
    std::unordered_map<std::int32_t, double> left_at;
    std::int32_t highest = 0;
    bool reused = false;
    for (int i = 0; i < 300000; ++i, now += 1e-4) {
        ASSERT_TRUE(relay.Join(room, cycler, false, now)) << "cycle " << i;
        relay.ContinueReplay(cycler, 0);
        const std::int32_t actor = cycler.actor;
        ASSERT_NE(actor, stayer.actor);
        if (const auto it = left_at.find(actor); it != left_at.end()) {
            reused = true;
            ASSERT_GE(now - it->second + 1e-9, limits.actor_reuse_grace_seconds) << actor;
        }
        highest = std::max(highest, actor);
        // Nothing of a predecessor with this number is left to inherit.
        const net::ViewIdRange block = net::ActorViewIds(actor);
        ASSERT_FALSE(room.ViewInUse(block.first)) << actor;
        if (i % 1000 == 0) {
            net::ToServerMessage instantiate =
                net::Instantiate{{block.first}, "PlayerPref", {}, {}, 0, false, 0, {}};
            ASSERT_FALSE(relay.Handle(room, cycler, instantiate, now, 0).has_value());
            ASSERT_NE(room.FindObject(block.first), nullptr) << actor;
        }
        relay.Leave(room, cycler, now);
        left_at[actor] = now;
        drain(cycler);
        drain(stayer);
    }
    EXPECT_TRUE(reused);
    EXPECT_EQ(highest, kMaxActorNumber);
    server::PeerSession late;
    EXPECT_TRUE(relay.Join(room, late, false, now));
    EXPECT_EQ(room.Members().size(), 2u);
}

TEST(ActorNumbers, ANumberComesRoundOnlyWhenItsMemberAndItsObjectsAreGoneAndItRested) {
    server::Room room("space", "busy", {}, net::RoomOptionsRecord{0, true, true, {}}, 64, 0);
    server::PeerSession stayer;
    server::PeerSession cycler;
    ASSERT_EQ(room.AddMember(&stayer, 0), 1);
    // Number 2 leaves an object of its block behind: the room must not hand the number on.
    ASSERT_EQ(room.AddMember(&cycler, 0), 2);
    server::ServerObject left_behind;
    left_behind.id = net::ActorViewIds(2).first;
    left_behind.creator = 2;
    room.AddObject(left_behind, {left_behind.id});
    room.RemoveMember(2, 0);
    // Every other number is used once, and each rests until t = 10.
    for (std::int32_t expected = 3; expected <= kMaxActorNumber; ++expected) {
        const std::int32_t actor = room.AddMember(&cycler, 0);
        ASSERT_EQ(actor, expected);
        room.RemoveMember(actor, 10);
    }
    EXPECT_EQ(room.AddMember(&cycler, 9.5), 0);  // every number is held, blocked or resting
    EXPECT_EQ(room.AddMember(&cycler, 10), 3);   // 1 is held, 2 is blocked
}

}  // namespace
}  // namespace tess::testing
