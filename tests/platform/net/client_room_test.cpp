/*
 * Drives a ClientRoom directly, with no network, to pin down how it hands out view ids and who
 * owns the objects in it. Each test enters a room from a hand-made RoomJoined, adds objects
 * through the helpers, then asks for ids or looks objects up. Entering comes first because the
 * local actor it sets decides which id block allocation draws from.
 */
#include "platform/net/client_room.h"

#include <gtest/gtest.h>

namespace tess::net {
namespace {

RoomJoined JoinedAs(std::int32_t actor, std::int32_t master) {
    RoomJoined j;
    j.name = "r";
    j.local_actor = actor;
    j.master_actor = master;
    j.members = {{1, "a"}, {2, "b"}, {3, "c"}};
    return j;
}

InstantiateInfo Object(std::vector<std::int32_t> ids, bool room_object = false) {
    InstantiateInfo info;
    info.view_ids = std::move(ids);
    info.room_object = room_object;
    return info;
}

TEST(ClientRoom, ViewIdsComeFromTheActorsBlockAndSkipTakenOnes) {
    ClientRoom room;
    room.Enter(JoinedAs(2, 1));
    ASSERT_TRUE(room.AddObject(Object({20002}), 2));
    const auto ids = room.AllocateViewIds(3, false);
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(*ids, (std::vector<std::int32_t>{20001, 20003, 20004}));
    for (std::int32_t id : *ids) EXPECT_TRUE(ActorViewIds(2).Contains(id));

    const auto room_ids = room.AllocateViewIds(1, true);
    ASSERT_TRUE(room_ids.has_value());
    EXPECT_EQ(room_ids->front(), kFirstRoomObjectViewId);
}

// Actor numbers come from the server: outside the valid range they have no id block.
TEST(ClientRoom, ActorNumbersOutOfRangeHaveNoViewIds) {
    // An invalid actor number must give an empty range, first above last, and no other effect. The
    // extremes of int32 are included because multiplying them into a block start would overflow.
    struct Case {
        std::int32_t actor;
        bool valid;
    };
    const Case cases[] = {{1, true},         {kMaxActorNumber, true},      {0, false},
                          {-1, false},       {kMaxActorNumber + 1, false}, {INT32_MAX, false},
                          {INT32_MIN, false}};
    for (const Case& c : cases) {
        const ViewIdRange block = ActorViewIds(c.actor);
        EXPECT_EQ(IsValidActorNumber(c.actor), c.valid) << c.actor;
        EXPECT_EQ(block.first <= block.last, c.valid) << c.actor;
        if (c.valid) {
            EXPECT_GT(block.first, kFirstRoomObjectViewId) << c.actor;
            EXPECT_EQ(block.last - block.first, kViewIdBlock - 2) << c.actor;
        }
        ClientRoom room;
        RoomJoined joined = JoinedAs(c.actor, 1);
        // The actor joins the member list even when its number is invalid, so the lookup below
        // shows that Enter drops such a member. AddMember then fails for every case: a valid actor
        // is already present, an invalid one is refused.
        joined.members.push_back({c.actor, "far"});
        room.Enter(joined);
        EXPECT_EQ(room.AllocateViewIds(1, false).has_value(), c.valid) << c.actor;
        EXPECT_EQ(room.FindMember(c.actor) != nullptr, c.valid) << c.actor;
        EXPECT_EQ(room.AddMember(Member{c.actor, "again", false}), false) << c.actor;
    }
}

TEST(ClientRoom, AFullBlockGivesNoIds) {
    ClientRoom room;
    room.Enter(JoinedAs(1, 1));
    const ViewIdRange block = ActorViewIds(1);
    // Both ends of a block are inclusive, so the loop has to reach block.last to leave nothing
    // free.
    for (std::int32_t id = block.first; id <= block.last; ++id)
        ASSERT_TRUE(room.AddObject(Object({id}), 1));
    EXPECT_FALSE(room.AllocateViewIds(1, false).has_value());
}

TEST(ClientRoom, IdsAreNotReusedRightAway) {
    ClientRoom room;
    room.Enter(JoinedAs(1, 1));
    const auto first = room.AllocateViewIds(1, false);
    room.AddObject(Object(*first), 1);
    // Removal frees the id, so a search for the lowest free one would return it again. The second
    // allocation must move on instead.
    room.RemoveObject(first->front());
    const auto second = room.AllocateViewIds(1, false);
    EXPECT_NE(first->front(), second->front());
}

TEST(ClientRoom, ObjectsOfTheMasterFollowTheMasterRole) {
    ClientRoom room;
    room.Enter(JoinedAs(2, 1));
    // A room object is added with creator 0 and still reports the current master, actor 1, as
    // owner. After SetMaster(3) it reports 3, while 10001 stays with actor 1: only the room object
    // follows the role, not everything the old master owned.
    room.AddObject(Object({5001}, true), 0);
    room.AddObject(Object({10001}), 1);
    EXPECT_EQ(room.FindObject(5001)->info.owner, 1);
    room.SetMaster(3);
    EXPECT_EQ(room.FindObject(5001)->info.owner, 3);
    EXPECT_EQ(room.FindObject(10001)->info.owner, 1);
}

TEST(ClientRoom, AnObjectCannotTakeAViewIdTwice) {
    ClientRoom room;
    room.Enter(JoinedAs(1, 1));
    EXPECT_TRUE(room.AddObject(Object({10001, 10002}), 1));
    EXPECT_FALSE(room.AddObject(Object({10002}), 1));
    // The id is free in the room but listed twice in one object, which is refused like a clash
    // with another object. The lookup after it shows that a refused add leaves 10002 bound to the
    // object that begins with 10001.
    EXPECT_FALSE(room.AddObject(Object({10005, 10005}), 1));
    EXPECT_EQ(room.FindByView(10002)->info.view_ids.front(), 10001);
}

}  // namespace
}  // namespace tess::net
