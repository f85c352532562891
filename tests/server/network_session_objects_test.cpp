// Networked game objects over real sockets: engine contexts with their network sessions
// against an in-process room server on 127.0.0.1.

#include <gtest/gtest.h>

#include "session_test_support.h"

namespace tess::testing {
namespace {

// Compares the distance between the points, not each axis, and leaves a small tolerance for float
// rounding.
bool Near(const Vector3& a, const Vector3& b) {
    return (a - b).Magnitude() < 1e-4f;
}

// The parameter is the number of members in the room.
class SessionConvergence : public SessionTest, public ::testing::WithParamInterface<int> {};

TEST_P(SessionConvergence, RemoteCopiesEndAtTheirOwnersPositions) {
    const int count = GetParam();
    std::vector<SessionMember*> members;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < count; ++i) {
        SessionMember& m = InRoom("m" + std::to_string(i));
        members.push_back(&m);
        // Entry i of both vectors belongs together: ids[i] is the object owned by members[i]. The
        // checks below rely on that pairing.
        ids.push_back(IdOf(m.session->Instantiate("Avatar", {float(i), 1, 0}, {})));
        ASSERT_NE(ids.back(), 0);
    }
    ASSERT_TRUE(AllSee(static_cast<std::size_t>(count)));
    // Nothing moves until every member holds every avatar, 64 objects in the run with eight. From
    // here on a lookup by id finds a view on any member.
    ASSERT_TRUE(PumpUntil([&] {
        for (SessionMember* m : members) {
            if (m->Count("Avatar") != static_cast<std::size_t>(count)) return false;
        }
        return true;
    }));
    // The owners move; every copy follows its owner's stream.
    std::vector<Vector3> targets;
    for (int i = 0; i < count; ++i) {
        // The targets differ per owner, for example (10, 2, -3) for member 1 and (20, 2, -6) for
        // member 2, so a copy that followed the wrong stream would not converge.
        targets.push_back({10.0f * i, 2.0f, -3.0f * i});
        members[i]->View(ids[i])->GetTransform().SetPosition(targets.back());
    }
    // One pass needs all copies in place at the same moment; a single straggler makes the pump go
    // on.
    const bool converged = PumpUntil([&] {
        for (int i = 0; i < count; ++i) {
            for (SessionMember* m : members) {
                if (!Near(m->PositionOf(ids[i]), targets[i])) return false;
            }
        }
        return true;
    });
    ASSERT_TRUE(converged);
    for (int i = 0; i < count; ++i) {
        for (SessionMember* m : members) {
            const NetworkView& view = *m->View(ids[i]);
            EXPECT_EQ(view.IsMine(), m == members[i]);
            EXPECT_EQ(view.OwnerActor(), members[i]->session->LocalActor());
            const auto& stream = *view.Object().GetComponent<StreamedPosition>();
            if (m == members[i]) {
                EXPECT_EQ(stream.reads, 0);  // nobody hears its own stream
            } else {
                EXPECT_EQ(stream.lastSender, members[i]->session->LocalActor());
            }
        }
    }
}

// Two members give one remote copy per object; eight give seven, with eight streams crossing in
// the room.
INSTANTIATE_TEST_SUITE_P(TwoAndEight, SessionConvergence, ::testing::Values(2, 8));

TEST_F(SessionTest, LateJoinerReceivesEveryBufferedInstantiation) {
    SessionMember& a = InRoom("a");
    SessionMember& b = InRoom("b");
    // The trailing list is instantiation data. It is compared on the late joiner below, so it has
    // to be kept with the instantiation and not just sent to those present.
    GameObject* avatar =
        a.session->Instantiate("Avatar", {1, 0, 0}, {}, 3, {std::int32_t{7}, std::string("red")});
    GameObject* rig = a.session->Instantiate("Rig", {2, 0, 0}, {});
    GameObject* pickup = a.session->InstantiateRoomObject("Pickup", {3, 0, 0}, {});
    GameObject* gone = a.session->InstantiateRoomObject("Pickup", {4, 0, 0}, {});
    GameObject* theirs = b.session->Instantiate("Vehicle", {5, 0, 0}, {});
    const std::vector<std::int32_t> kept = {IdOf(avatar), IdOf(rig), IdOf(pickup), IdOf(theirs)};
    const std::int32_t goneId = IdOf(gone);
    // The doomed pickup must first be seen on b. Otherwise its absence later could mean that it
    // had not arrived yet.
    ASSERT_TRUE(PumpUntil([&] { return b.View(goneId) != nullptr; }));
    a.session->Destroy(*gone);
    // Once b has lost it, the destruction has gone through the room, so c joins strictly after it.
    ASSERT_TRUE(PumpUntil([&] { return b.View(goneId) == nullptr; }));

    SessionMember& c = InRoom("c");
    ASSERT_TRUE(PumpUntil([&] {
        for (std::int32_t id : kept) {
            if (!c.View(id)) return false;
        }
        return true;
    }));
    // An absence cannot be waited for, so a little extra time lets a wrongly buffered pickup turn
    // up before the counts.
    PumpFor(0.2);
    EXPECT_EQ(c.View(goneId), nullptr);
    EXPECT_EQ(c.Count("Pickup"), 1u);
    // One avatar, one rig and one vehicle; a doubled instantiation would raise the sum.
    EXPECT_EQ(c.Count("Avatar") + c.Count("Rig") + c.Count("Vehicle"), 3u);
    const NetworkView& copy = *c.View(IdOf(avatar));
    EXPECT_EQ(copy.InstantiationData(), (RpcArgs{std::int32_t{7}, std::string("red")}));
    EXPECT_EQ(copy.CreatorActor(), a.session->LocalActor());
    EXPECT_TRUE(c.View(IdOf(pickup))->IsRoomObject());
    // A room object has an owner too: the master, which is a, the first member in.
    EXPECT_EQ(c.View(IdOf(pickup))->OwnerActor(), a.session->LocalActor());
    // All three views of the rig arrived bound to the same ids as on its creator.
    for (const NetworkView* part : NetworkViewsOf(*rig)) {
        ASSERT_NE(c.View(part->ViewId()), nullptr);
        EXPECT_EQ(c.View(part->ViewId())->ObjectId(), IdOf(rig));
    }
    // b's vehicle shows that objects of a member other than the master are replayed as well, at
    // their position.
    EXPECT_NEAR(c.PositionOf(IdOf(theirs)).x, 5.0f, 1e-5f);
}

// When the master leaves, its room objects pass to the next master while its own objects are
// destroyed. The pickup and the avatar are both made by a, so the way they were instantiated is
// the only difference.
TEST_F(SessionTest, RoomObjectsMoveToTheNewMasterWithTheirStreams) {
    SessionMember& a = InRoom("a");
    SessionMember& b = InRoom("b");
    SessionMember& c = InRoom("c");
    const std::int32_t pickup = IdOf(a.session->InstantiateRoomObject("Pickup", {0, 0, 0}, {}));
    const std::int32_t avatar = IdOf(a.session->Instantiate("Avatar", {0, 0, 0}, {}));
    // The copies must exist before a leaves, since the test is about handing over objects the
    // others already hold.
    ASSERT_TRUE(PumpUntil([&] { return c.View(pickup) && c.View(avatar) && b.View(pickup); }));
    EXPECT_TRUE(a.View(pickup)->IsMine());
    EXPECT_FALSE(b.View(pickup)->IsMine());

    // Read while a is still in the room, because the event text below names the former owner by
    // this number.
    const std::int32_t actorA = a.session->LocalActor();
    a.session->LeaveRoom();
    // b must have taken the role and c must have heard of it; the ownership checks on both then
    // follow without another wait.
    ASSERT_TRUE(
        PumpUntil([&] { return b.session->IsMasterClient() && c.recorder.Has("master:b"); }));
    EXPECT_TRUE(b.recorder.Has("master:b"));
    EXPECT_TRUE(b.View(pickup)->IsMine());
    EXPECT_FALSE(c.View(pickup)->IsMine());
    EXPECT_EQ(c.View(pickup)->OwnerActor(), b.session->LocalActor());
    // The event reads id, old owner, new owner: object 7 passing from actor 1 to actor 2 gives
    // "owner:7:1>2".
    const std::string moved = "owner:" + std::to_string(pickup) + ":" + std::to_string(actorA) +
                              ">" + std::to_string(b.session->LocalActor());
    EXPECT_TRUE(c.recorder.Has(moved)) << moved;
    // The leaver's character is gone; the room object goes on, streamed by the new master.
    EXPECT_EQ(b.View(avatar), nullptr);
    // A changed owner number is not enough. Moving the pickup on b and finding it moved on c
    // proves that b's stream is now the one c follows.
    b.View(pickup)->GetTransform().SetPosition({7, 0, 7});
    EXPECT_TRUE(PumpUntil([&] { return Near(c.PositionOf(pickup), {7, 0, 7}); }));
    // The leaver keeps nothing of the room.
    EXPECT_EQ(a.Count("Pickup") + a.Count("Avatar"), 0u);
}

// How a member can go: leaving the room, disconnecting, or closing the game (its session
// is destroyed without a word to the room).
enum class Departure { LeaveRoom, Disconnect, Quit };

// The parameter is the way the third member goes; what the others see must be the same for each.
class MemberDeparture : public SessionTest, public ::testing::WithParamInterface<Departure> {};

TEST_P(MemberDeparture, LeaverLosesItsPlayerObjectsOnEveryOtherMember) {
    std::vector<SessionMember*> members;
    for (const char* name : {"a", "b", "c", "d"}) members.push_back(&InRoom(name));
    // Index 2 is "c". The erase calls and the "left:c" event below depend on this position.
    SessionMember& leaver = *members[2];
    const std::int32_t avatar = IdOf(leaver.session->Instantiate("Avatar", {}, {}));
    GameObject* rigObject = leaver.session->Instantiate("Rig", {}, {});
    const std::int32_t rig = IdOf(rigObject);
    // The last of the rig's views is followed as well, so that cleanup has to cover the parts and
    // not just the id the rig was created with.
    const std::int32_t part = NetworkViewsOf(*rigObject).back()->ViewId();
    // Owned by b, who stays: removing the leaver's objects must not touch this avatar.
    const std::int32_t stays = IdOf(members[1]->session->Instantiate("Avatar", {}, {}));
    ASSERT_TRUE(PumpUntil([&] {
        for (SessionMember* m : members) {
            if (!m->View(avatar) || !m->View(part) || !m->View(stays)) return false;
        }
        return true;
    }));
    switch (GetParam()) {
        case Departure::LeaveRoom:
            leaver.session->LeaveRoom();
            break;
        case Departure::Disconnect:
            leaver.session->Disconnect();
            break;
        case Departure::Quit:
            // Dropping the fixture's entry destroys the session with no farewell to the room. The
            // local pointer has to go with it, and the reference `leaver` must not be used after
            // this point.
            members_.erase(members_.begin() + 2);
            members.erase(members.begin() + 2);
            break;
    }
    // After Quit the list holds survivors alone, so the loops below need no exception for the
    // leaver.
    const bool quit = GetParam() == Departure::Quit;
    ASSERT_TRUE(PumpUntil([&] {
        for (SessionMember* m : members) {
            if ((quit || m != &leaver) && !m->recorder.Has("left:c")) return false;
        }
        return true;
    }));
    for (SessionMember* m : members) {
        if (!quit && m == &leaver) continue;
        EXPECT_EQ(m->View(avatar), nullptr) << m->nickname;
        EXPECT_EQ(m->View(rig), nullptr) << m->nickname;
        EXPECT_EQ(m->View(part), nullptr) << m->nickname;
        EXPECT_NE(m->View(stays), nullptr) << m->nickname;
        // The views are checked at once, the object counts after one more frame, which gives
        // pending destruction its turn.
        m->context.RunFrames(1);
        EXPECT_EQ(m->Count("Rig"), 0u) << m->nickname;
        // The one avatar left is b's.
        EXPECT_EQ(m->Count("Avatar"), 1u) << m->nickname;
    }
    // In the other two ways the leaver's session still exists and must have emptied itself. After
    // Quit there is no object behind the reference.
    if (!quit) {
        leaver.context.RunFrames(1);
        EXPECT_EQ(leaver.Count("Avatar") + leaver.Count("Rig"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, MemberDeparture,
                         ::testing::Values(Departure::LeaveRoom, Departure::Disconnect,
                                           Departure::Quit),
                         [](const auto& info) {
                             // Turns the parameter into the test's name suffix, so a failure names
                             // the way of leaving instead of an index.
                             switch (info.param) {
                                 case Departure::LeaveRoom:
                                     return std::string("LeaveRoom");
                                 case Departure::Disconnect:
                                     return std::string("Disconnect");
                                 case Departure::Quit:
                                     return std::string("Quit");
                             }
                             // Reached by no listed value; it gives the lambda a return on every
                             // path.
                             return std::string();
                         });

// Checks who runs a call for each target, when the sender runs it, and that receivers see the
// sender's actor number and unchanged arguments. The calls go through an avatar owned by a, also
// when b or c sends, so a sender need not own the view.
TEST_F(SessionTest, RpcTargetsAndTheServerStampedSender) {
    SessionMember& a = InRoom("a");  // master
    SessionMember& b = InRoom("b");
    SessionMember& c = InRoom("c");
    const std::int32_t id = IdOf(a.session->Instantiate("Avatar", {}, {}));
    ASSERT_TRUE(PumpUntil([&] { return b.View(id) && c.View(id); }));

    struct Case {
        SessionMember* sender;
        RpcTarget target;
        std::vector<SessionMember*> runOn;
    };
    // b is not the master, so its calls have to reach the master and a plain member alike.
    // MasterClient is tried from c, where it crosses the network, and from a, where it must run
    // locally.
    const std::vector<Case> cases = {
        {&b, RpcTarget::All, {&a, &b, &c}},  {&b, RpcTarget::Others, {&a, &c}},
        {&c, RpcTarget::MasterClient, {&a}}, {&a, RpcTarget::MasterClient, {&a}},
        {&a, RpcTarget::Others, {&b, &c}},
    };
    for (const Case& k : cases) {
        // Starting from empty lists makes a count of one mean exactly one run in this case.
        for (SessionMember* m : {&a, &b, &c}) m->rpcs.clear();
        // Five different argument types; the comparison below checks type, value and order after
        // the trip.
        const RpcArgs args = {1.5f, std::string("x"), Vector3{1, 2, 3}, true, std::int32_t{-4}};
        k.sender->View(id)->Rpc("Hit", k.target, args);
        // The sender runs its own share at once, before any message moves.
        const bool selfIncluded = std::count(k.runOn.begin(), k.runOn.end(), k.sender) > 0;
        EXPECT_EQ(k.sender->rpcs.size(), selfIncluded ? 1u : 0u) << k.sender->nickname;
        // A fixed time rather than a wait for arrival, because a second run, or a run on a member
        // outside the target, must also have its chance to show.
        PumpFor(0.3);
        for (SessionMember* m : {&a, &b, &c}) {
            const bool expected = std::count(k.runOn.begin(), k.runOn.end(), m) > 0;
            ASSERT_EQ(m->rpcs.size(), expected ? 1u : 0u)
                << k.sender->nickname << " target " << int(k.target) << " on " << m->nickname;
            if (!expected) continue;
            EXPECT_EQ(m->rpcs[0].sender, k.sender->session->LocalActor());
            EXPECT_EQ(m->rpcs[0].args, args);
        }
    }
}

// Updates for several views owned by one member must be packed together. First the positions have
// to arrive, then the sender's counters are compared over one second.
TEST_F(SessionTest, StreamsOfSeveralViewsShareMessages) {
    SessionMember& a = InRoom("a");
    SessionMember& b = InRoom("b");
    GameObject* rig = a.session->Instantiate("Rig", {}, {});
    GameObject* first = a.session->Instantiate("Avatar", {}, {});
    GameObject* second = a.session->Instantiate("Avatar", {}, {});
    std::vector<NetworkView*> views = NetworkViewsOf(*rig);
    views.push_back(first->GetComponent<NetworkView>());
    views.push_back(second->GetComponent<NetworkView>());
    // Three views in the rig and one in each of the two avatars.
    ASSERT_EQ(views.size(), 5u);
    std::vector<Vector3> targets;
    for (std::size_t i = 0; i < views.size(); ++i) {
        // A different point for each view, such as (2, 4, -1) for index 2, so updates mixed up
        // within a message would be noticed.
        targets.push_back({float(i), float(i * i), -1.0f});
        views[i]->GetTransform().SetPosition(targets.back());
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (!Near(b.PositionOf(views[i]->ViewId()), targets[i])) return false;
        }
        return true;
    }));
    // In a quiet second every update of the five views rides with the others.
    const NetClientStats before = a.session->Stats();
    PumpFor(1.0);
    const NetClientStats after = a.session->Stats();
    // Differences are used so that instantiations and the earlier movement do not count.
    const auto updates = after.stream_updates_sent - before.stream_updates_sent;
    const auto messages = after.messages_sent - before.messages_sent;
    // At least five rounds of five views, 25 updates in the second. This also keeps the next check
    // from passing on no traffic.
    EXPECT_GE(updates, 5u * 5u);
    // An average of five or more updates per message: 50 updates may take at most 10 messages,
    // counting anything else sent in that time.
    EXPECT_LE(messages * 5, updates);
}

TEST_F(SessionTest, OwnershipFollowsEachObjectsOption) {
    SessionMember& a = InRoom("a");
    SessionMember& b = InRoom("b");
    SessionMember& c = InRoom("c");
    // The three objects stand for the three ownership options tried below: Vehicle can be taken
    // over, Avatar is fixed, Crate has to be asked for.
    const std::int32_t vehicle = IdOf(a.session->Instantiate("Vehicle", {}, {}));
    const std::int32_t fixed = IdOf(a.session->Instantiate("Avatar", {}, {}));
    const std::int32_t crate = IdOf(a.session->Instantiate("Crate", {}, {}));
    ASSERT_TRUE(PumpUntil([&] { return c.View(vehicle) && c.View(fixed) && c.View(crate); }));
    const std::int32_t actorB = b.session->LocalActor();
    const std::int32_t actorC = c.session->LocalActor();

    // Takeover: the driver's member takes the view at once.
    b.View(vehicle)->RequestOwnership();
    // Watched on c, which is neither the old nor the new owner, so the change must have gone round
    // the room.
    ASSERT_TRUE(PumpUntil([&] { return c.View(vehicle)->OwnerActor() == actorB; }));
    EXPECT_TRUE(b.View(vehicle)->IsMine());
    EXPECT_FALSE(a.View(vehicle)->IsMine());
    b.View(vehicle)->GetTransform().SetPosition({4, 4, 4});
    EXPECT_TRUE(PumpUntil([&] {
        return Near(a.PositionOf(vehicle), {4, 4, 4}) && Near(c.PositionOf(vehicle), {4, 4, 4});
    }));
    // The new owner hands it on.
    b.View(vehicle)->TransferOwnership(actorC);
    ASSERT_TRUE(PumpUntil([&] { return c.View(vehicle)->IsMine(); }));
    EXPECT_EQ(a.View(vehicle)->OwnerActor(), actorC);

    // Fixed: nobody takes it.
    b.View(fixed)->RequestOwnership();
    // A refused request has no event to wait for here, so half a second passes before checking
    // that nothing changed.
    PumpFor(0.5);
    EXPECT_TRUE(a.View(fixed)->IsMine());
    EXPECT_EQ(b.View(fixed)->OwnerActor(), a.session->LocalActor());

    // Request: the owner is asked and answers with a transfer.
    a.recorder.answerRequests = true;
    c.View(crate)->RequestOwnership();
    ASSERT_TRUE(PumpUntil([&] { return c.View(crate)->IsMine(); }));
    // The event carries the object's id and the asking actor, which shows that c got the crate
    // through a's answer and not by taking it.
    EXPECT_TRUE(
        a.recorder.Has("owner_request:" + std::to_string(crate) + ":" + std::to_string(actorC)));
    EXPECT_EQ(b.View(crate)->OwnerActor(), actorC);
}

TEST_F(SessionTest, OnlyTheOwnerDestroysForEveryone) {
    SessionMember& a = InRoom("a");
    SessionMember& b = InRoom("b");
    GameObject* avatar = a.session->Instantiate("Avatar", {}, {});
    const std::int32_t id = IdOf(avatar);
    ASSERT_TRUE(PumpUntil([&] { return b.View(id) != nullptr; }));
    // b calls Destroy on its copy of an object it does not own. The copy must survive on b itself
    // and the original on a.
    b.session->Destroy(b.View(id)->Object());
    PumpFor(0.3);
    ASSERT_NE(b.View(id), nullptr);
    EXPECT_NE(a.View(id), nullptr);
    a.session->Destroy(*avatar);
    ASSERT_TRUE(PumpUntil([&] { return b.View(id) == nullptr; }));
    // The view's id disappears first; a frame on both sides lets the objects go before they are
    // counted.
    b.context.RunFrames(1);
    a.context.RunFrames(1);
    EXPECT_EQ(a.Count("Avatar") + b.Count("Avatar"), 0u);
}

}  // namespace
}  // namespace tess::testing
