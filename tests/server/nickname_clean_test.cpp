#include <gtest/gtest.h>

#include <string>

#include "server_test_support.h"

namespace tess::testing {
namespace {

// A member in "plaza" watches the names the server relays for raw peers, which send
// whatever bytes they like.
class NicknameClean : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        watcher_ = &InRoom("watcher", "plaza");
    }

    // A raw peer that said hello with `nickname` and joined "plaza"; its actor number.
    std::int32_t Join(RawPeer& raw, const std::string& nickname) {
        raw.SendHello(nickname);
        EXPECT_TRUE(PumpUntil([&] { return raw.Last<net::Welcome>() != nullptr; }));
        raw.Send(net::JoinRoom{"plaza"});
        EXPECT_TRUE(PumpUntil([&] { return raw.Last<net::RoomJoined>() != nullptr; }));
        return raw.Last<net::RoomJoined>() ? raw.Last<net::RoomJoined>()->local_actor : 0;
    }

    // The name the watcher holds for `actor`, once it holds `expected` or after a while.
    std::string SeenName(std::int32_t actor, const std::string& expected) {
        std::string seen = "<not a member>";
        PumpUntil([&] {
            for (const Member& member : watcher_->net.Members()) {
                if (member.actor == actor) seen = member.nickname;
            }
            return seen == expected;
        });
        return seen;
    }

    TestClient* watcher_ = nullptr;
};

struct NameCase {
    const char* sent;
    const char* relayed;
};

const NameCase kNames[] = {
    {"A\u202EB\u200Bc", "ABc"},
    {"\u202Dleft\u202C\u2066to\u2069right", "lefttoright"},
    {"\uFEFFZo\u00EB\u200D\u2060", "Zo\u00EB"},
    {"  Robin  ", "Robin"},
    {"\u202E\u200B\u200C\u200F\uFEFF", "Guest"},
    {"", "Guest"},
    {"   ", "Guest"},
};

TEST_F(NicknameClean, HelloNamesAreCleanedAsTheGameCleansThem) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.sent);
        RawPeer& raw = Raw();
        const std::int32_t actor = Join(raw, c.sent);
        ASSERT_NE(actor, 0);
        EXPECT_EQ(SeenName(actor, c.relayed), c.relayed);
        // The joiner's own copy of the member list carries the same name.
        const net::RoomJoined* joined = raw.Last<net::RoomJoined>();
        ASSERT_NE(joined, nullptr);
        std::string own = "<missing>";
        for (const auto& member : joined->members) {
            if (member.actor == actor) own = member.nickname;
        }
        EXPECT_EQ(own, c.relayed);
    }
}

TEST_F(NicknameClean, NewNicknamesAreCleanedBeforeTheyAreRelayed) {
    RawPeer& raw = Raw();
    const std::int32_t actor = Join(raw, "first");
    ASSERT_EQ(SeenName(actor, "first"), "first");
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.sent);
        // A plain name between cases, so each cleaned one is a change the watcher hears of.
        raw.Send(net::SetNickname{"between"});
        ASSERT_EQ(SeenName(actor, "between"), "between");
        const int echoes = raw.CountOf<net::MemberNickname>();
        raw.Send(net::SetNickname{c.sent});
        EXPECT_EQ(SeenName(actor, c.relayed), c.relayed);
        // The sender hears the name the others see rather than keeping the one it sent.
        EXPECT_TRUE(PumpUntil([&] { return raw.CountOf<net::MemberNickname>() > echoes; }));
        const net::MemberNickname* own = raw.Last<net::MemberNickname>();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->actor, actor);
        EXPECT_EQ(own->nickname, c.relayed);
    }
    // A name the server keeps as sent is not echoed.
    const int echoes = raw.CountOf<net::MemberNickname>();
    raw.Send(net::SetNickname{"plain"});
    ASSERT_EQ(SeenName(actor, "plain"), "plain");
    EXPECT_EQ(raw.CountOf<net::MemberNickname>(), echoes);
}

// A game client shows its own cleaned name in its member list and as its nickname, as the
// others do; a hello name comes back cleaned with the room.
TEST_F(NicknameClean, AClientSeesItsOwnCleanedName) {
    TestClient& client = InRoom("player", "plaza");
    const std::int32_t actor = client.net.LocalActor();
    ASSERT_TRUE(client.net.SetNickname("Ro\u200Bbin"));
    EXPECT_EQ(SeenName(actor, "Robin"), "Robin");
    std::string own = "<not a member>";
    EXPECT_TRUE(PumpUntil([&] {
        for (const Member& member : client.net.Members()) {
            if (member.actor == actor) own = member.nickname;
        }
        return own == "Robin";
    }));
    EXPECT_EQ(own, "Robin");
    EXPECT_EQ(client.net.Nickname(), "Robin");

    TestClient& typed = InRoom("\u202ECy", "plaza");
    EXPECT_EQ(typed.net.Nickname(), "Cy");
}

}  // namespace
}  // namespace tess::testing
