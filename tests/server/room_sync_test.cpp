/*
 * Puts several clients into one shared room and checks that they end up agreeing on its state:
 * streamed values, spawned objects, owners, the master, remote calls and the loaded scene. The
 * tests follow one pattern: join with InRoom, act through a client's net, pump until another
 * client's listener or view table shows the effect, then assert on the details. Join order
 * matters, since the first client in becomes the master and the next oldest takes over from it.
 * Positive results are awaited with PumpUntil, while the absence of an effect is checked after a
 * wait that gave it time to show up.
 */
#include <gtest/gtest.h>

#include <map>

#include "server_test_support.h"

namespace tess::testing {
namespace {

class RoomSync : public ServerTest {};

// Each member streams its character's position (value 0) and a counter.
void StreamPosition(TestClient& c, std::int32_t view, const Vector3* position) {
    // The lambda keeps the pointer and reads through it at each write, so a test changes what is
    // streamed just by assigning to its variable, which must outlive the pumping. Setting write
    // replaces the client's previous writer, so one client streams one view at a time through this
    // helper.
    c.listener.write = [view, position](std::int32_t v, StreamWriter& w) {
        if (v != view) return;
        w.Write(*position);
        w.Write(std::int32_t{7});
    };
}

// Adds the member count as a test parameter, read with GetParam, while RoomSync itself stays
// unparameterised for the TEST_F cases below.
class Convergence : public RoomSync, public ::testing::WithParamInterface<int> {};

TEST_P(Convergence, MembersSeeEachOthersStreamedPositions) {
    const int members = GetParam();
    std::vector<TestClient*> clients;
    std::vector<std::int32_t> views;
    // Sized once up front: the stream writers hold pointers to these elements, and a reallocation
    // while growing would leave them dangling.
    std::vector<Vector3> positions(static_cast<std::size_t>(members));
    for (int i = 0; i < members; ++i) {
        TestClient& c = InRoom("m" + std::to_string(i), "arena");
        clients.push_back(&c);
        views.push_back(Spawn(c));
        positions[static_cast<std::size_t>(i)] = {static_cast<float>(i), 0, 0};
        StreamPosition(c, views.back(), &positions[static_cast<std::size_t>(i)]);
    }
    ASSERT_TRUE(AllSee(static_cast<std::size_t>(members)));
    PumpFor(0.3);  // some updates on the way ...
    // Member 3, for example, jumps from (3, 0, 0) to (30, 1, -15). The y of 1 makes member 0 move
    // too, as its x and z stay 0.
    for (int i = 0; i < members; ++i)
        positions[static_cast<std::size_t>(i)] = {10.0f * i, 1.0f, -5.0f * i};

    // ... and then every remote copy ends at its owner's last position.
    const bool converged = PumpUntil([&] {
        // Here i is the watching member and j the owner of the streamed view; one missing or
        // outdated pair keeps the pump going.
        for (int i = 0; i < members; ++i) {
            for (int j = 0; j < members; ++j) {
                if (i == j) continue;
                const auto& streams = clients[static_cast<std::size_t>(i)]->listener.streams;
                const auto it = streams.find(views[static_cast<std::size_t>(j)]);
                // Two values are the position and the counter; checking the count first keeps the
                // read of values[0] below in bounds.
                if (it == streams.end() || it->second.values.size() != 2) return false;
                if (std::get<Vector3>(it->second.values[0]) !=
                    positions[static_cast<std::size_t>(j)])
                    return false;
            }
        }
        return true;
    });
    // Stops here on a timeout, because the at() calls below would throw for a stream that never
    // came.
    ASSERT_TRUE(converged);
    for (int i = 0; i < members; ++i) {
        for (int j = 0; j < members; ++j) {
            if (i == j) continue;
            const auto& got = clients[static_cast<std::size_t>(i)]->listener.streams.at(
                views[static_cast<std::size_t>(j)]);
            EXPECT_EQ(got.sender, clients[static_cast<std::size_t>(j)]->net.LocalActor());
        }
        // Nobody hears its own stream back.
        EXPECT_EQ(clients[static_cast<std::size_t>(i)]->listener.streams.count(
                      views[static_cast<std::size_t>(i)]),
                  0u);
    }
}

// With 2 members there are 2 watcher and owner pairs to converge, with 8 there are 56.
INSTANTIATE_TEST_SUITE_P(TwoAndEight, Convergence, ::testing::Values(2, 8));

TEST_F(RoomSync, LateJoinerReceivesEveryBufferedInstantiation) {
    TestClient& a = InRoom("a", "arena");
    TestClient& b = InRoom("b", "arena");
    const std::int32_t a_char = Spawn(a);
    const std::int32_t b_char = Spawn(b);
    const std::int32_t car = Spawn(a, "Vehicles/Car/Sedan", true, OwnershipOption::Takeover);
    const std::int32_t pickup = Spawn(a, "Collectible", true);
    const std::int32_t gone = Spawn(a, "Explosion Prefab", true);
    // Waiting for b to see the object proves that its creation went through the server, so the
    // later absence is due to the destroy.
    ASSERT_TRUE(PumpUntil([&] { return b.listener.objects.count(gone) == 1; }));
    ASSERT_TRUE(a.net.Destroy(gone));
    ASSERT_TRUE(b.net.RequestOwnership(car));
    // The late client must join after the change of owner has gone round, or it could see the
    // takeover as a live update instead of in the replay.
    ASSERT_TRUE(PumpUntil([&] { return a.net.FindView(car)->owner == b.net.LocalActor(); }));

    TestClient& late = InRoom("late", "arena");
    const std::set<std::int32_t> expected = {a_char, b_char, car, pickup};
    // Compares the whole set, so a replayed copy of the destroyed object would fail this as surely
    // as a missing one.
    ASSERT_TRUE(PumpUntil([&] { return late.listener.objects == expected; }));
    EXPECT_EQ(late.listener.infos.at(car).resource, "Vehicles/Car/Sedan");
    EXPECT_TRUE(late.listener.infos.at(car).room_object);
    EXPECT_EQ(late.listener.infos.at(b_char).creator, b.net.LocalActor());
    EXPECT_EQ(late.listener.infos.at(a_char).position, (Vector3{1, 2, 3}));
    // The replay carries today's owners, not those at creation.
    EXPECT_EQ(late.net.FindView(car)->owner, b.net.LocalActor());
    // The pickup never changed hands, so it still belongs to its creator, unlike the car.
    EXPECT_EQ(late.net.FindView(pickup)->owner, a.net.LocalActor());
}

TEST_F(RoomSync, MasterLeavingHandsRoomObjectsToTheOldestMember) {
    TestClient& a = InRoom("a", "arena");
    TestClient& b = InRoom("b", "arena");
    TestClient& c = InRoom("c", "arena");
    ASSERT_TRUE(AllSee(3));
    const std::int32_t a_char = Spawn(a);
    const std::int32_t pickup = Spawn(a, "Collectible", true);
    ASSERT_TRUE(PumpUntil(
        [&] { return c.listener.objects.count(pickup) && b.listener.objects.count(pickup); }));

    a.net.Disconnect();
    // Both sides are awaited: b must know that it is the master, and c must have learned the same.
    ASSERT_TRUE(PumpUntil(
        [&] { return b.net.IsMasterClient() && c.net.MasterActor() == b.net.LocalActor(); }));
    for (TestClient* member : {&b, &c}) {
        EXPECT_EQ(member->net.FindView(pickup)->owner, b.net.LocalActor());
        // The character was spawned as a's own object and goes with a, whereas the pickup, a room
        // object, survives and changes owner.
        EXPECT_FALSE(member->listener.objects.count(a_char));
        EXPECT_TRUE(member->listener.Has("left:a"));
        EXPECT_TRUE(member->listener.Has("master:" + std::to_string(b.net.LocalActor())));
    }
    EXPECT_TRUE(b.net.IsMine(pickup));
    // The new master's stream for the room object is accepted and relayed.
    Vector3 where{4, 5, 6};
    StreamPosition(b, pickup, &where);
    ASSERT_TRUE(PumpUntil([&] { return c.listener.streams.count(pickup) == 1; }));
    EXPECT_EQ(c.listener.streams.at(pickup).sender, b.net.LocalActor());
}

TEST_F(RoomSync, LeaverLosesItsPlayerObjectsOnEveryMember) {
    TestClient& a = InRoom("a", "arena");
    TestClient& b = InRoom("b", "arena");
    TestClient& c = InRoom("c", "arena");
    ASSERT_TRUE(AllSee(3));
    const std::int32_t c_char = Spawn(c);
    const std::int32_t c_pet = Spawn(c, "Pet");
    const std::int32_t car = Spawn(a, "Vehicles/Car/Sedan", true);
    ASSERT_TRUE(a.net.TransferOwnership(car, c.net.LocalActor()));
    // Seen from b, this shows that the server has handled both the spawn and the transfer before c
    // leaves; otherwise the car might not yet be c's to give back.
    ASSERT_TRUE(PumpUntil([&] {
        return b.listener.objects.count(c_pet) && b.net.FindView(car) &&
               b.net.FindView(car)->owner == c.net.LocalActor();
    }));

    c.net.LeaveRoom();
    ASSERT_TRUE(
        PumpUntil([&] { return a.net.Members().size() == 2 && b.net.Members().size() == 2; }));
    for (TestClient* member : {&a, &b}) {
        EXPECT_FALSE(member->listener.objects.count(c_char));
        EXPECT_FALSE(member->listener.objects.count(c_pet));
        // A room object it held goes back to the master, not away.
        ASSERT_TRUE(member->net.FindView(car).has_value());
        EXPECT_EQ(member->net.FindView(car)->owner, a.net.LocalActor());
    }
    // The leaver tore down its own copy of the room at once.
    EXPECT_TRUE(c.listener.objects.empty());
    EXPECT_TRUE(c.listener.Has("left_room"));
}

TEST_F(RoomSync, RpcsReachTheirTargetsWithTheSenderStamped) {
    TestClient& a = InRoom("a", "arena");  // master
    TestClient& b = InRoom("b", "arena");
    TestClient& c = InRoom("c", "arena");
    ASSERT_TRUE(AllSee(3));
    const std::int32_t view = Spawn(b);
    ASSERT_TRUE(PumpUntil(
        [&] { return a.listener.objects.count(view) && c.listener.objects.count(view); }));

    struct Case {
        const char* name;
        TestClient* sender;
        RpcTarget target;
        // Expected number of executions at each member; the zeros matter as much as the ones, as
        // they catch a call that reaches too many.
        std::map<TestClient*, int> runs;
    };
    const std::vector<Case> cases = {
        {"all", &b, RpcTarget::All, {{&a, 1}, {&b, 1}, {&c, 1}}},
        {"others", &b, RpcTarget::Others, {{&a, 1}, {&b, 0}, {&c, 1}}},
        {"master from a member", &b, RpcTarget::MasterClient, {{&a, 1}, {&b, 0}, {&c, 0}}},
        {"master from the master", &a, RpcTarget::MasterClient, {{&a, 1}, {&b, 0}, {&c, 0}}},
    };
    for (const Case& k : cases) {
        // Clears what the previous case left, so that the counts below belong to this case alone.
        for (auto& client : clients_) client->listener.rpcs.clear();
        const NetValue args[] = {std::string("Shot"), 25.0f, Vector3{1, 0, 0}, std::int32_t{view}};
        // In the last case a sends on a view that b owns, so calling on a view does not require
        // owning it.
        ASSERT_TRUE(k.sender->net.Rpc(view, "Damage", k.target, args)) << k.name;
        // A fixed wait, since a condition could be met before a surplus call arrives at a member
        // that should get none.
        PumpFor(0.15);
        for (const auto& [member, runs] : k.runs) {
            // An assert rather than an expect, because rpcs[0] is read below.
            ASSERT_EQ(static_cast<int>(member->listener.rpcs.size()), runs)
                << k.name << " at " << member->nickname;
            if (runs == 0) continue;
            const auto& call = member->listener.rpcs[0];
            EXPECT_EQ(call.sender, k.sender->net.LocalActor()) << k.name;
            EXPECT_EQ(call.method, "Damage");
            EXPECT_EQ(call.args, std::vector<NetValue>(std::begin(args), std::end(args)));
        }
    }
}

TEST_F(RoomSync, TakeoverFollowsTheObjectsOwnershipOption) {
    TestClient& a = InRoom("a", "arena");
    TestClient& b = InRoom("b", "arena");
    ASSERT_TRUE(AllSee(2));
    const std::int32_t fixed = Spawn(a, "Fixed", false, OwnershipOption::Fixed);
    const std::int32_t takeover = Spawn(a, "Bike", false, OwnershipOption::Takeover);
    const std::int32_t request = Spawn(a, "Boat", false, OwnershipOption::Request);
    ASSERT_TRUE(PumpUntil([&] { return b.listener.objects.size() == 3; }));

    // A fixed object refuses at once on the asking side. The other two calls return true, which
    // means only that the request was sent: the takeover one changes owner without a's help, the
    // request one needs a to transfer it.
    EXPECT_FALSE(b.net.RequestOwnership(fixed));
    EXPECT_TRUE(b.net.RequestOwnership(takeover));
    EXPECT_TRUE(b.net.RequestOwnership(request));
    const std::string b_actor = std::to_string(b.net.LocalActor());
    ASSERT_TRUE(PumpUntil([&] {
        return a.listener.Has("ownership_request:" + std::to_string(request) + ":" + b_actor);
    }));
    // Once this holds, a has seen both requests, so still owning the second one below is a real
    // result and not just a delay.
    ASSERT_TRUE(PumpUntil([&] { return a.net.FindView(takeover)->owner == b.net.LocalActor(); }));
    EXPECT_TRUE(b.net.IsMine(takeover));
    EXPECT_TRUE(a.net.IsMine(request));  // a request waits for the owner
    ASSERT_TRUE(a.net.TransferOwnership(request, b.net.LocalActor()));
    ASSERT_TRUE(PumpUntil([&] { return b.net.IsMine(request) && !a.net.IsMine(request); }));
    EXPECT_TRUE(a.net.IsMine(fixed));

    // Only the new owner's stream for the taken-over view reaches others.
    Vector3 from_b{1, 1, 1};
    Vector3 from_a{9, 9, 9};
    StreamPosition(b, takeover, &from_b);
    StreamPosition(a, takeover, &from_a);  // a no longer owns it: it writes nothing
    ASSERT_TRUE(PumpUntil([&] { return a.listener.streams.count(takeover) == 1; }));
    EXPECT_EQ(std::get<Vector3>(a.listener.streams.at(takeover).values[0]), from_b);
    EXPECT_EQ(b.listener.streams.count(takeover), 0u);
}

TEST_F(RoomSync, MembersFollowTheMastersSceneLoad) {
    TestClient& a = InRoom("a", "arena");
    TestClient& b = InRoom("b", "arena");
    ASSERT_TRUE(AllSee(2));
    // Reporting progress 1 ends b's own load, so b is not loading when the master's scene change
    // reaches it.
    b.net.LoadScene(3);  // a member's own load stays local
    b.net.ReportSceneLoadProgress(1.0f);
    a.net.LoadScene(2);
    a.net.ReportSceneLoadProgress(1.0f);
    ASSERT_TRUE(PumpUntil([&] { return b.listener.Has("load_scene:2"); }));
    EXPECT_FALSE(a.listener.Has("load_scene:3"));

    // While b's load runs, what a creates waits for it.
    const std::int32_t view = Spawn(a);
    // Gives the new object time to arrive, so that its absence on b shows it being held back by
    // the load; finishing the load then releases it.
    PumpFor(0.2);
    EXPECT_EQ(b.listener.objects.count(view), 0u);
    EXPECT_TRUE(b.net.IsSceneLoading());
    b.net.ReportSceneLoadProgress(1.0f);
    ASSERT_TRUE(PumpUntil([&] { return b.listener.objects.count(view) == 1; }));

    NetSettings sync;
    sync.automatically_sync_scene = true;
    // Joins after the master's load was announced, so it has to learn the scene from the room's
    // state on entry.
    TestClient& late = InRoom("late", "arena", {}, sync);
    ASSERT_TRUE(PumpUntil([&] { return late.listener.Has("load_scene:2"); }));
}

TEST_F(RoomSync, SceneViewsArePlacedOnEveryMemberAndCanBeTakenOver) {
    TestClient& a = InRoom("a", "arena");
    TestClient& b = InRoom("b", "arena");
    ASSERT_TRUE(AllSee(2));
    // Scene views are not spawned: each member registers the same id for itself, and the master's
    // registration makes it the owner.
    ASSERT_TRUE(a.net.RegisterSceneView(42, OwnershipOption::Takeover));
    ASSERT_TRUE(b.net.RegisterSceneView(42, OwnershipOption::Takeover));
    EXPECT_TRUE(a.net.IsMine(42));
    PumpFor(0.1);  // the master's declaration reaches the server
    ASSERT_TRUE(b.net.RequestOwnership(42));
    ASSERT_TRUE(PumpUntil([&] { return a.net.FindView(42)->owner == b.net.LocalActor(); }));

    TestClient& late = InRoom("late", "arena");
    PumpFor(0.2);
    ASSERT_TRUE(late.net.RegisterSceneView(42, OwnershipOption::Takeover));
    // Nothing is pumped between registering and this check, so the owner must already have been
    // known from the join: b, who took the view over, and not the master.
    EXPECT_EQ(late.net.FindView(42)->owner, b.net.LocalActor());
}

}  // namespace
}  // namespace tess::testing
