/*
 * Checks which room a seeker is matched to and which error it gets when there is none. Most tests
 * run end to end: Host opens a room through one client, another client asks for it by name or
 * through JoinRandom, and the outcome is read from the client's room or its listener's events.
 * Requests finish later, so the tests pump until a result shows. Failure events are text ending in
 * the numeric ErrorCode, such as "join_failed:" plus the number. The last test calls
 * server::PickRoom directly to pin down how it ranks rooms, with no clients involved.
 */
#include <gtest/gtest.h>

#include "server/matchmaker.h"
#include "server_test_support.h"

namespace tess::testing {
namespace {

class Matchmaking : public ServerTest {
protected:
    // A member that opened `room` in the SQL lobby "L" with these properties.
    TestClient& Host(const std::string& room, std::vector<RoomProperty> properties,
                     int max_players = 0) {
        // The client is named after its room, so two hosts in one test get different names as long
        // as their rooms do.
        TestClient& c = Connected("host-" + room);
        c.net.JoinLobby("L", LobbyKind::Sql);
        EXPECT_TRUE(PumpUntil([&] { return c.net.InLobby(); }));
        RoomOptions options;
        options.max_players = max_players;
        options.properties = std::move(properties);
        EXPECT_TRUE(c.net.CreateRoom(room, options));
        EXPECT_TRUE(PumpUntil([&] { return c.net.InRoom(); }));
        return c;
    }

    // Joins lobby `lobby` and tries a random room; "" when it failed.
    std::string JoinRandom(TestClient& c, const MatchFilter& filter,
                           LobbyKind kind = LobbyKind::Sql, const std::string& lobby = "L") {
        // Old events go first, so a later check for a failure event can only be met by this
        // attempt.
        c.listener.events.clear();
        c.net.JoinLobby(lobby, kind);
        EXPECT_TRUE(PumpUntil([&] { return c.net.InLobby(); }));
        EXPECT_TRUE(c.net.JoinRandomRoom(filter));
        // Either outcome ends the wait: in a room, or back in Connected after a refusal. The
        // wait's own result is dropped because a timeout also leaves the client outside a room and
        // returns "".
        PumpUntil([&] { return c.net.InRoom() || c.net.State() == ClientState::Connected; });
        return c.net.InRoom() ? c.net.CurrentRoom()->name : "";
    }
};

TEST_F(Matchmaking, JoinRandomFiltersOnRoomProperties) {
    // The two rooms differ in mode and level (3 and 7), and "night" exists on "free" alone, so a
    // filter can single out either one.
    Host("dm", {{"mode", std::string("DeathMatch")}, {"level", std::int32_t{3}}});
    Host("free", {{"mode", std::string("FreePlay")}, {"level", std::int32_t{7}}, {"night", true}});
    struct Case {
        const char* name;
        std::vector<RoomFilter> filters;
        std::string room;  // "": no match
    };
    // Level 3 passes LessEqual 3.0f although one side is an integer, while 7 does not, leaving
    // "dm". GreaterEqual 3 fits both rooms, so the second condition has to decide. A missing key
    // or a value of another type is simply no match, not an error.
    const std::vector<Case> cases = {
        {"equal text", {{"mode", FilterOp::Equal, std::string("DeathMatch")}}, "dm"},
        {"greater", {{"level", FilterOp::Greater, std::int32_t{5}}}, "free"},
        {"int against float", {{"level", FilterOp::LessEqual, 3.0f}}, "dm"},
        {"two conditions",
         {{"level", FilterOp::GreaterEqual, std::int32_t{3}}, {"night", FilterOp::Equal, true}},
         "free"},
        {"not equal", {{"mode", FilterOp::NotEqual, std::string("FreePlay")}}, "dm"},
        {"missing property", {{"weather", FilterOp::Equal, std::string("rain")}}, ""},
        {"type mismatch", {{"mode", FilterOp::Equal, std::int32_t{1}}}, ""},
        {"no room that high", {{"level", FilterOp::Greater, std::int32_t{10}}}, ""},
    };
    for (const Case& c : cases) {
        TestClient& seeker = Connected(std::string("seeker ") + c.name);
        MatchFilter filter;
        filter.filters = c.filters;
        EXPECT_EQ(JoinRandom(seeker, filter), c.room) << c.name;
        if (c.room.empty()) {
            EXPECT_TRUE(seeker.listener.Has(
                "join_random_failed:" + std::to_string(static_cast<int>(ErrorCode::NoMatchFound))))
                << c.name;
        }
        // The seeker may be sitting in a matched room; disconnecting ends its part before the next
        // case starts.
        seeker.net.Disconnect();
    }
}

// The Greater filter that an SQL lobby accepts is refused here as InvalidRequest. The empty result
// alone would not tell that from an ordinary NoMatchFound, hence the check on the code.
TEST_F(Matchmaking, DefaultLobbyMatchesOnEqualityOnly) {
    TestClient& seeker = Connected("seeker");
    MatchFilter filter;
    filter.filters = {{"level", FilterOp::Greater, std::int32_t{1}}};
    EXPECT_EQ(JoinRandom(seeker, filter, LobbyKind::Default, "plain"), "");
    EXPECT_TRUE(seeker.listener.Has("join_random_failed:" +
                                    std::to_string(static_cast<int>(ErrorCode::InvalidRequest))));
}

TEST_F(Matchmaking, OpenFlagAndPlayerLimit) {
    // With a limit of 2, the host and "second" fill the room, so the third client has to be
    // refused.
    TestClient& host = Host("small", {}, 2);
    TestClient& second = Connected("second");
    second.net.JoinRoom("small");
    ASSERT_TRUE(PumpUntil([&] { return second.net.InRoom(); }));

    const std::string full = "join_failed:" + std::to_string(static_cast<int>(ErrorCode::RoomFull));
    const std::string closed =
        "join_failed:" + std::to_string(static_cast<int>(ErrorCode::RoomClosed));
    TestClient& third = Connected("third");
    third.net.JoinRoom("small");
    ASSERT_TRUE(PumpUntil([&] { return third.listener.Has(full); }));
    EXPECT_EQ(JoinRandom(third, {}), "");  // a full room is no match either

    // Freeing a place first makes the closed flag the one reason left for the next refusal: one of
    // two places is taken.
    second.net.LeaveRoom();
    ASSERT_TRUE(host.net.SetRoomOpen(false));
    ASSERT_TRUE(PumpUntil([&] { return host.net.Members().size() == 1; }));
    // The wait above covers just the departure; this gives the closed flag time to reach the
    // server.
    PumpFor(0.1);
    third.net.JoinRoom("small");
    ASSERT_TRUE(PumpUntil([&] { return third.listener.Has(closed); }));
    EXPECT_EQ(JoinRandom(third, {}), "");

    ASSERT_TRUE(host.net.SetRoomOpen(true));
    ASSERT_TRUE(host.net.SetRoomVisible(false));
    PumpFor(0.1);
    EXPECT_EQ(JoinRandom(third, {}), "");  // hidden from matchmaking ...
    third.net.JoinRoom("small");           // ... but open to a join by name
    ASSERT_TRUE(PumpUntil([&] { return third.net.InRoom(); }));
    EXPECT_FALSE(second.net.SetRoomOpen(false));  // only the master may
}

TEST_F(Matchmaking, RequestFailuresCarryTheirCodes) {
    Host("taken", {});
    TestClient& c = Connected("c");
    c.net.CreateRoom("taken");
    ASSERT_TRUE(PumpUntil([&] {
        return c.listener.Has("create_failed:" +
                              std::to_string(static_cast<int>(ErrorCode::RoomNameTaken)));
    }));
    // The same client asks again, so the failed create must have left it able to send another
    // request.
    c.net.JoinRoom("nowhere");
    ASSERT_TRUE(PumpUntil([&] {
        return c.listener.Has("join_failed:" +
                              std::to_string(static_cast<int>(ErrorCode::RoomNotFound)));
    }));
    EXPECT_TRUE(ServerLogHas("no room named \"nowhere\""));
}

TEST_F(Matchmaking, JoinRandomOrCreateFillsRoomsOfTheExpectedSize) {
    std::set<std::string> rooms;
    std::map<std::string, int> members;
    for (int i = 0; i < 5; ++i) {
        TestClient& c = Connected("p" + std::to_string(i));
        c.net.JoinLobby("OnlineFreePlay", LobbyKind::Sql);
        ASSERT_TRUE(PumpUntil([&] { return c.net.InLobby(); }));
        MatchFilter filter;
        // The search size and the size of a newly created room have to agree, or later clients
        // would not find the rooms made by earlier ones.
        filter.expected_max_players = 2;
        RoomOptions options;
        options.max_players = 2;
        ASSERT_TRUE(c.net.JoinRandomOrCreateRoom(filter, {}, options));
        ASSERT_TRUE(PumpUntil([&] { return c.net.InRoom(); }));
        rooms.insert(c.net.CurrentRoom()->name);
        ++members[c.net.CurrentRoom()->name];
    }
    // Nobody leaves, so five clients at two per room make 2 + 2 + 1, three rooms.
    EXPECT_EQ(rooms.size(), 3u);
    for (const auto& [room, count] : members) EXPECT_LE(count, 2) << room;
}

TEST_F(Matchmaking, AppVersionsAndRegionsDoNotMix) {
    Host("shared", {});
    NetSettings other_version;
    other_version.app_version = "9.9";
    TestClient& old_client = Connected("old", other_version);
    old_client.net.JoinRoom("shared");
    NetSettings asia;
    asia.region = "asia";
    TestClient& far = Connected("far", asia);
    EXPECT_EQ(far.net.ServerRegion(), "asia");
    far.net.JoinRoom("shared");
    const std::string not_found =
        "join_failed:" + std::to_string(static_cast<int>(ErrorCode::RoomNotFound));
    // The room exists, but for another version or region it is reported as not found, the same
    // answer as for a name that was never used.
    ASSERT_TRUE(PumpUntil(
        [&] { return far.listener.Has(not_found) && old_client.listener.Has(not_found); }));
}

TEST(Matchmaker, FillRoomPrefersTheFullestThenTheOldest) {
    server::PeerSession s1, s2, s3;
    net::RoomOptionsRecord options{4, true, true, {}};
    server::Room older("sp", "older", {}, options, 64, 1);
    server::Room newer("sp", "newer", {}, options, 64, 2);
    server::Room fullest("sp", "fullest", {}, options, 64, 3);
    older.AddMember(&s1);
    newer.AddMember(&s2);
    fullest.AddMember(&s3);
    // Two members against one each elsewhere. This room also has the highest last constructor
    // argument, so it can win by its fill but not by age.
    fullest.AddMember(&s1);
    std::mt19937_64 rng(1);
    net::JoinRandomRoom request;
    EXPECT_EQ(server::PickRoom({&older, &newer, &fullest}, request, rng), &fullest);
    // With equal fill the older room wins; it is listed second so that list order cannot explain
    // the result.
    EXPECT_EQ(server::PickRoom({&newer, &older}, request, rng), &older);
    // A wanted size of 8 excludes a room made for 4, even though it has free places.
    request.expected_max_players = 8;
    EXPECT_EQ(server::PickRoom({&older}, request, rng), nullptr);
}

}  // namespace
}  // namespace tess::testing
