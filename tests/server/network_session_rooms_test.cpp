// Connection, lobbies, rooms, members and networked scene loads of the network session over
// real sockets against an in-process room server.

#include <gtest/gtest.h>

#include "session_test_support.h"

namespace tess::testing {
namespace {

// Runs several sessions side by side and checks that what one asks for shows up in the others. A
// request's return value only tells whether it was accepted; the outcome comes while the sessions
// are pumped, so the tests wait with PumpUntil on session state or a recorded event before reading
// results. The first member to enter a room is its master, and the tests rely on that order when
// they expect one session's change to succeed and another's to be refused. The first helper builds
// room options from properties and a player limit, with 0 as the default limit.
RoomOptions WithProperties(std::vector<RoomProperty> properties, std::int32_t maxPlayers = 0) {
    RoomOptions options;
    options.max_players = maxPlayers;
    options.properties = std::move(properties);
    return options;
}

TEST_F(SessionTest, ConnectJoinLobbyAndCreateARoomWithItsCallbacksInOrder) {
    SessionMember& a = AddMember("a");
    ASSERT_TRUE(a.session->ConnectUsingSettings(Settings()));
    EXPECT_TRUE(a.session->IsConnected());  // from the start of the attempt
    ASSERT_TRUE(PumpUntil([&] { return a.session->IsConnectedAndReady(); }));
    EXPECT_EQ(a.session->ServerRegion(), "eu");
    ASSERT_TRUE(a.session->JoinLobby("DeathMatch"));
    ASSERT_TRUE(PumpUntil([&] { return a.session->InLobby(); }));
    EXPECT_EQ(a.session->LobbyName(), "DeathMatch");
    ASSERT_TRUE(a.session->CreateRoom("DeathMatch", WithProperties({}, 6)));
    ASSERT_TRUE(PumpUntil([&] { return a.session->InRoom(); }));
    // Comparing the whole list catches a missing, repeated or misplaced callback, not just an
    // absent one. Creating a room reports both the creation and the join, in that order.
    EXPECT_EQ(a.recorder.events, (std::vector<std::string>{"connected", "joined_lobby",
                                                           "created_room", "joined_room"}));
    EXPECT_EQ(a.session->RoomName(), "DeathMatch");
    EXPECT_EQ(a.session->MaxPlayers(), 6);
    EXPECT_TRUE(a.session->IsMasterClient());
    EXPECT_FALSE(a.session->CreateRoom("Another"));  // already in a room
}

TEST_F(SessionTest, JoinRandomFiltersOnRoomPropertiesInAnSqlLobby) {
    SessionMember& host = Connected("host");
    ASSERT_TRUE(host.session->JoinLobby("OnlineFreePlay"));
    ASSERT_TRUE(PumpUntil([&] { return host.session->InLobby(); }));
    // The room goes into the lobby that the searching members join below, and its level of 3 is
    // the number the filters are measured against.
    host.session->CreateRoom(
        "city", WithProperties({{"mode", std::string("FreePlay")}, {"level", std::int32_t{3}}}, 8));
    ASSERT_TRUE(PumpUntil([&] { return host.session->InRoom(); }));

    // One search and its outcome; orCreate picks the call that makes a room when nothing matches
    // instead of failing.
    struct Case {
        std::string name;
        std::vector<RoomFilter> filters;
        bool orCreate;
        std::string expectEvent;
        std::string expectRoom;  // "" for none, "*" for a new one
    };
    // With level 3, "match" passes both filters (3 >= 2 and the same mode), while "tooHigh" fails
    // on 3 > 5. A filter on a key the room lacks counts as no match rather than being skipped. In
    // "orCreate" 3 < 0 fails, so a new room is made.
    const std::vector<Case> cases = {
        {"match",
         {{"level", FilterOp::GreaterEqual, std::int32_t{2}},
          {"mode", FilterOp::Equal, std::string("FreePlay")}},
         false,
         "joined_room",
         "city"},
        {"tooHigh",
         {{"level", FilterOp::Greater, std::int32_t{5}}},
         false,
         "join_random_failed:no match found",
         ""},
        {"noSuchKey",
         {{"map", FilterOp::Equal, std::string("x")}},
         false,
         "join_random_failed:no match found",
         ""},
        {"orCreate", {{"level", FilterOp::Less, std::int32_t{0}}}, true, "created_room", "*"},
    };
    // The member of an earlier case is not told to leave, so the one from "match" still sits in
    // "city"; the limit of 8 leaves space for it beside the host.
    for (const Case& c : cases) {
        SessionMember& m = Connected(c.name);
        ASSERT_TRUE(m.session->JoinLobby("OnlineFreePlay"));
        ASSERT_TRUE(PumpUntil([&] { return m.session->InLobby(); }));
        MatchFilter filter;
        filter.filters = c.filters;
        if (c.orCreate) {
            ASSERT_TRUE(m.session->JoinRandomOrCreateRoom(filter));
        } else {
            ASSERT_TRUE(m.session->JoinRandomRoom(filter));
        }
        // The wait is on the event rather than on InRoom, because two of the cases end without a
        // room.
        ASSERT_TRUE(PumpUntil([&] { return m.recorder.Has(c.expectEvent); })) << c.name;
        if (c.expectRoom.empty()) {
            EXPECT_FALSE(m.session->InRoom()) << c.name;
            EXPECT_FALSE(m.recorder.lastFailure.empty()) << c.name;
        } else if (c.expectRoom == "*") {
            // The new room's name isn't known ahead, so the check is only that the member did not
            // land in the host's room.
            EXPECT_NE(m.session->RoomName(), "city") << c.name;
        } else {
            EXPECT_EQ(m.session->RoomName(), c.expectRoom) << c.name;
            EXPECT_EQ(std::get<std::int32_t>(*m.session->FindRoomProperty("level")), 3);
        }
    }
}

// For each case the master changes one setting, a second member witnesses it, and a newly
// connected third tries to get in. The setting is then put back so the next case starts from an
// open, visible room.
TEST_F(SessionTest, RoomFlagsAndLimitSetByTheMasterReachTheServer) {
    SessionMember& a = InRoom("a");
    SessionMember& b = InRoom("b");
    EXPECT_FALSE(b.session->SetRoomOpen(false));  // only the master may

    struct Case {
        std::string name;
        std::function<void()> change;
        std::function<void()> undo;
        bool byName;  // JoinRoom; else join-random
        std::string expectEvent;
    };
    // For "full", a and b already fill a limit of 2, so the newcomer is the third and is refused.
    // The two hidden cases differ only in how they join: hiding a room keeps it out of random
    // matches but not from someone who knows its name.
    const std::vector<Case> cases = {
        {"closed", [&] { a.session->SetRoomOpen(false); }, [&] { a.session->SetRoomOpen(true); },
         true, "join_failed:room closed"},
        {"full", [&] { a.session->SetMaxPlayers(2); }, [&] { a.session->SetMaxPlayers(8); }, true,
         "join_failed:room full"},
        {"hidden", [&] { a.session->SetRoomVisible(false); },
         [&] { a.session->SetRoomVisible(true); }, false, "join_random_failed:no match found"},
        {"hiddenByName", [&] { a.session->SetRoomVisible(false); },
         [&] { a.session->SetRoomVisible(true); }, true, "joined_room"},
    };
    for (const Case& c : cases) {
        c.change();
        // Once b hears of the update the server has applied it, so the newcomer cannot slip in
        // under the old setting. Clearing the recorder afterwards matters: a leftover
        // "room_updated" would satisfy the next wait at once.
        ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has("room_updated"); })) << c.name;
        b.recorder.Clear();
        SessionMember& late = Connected(c.name);
        if (c.byName) {
            late.session->JoinRoom("arena");
        } else {
            late.session->JoinRandomRoom();
        }
        EXPECT_TRUE(PumpUntil([&] { return late.recorder.Has(c.expectEvent); })) << c.name;
        // Only "hiddenByName" got in; for the refused newcomers there is no room to leave, so the
        // result is not checked.
        late.session->LeaveRoom();
        c.undo();
        ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has("room_updated"); })) << c.name;
        b.recorder.Clear();
    }
    // Read from b's copy, these show that the undo steps reached another member too, not just the
    // master who made them.
    EXPECT_TRUE(b.session->RoomOpen());
    EXPECT_TRUE(b.session->RoomVisible());
    EXPECT_EQ(b.session->MaxPlayers(), 8);
}

TEST_F(SessionTest, CreateFailsWithItsCodeWhenTheNameIsTaken) {
    InRoom("a", "taken");
    SessionMember& b = Connected("b");
    // The request is accepted even though the name is taken, since the refusal comes back later as
    // an event.
    ASSERT_TRUE(b.session->CreateRoom("taken"));
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has("create_failed:room name taken"); }));
    EXPECT_FALSE(b.recorder.lastFailure.empty());
    EXPECT_FALSE(b.session->InRoom());
    // The failure leaves the member free to ask again.
    EXPECT_TRUE(b.session->CreateRoom("free"));
    EXPECT_TRUE(PumpUntil([&] { return b.session->InRoom(); }));
}

TEST_F(SessionTest, CustomPropertiesReachEveryMember) {
    SessionMember& a = InRoom("a", "arena", WithProperties({{"round", std::int32_t{1}}}));
    SessionMember& b = InRoom("b");
    // One call overwrites a property (round goes from 1 to 2) and adds two new ones, covering an
    // integer, a float and a string.
    const RoomProperty changes[] = {
        {"round", std::int32_t{2}}, {"clock", 90.5f}, {"map", std::string("harbour")}};
    ASSERT_TRUE(a.session->SetRoomProperties(changes));
    // Seeing "map" is taken as proof that the whole call arrived, so the other two are then read
    // without a null check.
    ASSERT_TRUE(PumpUntil([&] {
        const NetValue* map = b.session->FindRoomProperty("map");
        return map && std::get<std::string>(*map) == "harbour";
    }));
    EXPECT_EQ(std::get<std::int32_t>(*b.session->FindRoomProperty("round")), 2);
    EXPECT_EQ(std::get<float>(*b.session->FindRoomProperty("clock")), 90.5f);
    // An empty value (monostate) removes the key: the lookup then gives null rather than a
    // property holding nothing.
    const RoomProperty removal[] = {{"clock", std::monostate{}}};
    ASSERT_TRUE(a.session->SetRoomProperties(removal));
    ASSERT_TRUE(PumpUntil([&] { return b.session->FindRoomProperty("clock") == nullptr; }));
    EXPECT_FALSE(b.session->SetRoomProperties(changes));  // the master's only
}

TEST_F(SessionTest, MembersCarryActorNumbersAndNicknames) {
    SessionMember& a = InRoom("Ann");
    SessionMember& b = InRoom("Bob");
    SessionMember& c = InRoom("Cid");
    // Joins reach the earlier members with a delay, so the lists are compared only once each
    // session knows three members.
    ASSERT_TRUE(AllSee(3));
    for (SessionMember* m : {&a, &b, &c}) {
        const std::vector<Member>& list = m->session->Members();
        ASSERT_EQ(list.size(), 3u);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Actor numbers start at 1 and follow the order of joining, so index 0 is Ann with
            // actor 1 and index 2 is Cid with actor 3.
            EXPECT_EQ(list[i].actor, static_cast<std::int32_t>(i + 1));
            EXPECT_EQ(list[i].is_local, list[i].actor == m->session->LocalActor());
        }
        EXPECT_EQ(list[0].nickname, "Ann");
        EXPECT_EQ(list[2].nickname, "Cid");
        EXPECT_EQ(m->session->MasterActor(), 1);
    }
    EXPECT_TRUE(a.recorder.Has("entered:Bob"));
    EXPECT_TRUE(b.recorder.Has("entered:Cid"));
    EXPECT_FALSE(b.recorder.Has("entered:Ann"));  // already there when Bob came

    ASSERT_TRUE(b.session->SetNickName("Robert"));
    // An overlong name is refused in the call itself and must leave the name set just before in
    // place.
    EXPECT_FALSE(b.session->SetNickName(std::string(10000, 'x')));
    EXPECT_EQ(b.session->NickName(), "Robert");
    ASSERT_TRUE(PumpUntil([&] { return c.session->FindMember(2)->nickname == "Robert"; }));

    // The master hands its role on by hand; everyone hears it.
    ASSERT_TRUE(a.session->SetMasterClient(3));
    ASSERT_TRUE(
        PumpUntil([&] { return c.session->IsMasterClient() && a.recorder.Has("master:Cid"); }));
    EXPECT_EQ(b.session->MasterActor(), 3);
    EXPECT_FALSE(a.session->SetMasterClient(1));  // no longer the master
}

TEST_F(SessionTest, DisconnectedWithItsCause) {
    // Nobody listens on this port: the attempt fails after its timeout.
    SessionMember& lost = AddMember("lost");
    NetSettings nowhere = Settings();
    nowhere.server_port = 1;
    nowhere.connect_timeout_seconds = 0.5;
    ASSERT_TRUE(lost.session->ConnectUsingSettings(nowhere));
    ASSERT_TRUE(PumpUntil([&] { return lost.recorder.Has("disconnected:connect failed"); }));
    EXPECT_FALSE(lost.session->IsConnected());

    // Asked for, every frame: one callback.
    SessionMember& a = InRoom("a");
    // Pumping between the calls lets the repeats land both while the connection is closing and
    // after it has gone; neither may add a second callback.
    for (int frame = 0; frame < 30; ++frame) {
        a.session->Disconnect();
        PumpOnce();
    }
    ASSERT_TRUE(PumpUntil([&] { return !a.session->IsConnected(); }));
    EXPECT_EQ(a.recorder.Count("disconnected:client disconnect"), 1);
    EXPECT_FALSE(a.session->InRoom());

    // The server goes away under a member.
    SessionMember& b = InRoom("b");
    // This part has to come last, as the fixture has no server left for further members.
    server_->Shutdown();
    server_.reset();
    ASSERT_TRUE(PumpUntil([&] { return !b.session->IsConnected(); }));
    // Either cause is accepted, since the member may hear the server's goodbye or only notice that
    // the connection is gone.
    EXPECT_TRUE(b.recorder.Has("disconnected:kicked") ||
                b.recorder.Has("disconnected:connection lost"));
}

TEST_F(SessionTest, OfflineModeEndsAnOnlineConnectionAndIsKeptWhenRepeated) {
    SessionMember& a = InRoom("a");
    a.session->Instantiate("Avatar", {}, {});
    // Frame 0 ends the online connection and frame 1 enters the offline room. Frames 2 to 4 repeat
    // both calls with that room open, and it must survive them.
    for (int frame = 0; frame < 5; ++frame) {
        a.session->Disconnect();
        a.session->SetOfflineMode(true);
        PumpOnce();
        if (frame == 1) {
            ASSERT_TRUE(a.session->JoinOrCreateRoom("SinglePlayer"));
        }
    }
    EXPECT_FALSE(a.session->HasSocket());
    EXPECT_TRUE(a.session->InRoom());
    EXPECT_EQ(a.session->RoomName(), "SinglePlayer");
    EXPECT_EQ(a.Count("Avatar"), 0u);             // the online room's objects went with it
    EXPECT_EQ(a.recorder.Count("connected"), 2);  // the server, then offline
    EXPECT_EQ(a.recorder.Count("disconnected:client disconnect"), 1);
}

TEST_F(SessionTest, PingAndServerClockAreReported) {
    SessionMember& a = InRoom("a");
    PumpFor(1.5);
    // The transport's smoothed round trip never settles at zero, so zero means no measure.
    EXPECT_GT(a.session->PingMilliseconds(), 0);
    EXPECT_LT(a.session->PingMilliseconds(), 1000);
    const double before = a.session->ServerTime();
    PumpFor(0.3);
    EXPECT_GT(a.session->ServerTime(), before);
}

// True only when the named scene is active and no load is still running; with no active scene it
// is false rather than a null access.
bool InScene(const SessionMember& m, const std::string& name) {
    const Scene* scene = m.context.ActiveScene();
    return scene && scene->Name() == name && !m.session->IsLevelLoading();
}

TEST_F(SessionTest, MembersFollowTheMastersSceneLoad) {
    NetSettings follow;
    follow.automatically_sync_scene = true;
    SessionMember& a = InRoom("a", "arena", {}, follow);
    SessionMember& b = InRoom("b", "arena", {}, follow);
    // Index 2 is the scene named "Match", and index 1, used further down, is "Lobby".
    a.session->LoadLevel(2);
    // An object made right after the load must land in the new scene on the others too.
    a.context.RunFrames(1);
    const std::int32_t id = IdOf(a.session->Instantiate("Avatar", {}, {}));
    ASSERT_TRUE(PumpUntil([&] { return InScene(a, "Match") && InScene(b, "Match"); }));
    EXPECT_FLOAT_EQ(b.session->LevelLoadingProgress(), 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return b.View(id) != nullptr; }));
    // After the view first appears, the extra pumping gives a late scene switch time to destroy
    // it, so the next check shows that it lasts.
    PumpFor(0.2);
    ASSERT_NE(b.View(id), nullptr);
    // Compares addresses, so the object must be in the very scene instance that is active, not in
    // one that merely has the same name.
    EXPECT_EQ(&b.View(id)->Object().GetScene(), b.context.ActiveScene());

    // A late joiner goes to the room's scene; a load by anyone but the master stays local.
    SessionMember& c = InRoom("c", "arena", {}, follow);
    ASSERT_TRUE(PumpUntil([&] { return InScene(c, "Match"); }));
    b.session->LoadLevel(1);
    ASSERT_TRUE(PumpUntil([&] { return InScene(b, "Lobby"); }));
    // Nothing signals that a load was not passed on, so the test allows time for a wrong one to
    // arrive before checking that a and c stayed put.
    PumpFor(0.3);
    EXPECT_TRUE(InScene(a, "Match"));
    EXPECT_TRUE(InScene(c, "Match"));
}

TEST_F(SessionTest, SceneViewsShareTheirIdsAndBelongToTheMaster) {
    SessionMember& a = InRoom("a");
    SessionMember& b = InRoom("b");
    std::vector<NetworkView*> doors;
    for (SessionMember* m : {&a, &b}) {
        GameObject& door = m->context.CreateObject("Door");
        // The object stays inactive until its id, ownership rule, streamed component and RPC are
        // set, so the view is fully configured when activation brings it into the room.
        door.SetActive(false);
        NetworkView& view = door.AddComponent<NetworkView>();
        view.SetSceneViewId(42);
        view.SetOwnership(OwnershipOption::Takeover);
        door.AddComponent<StreamedPosition>();
        // The member pointer is captured by value because the loop variable changes on the next
        // pass; by reference, the handler would outlive it.
        view.RegisterRpc("Hit", [m](const RpcArgs& args, const RpcInfo& info) {
            m->rpcs.push_back({42, info.senderActor, args});
        });
        door.SetActive(true);
        doors.push_back(&view);
    }
    ASSERT_TRUE(doors[0]->IsBound());
    ASSERT_TRUE(doors[1]->IsBound());
    EXPECT_TRUE(doors[0]->IsMine());
    EXPECT_FALSE(doors[1]->IsMine());
    // Sent by b but aimed at the master, so the call must run on a's copy and carry b's actor
    // number as its sender.
    doors[1]->Rpc("Hit", RpcTarget::MasterClient, {std::int32_t{5}});
    ASSERT_TRUE(PumpUntil([&] { return a.rpcs.size() == 1; }));
    EXPECT_EQ(a.rpcs[0].sender, b.session->LocalActor());
    doors[0]->GetTransform().SetPosition({0, 3, 0});
    // b never moves its own door, so reaching height 3 shows that the owner's position was
    // streamed over.
    ASSERT_TRUE(PumpUntil([&] { return doors[1]->GetTransform().Position().y == 3.0f; }));
    doors[1]->RequestOwnership();
    // Waits for both sides, since ownership has moved only when b has gained the door and a has
    // given it up. Nothing in the test answers the request on a's side; the Takeover setting lets
    // it through.
    ASSERT_TRUE(PumpUntil([&] { return doors[1]->IsMine() && !doors[0]->IsMine(); }));

    // Leaving the room keeps the scene's object, local again.
    b.session->LeaveRoom();
    PumpFor(0.1);
    EXPECT_FALSE(doors[1]->IsBound());
    EXPECT_TRUE(doors[1]->IsMine());
    EXPECT_FALSE(doors[1]->Object().DestroyPending());
}

}  // namespace
}  // namespace tess::testing
