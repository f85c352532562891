/*
 * Checks that the room server refuses or drops misbehaving peers while the two members already
 * playing carry on. Most tests take a raw peer through the hello and into the room with Intruder,
 * send something through it that breaks a rule, and pump until the server's reaction shows. The
 * evidence comes from three sides: what the raw peer was sent, the server's log and rejection
 * count, and what the pair's listeners recorded. The remaining tests stop at the hello, which may
 * carry another version, an overlong nickname, or never come.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/net/nickname_bound_cases.h"
#include "server_test_support.h"

namespace tess::testing {
namespace {

// Two honest members stream to each other in "arena" while an attacker, a
// raw ENet client, joins the same room and misbehaves.
class HostileClient : public PlayingPairTest {
protected:
    // The server fixture has to be set up before the pair can join a room on it.
    void SetUp() override {
        ServerTest::SetUp();
        JoinPlayingPair();
    }

    // A raw peer that said hello and joined "arena"; its actor number.
    std::int32_t Intruder(RawPeer& raw) {
        raw.SendHello("mallory");
        EXPECT_TRUE(PumpUntil([&] { return raw.Last<net::Welcome>() != nullptr; }));
        raw.Send(net::JoinRoom{"arena"});
        EXPECT_TRUE(PumpUntil([&] { return raw.Last<net::RoomJoined>() != nullptr; }));
        // EXPECT does not end the function, so a join that failed still gets here; it yields 0,
        // which a caller can test before computing view ids from it.
        return raw.Last<net::RoomJoined>() ? raw.Last<net::RoomJoined>()->local_actor : 0;
    }

    // The honest members still hear each other's fresh updates.
    void ExpectRoomGoesOn(const std::string& attack) {
        EXPECT_TRUE(PairHearsEachOther()) << attack;
        // The count includes a_ itself, so two means exactly the honest pair.
        EXPECT_EQ(a_->net.Members().size(), 2u)
            << attack;  // the intruder is gone or was never let in
    }
};

// One row of the table below. With `joins_room` false the peer has not said hello when `send`
// runs, and `actor` is 0. A dropped peer must also have been told so by Kicked or Refused.
struct Attack {
    const char* name;
    bool joins_room;
    // Sends the attack; `victim_view` is a view the attacker does not own.
    std::function<void(RawPeer&, std::int32_t actor, std::int32_t victim_view)> send;
    bool dropped;          // else: refused and ignored
    const char* log_part;  // what the server's log says about it
};

// Fixed bytes rather than random ones, so that each run meets the same refusal, an unknown message
// kind.
std::vector<std::uint8_t> Garbage() {
    return {0x07, 0xff, 0x13, 0x37, 0x00, 0x42};
}

// The rows run in order against one server and one pair, so each must leave the room as it found
// it. The loop does not clear the server's log, so a new row needs a log text that no earlier row
// produces.
TEST_F(HostileClient, EveryAttackIsRefusedOrDroppedAndTheRoomGoesOn) {
    const std::vector<Attack> attacks = {
        {"spoofed sender", true,
         [](RawPeer& raw, std::int32_t, std::int32_t victim) {
             // A server message claiming another member sent an RPC.
             raw.Send(net::RpcFrom{1, victim, "Damage",
                                   *net::PackValues(std::vector<NetValue>{100.0f})});
         },
         true, "sent by a client"},
        {"stream for a view it does not own", true,
         [](RawPeer& raw, std::int32_t, std::int32_t victim) {
             StreamWriter w(8);
             w.Write(std::int32_t{-1});
             raw.Send(net::Stream{{{victim, w.Values()}}});
         },
         false, "owned by"},
        {"destroy of another's object", true,
         [](RawPeer& raw, std::int32_t, std::int32_t victim) { raw.Send(net::Destroy{victim}); },
         false, "destroy of object"},
        {"oversized message", true,
         [](RawPeer& raw, std::int32_t, std::int32_t) {
             // 65536 bytes; the expected log text shows that the size is what gets it refused, not
             // the contents.
             std::vector<std::uint8_t> big(64 * 1024, 0x01);
             raw.SendBytes(big);
         },
         true, "oversized packet"},
        {"garbage bytes", true,
         [](RawPeer& raw, std::int32_t, std::int32_t) { raw.SendBytes(Garbage()); }, true,
         "unknown message kind"},
        {"10 kB nickname", false,
         [](RawPeer& raw, std::int32_t, std::int32_t) {
             // The hello itself is the offence here, which is why this row does not join the room
             // first.
             raw.SendHello(std::string(10 * 1024, 'm'));
         },
         true, "unreadable hello"},
        {"10,000 instantiations in a second", true,
         [](RawPeer& raw, std::int32_t actor, std::int32_t) {
             // Batching into packets of 12 KiB keeps the flood clear of the oversized packet
             // refusal above, so that the message rate is what ends it.
             net::PacketBuilder packets(12 * 1024);
             for (int i = 1; i <= 10000; ++i) {
                 // The remainder plus one runs from 1 to kViewIdBlock - 1, so each id stays inside
                 // the sender's own block and only the number of messages is at fault. For i = 1
                 // the offset is 2; at i = kViewIdBlock - 1 it wraps to 1.
                 packets.Add(net::Instantiate{{actor * kViewIdBlock + (i % (kViewIdBlock - 1)) + 1},
                                              "PlayerPref",
                                              {},
                                              {},
                                              0,
                                              false,
                                              0,
                                              {}});
             }
             packets.Drain([&](std::span<const std::uint8_t> p) { raw.SendBytes(p); });
         },
         true, "per second"},
        {"room objects from a non-master", true,
         [](RawPeer& raw, std::int32_t, std::int32_t) {
             // The `true` asks for a room object. The pair was in the room first, so the intruder
             // is not its master.
             raw.Send(net::Instantiate{
                 {kFirstRoomObjectViewId + 7}, "Collectible", {}, {}, 0, true, 0, {}});
         },
         false, "room objects come from the master"},
        {"another member's view ids", true,
         [](RawPeer& raw, std::int32_t, std::int32_t victim) {
             raw.Send(net::Instantiate{{victim + 1}, "PlayerPref", {}, {}, 0, false, 0, {}});
         },
         false, "is not free in the sender's block"},
        // Sent raw: the client library would not send these at all.
        {"transfer of another's object to itself", true,
         [](RawPeer& raw, std::int32_t actor, std::int32_t victim) {
             raw.Send(net::TransferOwnership{victim, actor});
         },
         false, "transfer of"},
        {"takeover of a fixed object", true,
         [](RawPeer& raw, std::int32_t, std::int32_t victim) {
             raw.Send(net::RequestOwnership{victim});
         },
         false, "takeover of fixed object"},
    };
    for (const Attack& attack : attacks) {
        RawPeer& raw = Raw();
        std::int32_t actor = 0;
        if (attack.joins_room) {
            actor = Intruder(raw);
            // Waiting until a_ has seen the third member matters for the later wait for two:
            // without it, that wait could pass before news of the join had even arrived.
            ASSERT_TRUE(PumpUntil([&] { return a_->net.Members().size() == 3; })) << attack.name;
        }
        attack.send(raw, actor, a_view_);
        if (attack.dropped) {
            EXPECT_TRUE(PumpUntil([&] { return raw.disconnected; })) << attack.name;
            EXPECT_TRUE(raw.Last<net::Kicked>() != nullptr || raw.Last<net::Refused>() != nullptr)
                << attack.name;
        } else {
            // There is no event to wait for when a message is merely ignored, so a fixed time is
            // allowed in which a wrongful disconnect or change of owner would show.
            PumpFor(0.15);
            EXPECT_FALSE(raw.disconnected) << attack.name;
            EXPECT_EQ(b_->net.FindView(a_view_)->owner, a_->net.LocalActor()) << attack.name;
            // A peer that was not dropped has to leave by itself, or the member count would never
            // return to two.
            raw.Send(net::LeaveRoom{});
        }
        EXPECT_TRUE(ServerLogHas(attack.log_part)) << attack.name;
        ASSERT_TRUE(PumpUntil([&] { return a_->net.Members().size() == 2; })) << attack.name;
        ExpectRoomGoesOn(attack.name);
        // Nothing the attacker did reached the honest members as theirs.
        EXPECT_TRUE(a_->listener.objects.count(a_view_)) << attack.name;
        EXPECT_TRUE(a_->listener.rpcs.empty() && b_->listener.rpcs.empty()) << attack.name;
        EXPECT_EQ(b_->listener.streams[a_view_].sender, a_->net.LocalActor()) << attack.name;
        // An info can outlast its object, so only ids still among the objects count.
        // Instantiations that got through before the flood was cut off must have gone with their
        // creator.
        for (const auto& [id, info] : b_->listener.infos) {
            if (b_->listener.objects.count(id)) {
                EXPECT_NE(info.creator, actor) << attack.name;
            }
        }
    }
}

// Channels are not ordered with each other: a member's first update may overtake the
// instantiation of its own object. That is no offence; a stream into another's block is.
TEST_F(HostileClient, AStreamAheadOfItsOwnObjectIsDroppedWithoutARefusal) {
    RawPeer& raw = Raw();
    const std::int32_t actor = Intruder(raw);
    ASSERT_NE(actor, 0);
    // Counted after the join, so that the comparisons below measure the two streams alone.
    const std::uint64_t before = server_->Figures().rejections;
    StreamWriter w(8);
    w.Write(std::int32_t{1});
    // An id in the intruder's own block for which nothing was instantiated, as if the update had
    // arrived first.
    raw.Send(net::Stream{{{actor * kViewIdBlock + 1, w.Values()}}});
    PumpFor(0.3);
    EXPECT_EQ(server_->Figures().rejections, before);
    // The same stream, five blocks further on: actor 3 would be writing into block 8. Exactly one
    // more rejection also proves that the first stream was not counted late.
    raw.Send(net::Stream{{{(actor + 5) * kViewIdBlock + 1, w.Values()}}});
    ASSERT_TRUE(PumpUntil([&] { return server_->Figures().rejections == before + 1; }));
    EXPECT_TRUE(ServerLogHas("that does not exist"));
}
TEST_F(HostileClient, AnRpcCarriesTheRealSenderWhateverItSays) {
    RawPeer& raw = Raw();
    const std::int32_t actor = Intruder(raw);
    // The client message has no sender field at all; the server stamps it.
    raw.Send(net::Rpc{a_view_, static_cast<std::uint8_t>(RpcTarget::Others), "Damage",
                      *net::PackValues(std::vector<NetValue>{std::int32_t{a_->net.LocalActor()}})});
    ASSERT_TRUE(
        PumpUntil([&] { return !a_->listener.rpcs.empty() && !b_->listener.rpcs.empty(); }));
    EXPECT_EQ(a_->listener.rpcs[0].sender, actor);
    EXPECT_EQ(b_->listener.rpcs[0].sender, actor);
}

TEST_F(HostileClient, AnotherProtocolVersionIsToldWhy) {
    RawPeer& raw = Raw();
    raw.SendHello("future", net::kProtocolVersion + 1);
    ASSERT_TRUE(PumpUntil([&] { return raw.disconnected; }));
    const net::Refused* refused = raw.Last<net::Refused>();
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->code, static_cast<std::uint16_t>(ErrorCode::ProtocolMismatch));
    // The reason has to name the version that the client sent, not just the one the server speaks.
    EXPECT_NE(refused->reason.find("protocol version " + std::to_string(net::kProtocolVersion + 1)),
              std::string::npos);
}

using HelloBound = ServerTest;

// A nickname at its bound is welcome; one byte more is refused at the hello.
TEST_F(HelloBound, ANicknameExactlyAtItsBoundIsWelcomeAndOneByteMoreIsRefused) {
    for (const auto& c : NicknameBoundCases()) {
        RawPeer& raw = Raw();
        raw.SendHello(c.nickname);
        // Either outcome ends the wait, so a wrong one fails at the comparison below, under the
        // name of its case, and not by running out of time.
        ASSERT_TRUE(PumpUntil([&] {
            return raw.Last<net::Welcome>() != nullptr || raw.disconnected;
        })) << c.name;
        EXPECT_EQ(raw.Last<net::Welcome>() != nullptr, c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_TRUE(PumpUntil([&] { return raw.disconnected; })) << c.name;
        }
    }
    EXPECT_TRUE(ServerLogHas("unreadable hello"));
}

TEST_F(HostileClient, SilentPeersAreDroppedAfterTheHelloTimeout) {
    // The timeout is part of the configuration a server starts with, so the running server is
    // replaced by one that waits only 0.2 seconds.
    server_.reset();
    server::ServerConfig config = TestServerConfig();
    config.limits.hello_timeout_seconds = 0.2;
    StartServer(config);
    // The pair belonged to the old server and has no part in this test. The raw peer then connects
    // and deliberately sends nothing.
    clients_.clear();
    RawPeer& raw = Raw();
    ASSERT_TRUE(PumpUntil([&] { return raw.disconnected; }));
    EXPECT_TRUE(ServerLogHas("no hello in time"));
}

}  // namespace
}  // namespace tess::testing
