/*
 * Tests how agents are placed on city paths around the player, and how a checker follows the
 * waypoints passed. The fixture's PathMan owns a network that each test fills by hand; relocation
 * picks a waypoint by distance from the player, claims it for the agent and remembers the path. A
 * claim lasts only while its holder is known and near, so tests that need one kept also record the
 * agent's position. PathChecker works on a network of its own and updates a path's direction and
 * centre.
 */
#include "city/path_man.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "city/path_checker.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace tess {
namespace {

// A straight path along +x at the given distances from the origin.
PathBuilder StraightPath(PathType type, const std::vector<float>& xs, float z = 0.0f) {
    PathBuilder path;
    path.WhichType = type;
    // Yaw 90 faces +x, the direction of the path. Numbers start at 0 until Renumber sets them, and
    // nobody holds a claim.
    for (float x : xs) path.WaypointObjs.push_back({Vector3{x, 0, z}, 90.0f, 0, kNoAgent});
    Renumber(path);
    Recenter(path);
    return path;
}

LocalPlayerView OnFootAt(const Vector3& at) {
    LocalPlayerView player;
    player.present = true;
    player.position = at;
    return player;
}

class PathManTest : public ::testing::Test {
protected:
    // Agents by id, with their positions; a missing id is an agent that is gone.
    PathMan::AgentPosition Positions() {
        // The callback captures the fixture and looks at the map on each call, so it sees agents
        // added later but must not outlive the test.
        return [this](AgentId id) -> std::optional<Vector3> {
            const auto it = agents.find(id);
            if (it == agents.end()) return std::nullopt;
            return it->second;
        };
    }

    PathMan man{PathNetwork{}, &log};
    std::map<AgentId, Vector3> agents;
    Log log;
    // A fixed seed makes the random choices repeat from run to run.
    Random rng{5};
};

TEST(PathManThePos, ReferencePointFollowsThePlayerAndLeadsADriver) {
    struct Case {
        bool present;
        bool driving;
        float speed;
        // For a driver this is 10 plus the speed, with the lead capped at 50: a speed of 70 gives
        // 60, not 80.
        float expectedZ;
    };
    const Case cases[] = {
        {false, false, 0, 0},  // nobody: the origin
        {true, false, 0, 10},  // on foot: the player
        {true, true, 30, 40},  // 30 m/s: 30 m ahead
        {true, true, 70, 60},  // 70 m/s: capped at 50 m
        {true, true, 50, 60},
    };
    for (const Case& c : cases) {
        LocalPlayerView player = OnFootAt({0, 0, 10});
        player.present = c.present;
        player.inVehicle = c.driving;
        player.forward = {0, 0, 2};  // not unit: only its direction counts
        // The velocity lies along x while the vehicle faces z. The lead must follow the facing and
        // take just the speed from the velocity, so x stays 0.
        player.vehicleVelocity = {c.speed, 0, 0};
        EXPECT_FLOAT_EQ(ThePos(player).z, c.expectedZ) << c.speed;
        EXPECT_FLOAT_EQ(ThePos(player).x, 0.0f);
    }
}

TEST_F(PathManTest, ClaimLapsesBeyondFiveMetresOrWhenTheHolderIsGone) {
    struct Case {
        std::optional<float> holderOffset;  // nullopt: the holder is gone
        bool stillClaimed;
    };
    const Case cases[] = {
        {6.0f, false}, {5.01f, false}, {5.0f, true}, {4.0f, true}, {std::nullopt, false}};
    for (const Case& c : cases) {
        // Agent 7 holds a waypoint at x 10; the holder is then placed at an offset from it along
        // x.
        WayPoint point{{10, 0, 0}, 0, 0, 7};
        agents.clear();
        if (c.holderOffset) agents[7] = {10 + *c.holderOffset, 0, 0};
        // The limit itself still counts as near: at 5.0 m the claim stays, at 5.01 m it lapses. A
        // holder without a position loses it too.
        man.ReleaseStaleClaim(point, Positions());
        EXPECT_EQ(point.TheUser != kNoAgent, c.stillClaimed);
    }
}

TEST_F(PathManTest, PedestrianGoesToTheNearestFreeWaypointInsideTheWindow) {
    // Player at the origin; waypoints at 10, 25, 35, 45 and 120 m.
    man.Network().NpcPaths.push_back(StraightPath(PathType::Npc, {10, 25, 35, 45, 120}));
    man.Network().NpcPaths.push_back(StraightPath(PathType::Npc, {200, 210}));
    // Marks the far path as the one used last, so that path 0 is not passed over as the previous
    // choice.
    man.PrevRelocateNpc = 1;
    man.SetPlayer(OnFootAt({0, 0, 0}));
    const auto first = man.NewRelocateNPC(1, false, Positions(), rng);
    ASSERT_TRUE(first);
    // 10 and 25 m are too near and 120 m is too far, which leaves 35 m, index 2, as the nearest
    // candidate.
    EXPECT_EQ(first->waypoint, 2);
    EXPECT_FLOAT_EQ(first->position.y, 1.0f);  // NpcOffset
    EXPECT_EQ(man.Network().NpcPaths[0].WaypointObjs[2].TheUser, 1u);
    // A successful relocation records the path it used.
    EXPECT_EQ(man.PrevRelocateNpc, 0);
    // The claim holds while the first agent stands there; the next one gets 45 m.
    agents[1] = first->position;
    man.PrevRelocateNpc = 1;
    const auto second = man.NewRelocateNPC(2, false, Positions(), rng);
    ASSERT_TRUE(second);
    // The 35 m waypoint is taken: agent 1 stands 1 m above it, well within the 5 m that keep a
    // claim alive.
    EXPECT_EQ(second->waypoint, 3);
    // Nothing else fits: no move, no change.
    agents[2] = second->position;
    man.PrevRelocateNpc = 1;
    // 35 and 45 m are both claimed, and the other waypoints of both paths lie outside the window.
    EXPECT_FALSE(man.NewRelocateNPC(3, false, Positions(), rng));
    // A failed call leaves the remembered path as it was.
    EXPECT_EQ(man.PrevRelocateNpc, 1);
}

TEST_F(PathManTest, ForcedPedestrianTakesTheLastFreeWaypointEvenBesideThePlayer) {
    man.Network().NpcPaths.push_back(StraightPath(PathType::Npc, {1, 2, 3}));
    man.Network().NpcPaths[0].WaypointObjs[2].TheUser = 9;
    // Agent 9 stands on its waypoint; without a position its claim would lapse and waypoint 2
    // would be free.
    agents[9] = {3, 0, 0};
    man.SetPlayer(OnFootAt({0, 0, 0}));
    // Unforced, the free waypoints at 1 and 2 m are too close to the player.
    EXPECT_FALSE(man.NewRelocateNPC(1, false, Positions(), rng));
    const auto forced = man.NewRelocateNPC(1, true, Positions(), rng);
    ASSERT_TRUE(forced);
    // With waypoint 2 claimed, the last free one is index 1, although index 0 is nearer to the
    // player.
    EXPECT_EQ(forced->waypoint, 1);
}

TEST_F(PathManTest, WithoutAPlayerUnforcedPedestrianRelocationFindsNothing) {
    man.Network().NpcPaths.push_back(StraightPath(PathType::Npc, {40, 50, 60}));
    // Measured from the origin, 40 m would be inside the window, so the empty result comes from
    // the player being absent.
    EXPECT_FALSE(man.NewRelocateNPC(1, false, Positions(), rng));
}

TEST_F(PathManTest, VehicleWindowIsFortyToAHundredMetresAndSkipsParkedCars) {
    // At 200 m this path offers nothing in the window, so the car has to go to path 1.
    man.Network().VehPaths.push_back(StraightPath(PathType::vehicles, {200}));
    man.Network().VehPaths.push_back(StraightPath(PathType::vehicles, {20, 40, 50, 60, 99}));
    man.SetPlayer(OnFootAt({0, 0, 0}));
    // A parked car by the 50 m waypoint; the 40 m one is on the window's edge.
    const auto parkedAt50 = [](const Vector3& at) { return at.x == 50.0f; };
    const auto car = man.NewRelocateVehicle(1, false, 0.0f, Positions(), parkedAt50);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->path, 1);
    // 20 m is too near, 40 m is on the excluded edge and 50 m is blocked, so 60 m at index 3 is
    // next.
    EXPECT_EQ(car->waypoint, 3);
    // Unlike pedestrians, vehicles are placed at the waypoint's own height.
    EXPECT_FLOAT_EQ(car->position.y, 0.0f);
    // The path rests until one second after the relocation time: 0.0 plus 1.0.
    EXPECT_FLOAT_EQ(man.Network().VehPaths[1].UsedTimestamp, 1.0f);
}

TEST_F(PathManTest, ReversePathNeverUsesWaypointZero) {
    PathBuilder lane = StraightPath(PathType::vehicles, {50, 60, 70});
    lane.IsReverse = true;
    man.Network().VehPaths.push_back(StraightPath(PathType::vehicles, {500}));
    man.Network().VehPaths.push_back(lane);
    man.SetPlayer(OnFootAt({0, 0, 0}));
    std::vector<int> used;
    for (AgentId id = 1; id <= 3; ++id) {
        // Names the far path as the last one used, so the lane at index 1 is open again in each
        // round.
        man.PrevRelocate = 0;
        // The calls are 10 seconds apart, longer than the one-second rest, so resting cannot
        // explain a refusal. The null callback means that no waypoint is blocked.
        const auto car =
            man.NewRelocateVehicle(id, true, 10.0f * static_cast<float>(id), Positions(), nullptr);
        if (car) {
            used.push_back(car->waypoint);
            // Recording the position keeps the claim alive for the next round.
            agents[id] = car->position;
        }
    }
    // Forced relocation takes 2, then 1. The third agent gets nothing, since just waypoint 0 is
    // left.
    EXPECT_EQ(used, (std::vector<int>{2, 1}));
}

TEST_F(PathManTest, TwoVehicleRelocationsWithinASecondUseDifferentPaths) {
    man.Network().VehPaths.push_back(StraightPath(PathType::vehicles, {45, 55, 65}));
    man.Network().VehPaths.push_back(StraightPath(PathType::vehicles, {45, 55, 65}, 10));
    man.Network().VehPaths.push_back(StraightPath(PathType::vehicles, {45, 55, 65}, 20));
    man.SetPlayer(OnFootAt({0, 0, 0}));
    // With path 2 as the last one used, the first car goes to one of the other two.
    man.PrevRelocate = 2;
    const auto a = man.NewRelocateVehicle(1, false, 5.0f, Positions(), nullptr);
    agents[1] = a->position;
    // Half a second after the first call, that car's path is still resting until 6.0.
    const auto b = man.NewRelocateVehicle(2, false, 5.5f, Positions(), nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path, b->path);
    // After the rest the first path is usable again, but PrevRelocate still steers away.
    agents[2] = b->position;
    // At 7.0 both rests are over, at 6.0 and 6.5, so avoiding the second car's path depends on
    // PrevRelocate alone.
    const auto c = man.NewRelocateVehicle(3, false, 7.0f, Positions(), nullptr);
    ASSERT_TRUE(c);
    EXPECT_NE(c->path, b->path);
}

TEST_F(PathManTest, AssignmentSkipsBlockedWaypointsAndFallsBackToTheFirst) {
    man.Network().NpcPaths.push_back(StraightPath(PathType::Npc, {25, 30, 35}));
    man.SetPlayer(OnFootAt({0, 0, 0}));
    // Blocks the waypoint at x 25, index 0, so the assignment moves on to index 1 at x 30.
    const auto at30 = [](const Vector3& at) { return at.x == 25.0f; };
    const auto assigned = man.AssignClosestNpcPath(1, Positions(), at30, rng);
    ASSERT_TRUE(assigned);
    EXPECT_EQ(assigned->waypoint, 1);
    const auto everything = [](const Vector3&) { return true; };
    // When every waypoint is blocked, waypoint 0 is given out all the same, provided it is far
    // enough from the player.
    const auto fallback = man.AssignClosestNpcPath(2, Positions(), everything, rng);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->waypoint, 0);
    // Waypoint 0 closer than 20 m: nothing.
    man.SetPlayer(OnFootAt({20, 0, 0}));
    // With the player at x 20, waypoint 0 at x 25 is 5 m away, under the 20 m minimum, so even the
    // fallback fails.
    EXPECT_FALSE(man.AssignClosestNpcPath(3, Positions(), everything, rng));
}

TEST_F(PathManTest, SecondClosePathIsAtLeastFiftyMetresAway) {
    man.Network().NpcPaths.push_back(StraightPath(PathType::Npc, {0, 10}));
    man.SetPlayer(OnFootAt({0, 0, 0}));
    // The one path lies within 10 m of the player, so no path is far enough.
    EXPECT_FALSE(man.GetSecondCloseNpcPathPos(rng));
    man.Network().NpcPaths.push_back(StraightPath(PathType::Npc, {60, 70}));
    // The result draws on the random generator, so the check is repeated to make a wrong pick of
    // path 0 likely to show.
    for (int i = 0; i < 20; ++i) {
        const auto far = man.GetSecondCloseNpcPathPos(rng);
        ASSERT_TRUE(far);
        EXPECT_EQ(far->path, 1);
    }
}

TEST_F(PathManTest, StartSpawnUsesTheClosestPathsAndClaimsTheCarsWaypoints) {
    man.Network().NpcPaths.push_back(StraightPath(PathType::Npc, {0, 5, 10, 15, 20}));
    man.Network().NpcPaths.push_back(StraightPath(PathType::Npc, {0, 5}, 40));
    man.Network().VehPaths.push_back(StraightPath(PathType::vehicles, {0, 10, 20}));
    man.Network().VehPaths.push_back(StraightPath(PathType::vehicles, {0, 10}, 60));
    man.SetPlayer(OnFootAt({0, 0, 0}));
    AgentId next = 100;
    // The callback hands out new ids from 101 on, used to claim waypoints for the starting cars.
    const StartSpawnPlan plan = man.StartSpawn(
        {"Taxi", "Van"}, [&next] { return ++next; }, rng);
    ASSERT_EQ(plan.pedestrians.size(), 4u);
    ASSERT_EQ(plan.cops.size(), 2u);
    // Pedestrians and traffic use the closest path of their kind; cops and cop cars go to the
    // second closest.
    EXPECT_EQ(plan.cops[0].path, 1);
    ASSERT_EQ(plan.traffic.size(), 2u);
    EXPECT_EQ(plan.trafficNames, (std::vector<std::string>{"Taxi", "Van"}));
    // Cars are put on successive waypoints, one for each name, so the second stands at index 1.
    EXPECT_EQ(plan.traffic[1].waypoint, 1);
    ASSERT_EQ(plan.copCars.size(), 2u);
    EXPECT_EQ(plan.copCars[0].path, 1);
    EXPECT_NE(man.Network().VehPaths[0].WaypointObjs[1].TheUser, kNoAgent);
}

TEST_F(PathManTest, ThinContentDoesNothingAndLogsOnce) {
    man.SetPlayer(OnFootAt({0, 0, 0}));
    EXPECT_FALSE(man.NewRelocateNPC(1, true, Positions(), rng));
    // Repeats the call on purpose: the same complaint must not be logged twice.
    EXPECT_FALSE(man.NewRelocateNPC(1, true, Positions(), rng));
    EXPECT_FALSE(man.NewRelocateVehicle(1, true, 0.0f, Positions(), nullptr));
    EXPECT_FALSE(man.AssignClosestNpcPath(1, Positions(), nullptr, rng));
    // With no paths there is nothing to place, so the missing id callback does not matter here.
    const StartSpawnPlan empty = man.StartSpawn({"Taxi"}, nullptr, rng);
    EXPECT_TRUE(empty.pedestrians.empty() && empty.traffic.empty() && empty.copCars.empty());
    const std::size_t afterEmpty = log.Lines().size();
    EXPECT_EQ(afterEmpty, 4u);  // relocations and start-up of each kind, once each

    // A path without waypoints, and fewer waypoints than start-up agents.
    man.Network().NpcPaths.push_back(PathBuilder{});
    man.Network().VehPaths.push_back(StraightPath(PathType::vehicles, {45}));
    EXPECT_FALSE(man.NewRelocateNPC(1, true, Positions(), rng));
    EXPECT_FALSE(man.NewRelocateNPC(1, true, Positions(), rng));
    const StartSpawnPlan thin = man.StartSpawn({"Taxi", "Van", "Bus"}, nullptr, rng);
    // One waypoint has room for one car, so the plan is cut from three to one and the names are
    // cut with it.
    EXPECT_EQ(thin.traffic.size(), 1u);
    EXPECT_EQ(thin.trafficNames, (std::vector<std::string>{"Taxi"}));
    EXPECT_GT(log.Lines().size(), afterEmpty);
    const std::size_t settled = log.Lines().size();
    man.StartSpawn({"Taxi", "Van", "Bus"}, nullptr, rng);
    man.NewRelocateNPC(1, true, Positions(), rng);
    // The same calls on the same thin content add no further lines, even though they still fall
    // short.
    EXPECT_EQ(log.Lines().size(), settled);
}

TEST(PathCheckerTest, PassingLaneWaypointsSetsTheDirectionAndPullsTheCentre) {
    PathNetwork network;
    // The 160 m gap between 40 and 200 separates two groups, so the centre has to move when the
    // checker crosses it.
    network.VehPaths.push_back(StraightPath(PathType::vehicles, {0, 20, 40, 200, 220}));
    PathChecker checker;
    // The arguments after the type are the path index, the waypoint index and the checker's
    // position.
    EXPECT_TRUE(checker.OnWaypointEntered(network, PathType::vehicles, 0, 1, {20, 0, 0}));
    // Entering the same waypoint again straight away is ignored.
    EXPECT_FALSE(checker.OnWaypointEntered(network, PathType::vehicles, 0, 1, {20, 0, 0}));
    EXPECT_TRUE(checker.OnWaypointEntered(network, PathType::vehicles, 0, 2, {40, 0, 0}));
    PathBuilder& lane = network.VehPaths[0];
    EXPECT_TRUE(lane.IsReverse);               // rising index order
    EXPECT_FLOAT_EQ(lane.TheCenter.x, 20.0f);  // box of 0..40, the waypoints within 50 m
    // The checker is now 20 m from waypoint 1: kept. Far away: the first passed one goes.
    EXPECT_TRUE(checker.OnWaypointEntered(network, PathType::vehicles, 0, 3, {200, 0, 0}));
    // Waypoints 1, 2 and 3 were passed; at x 200 the checker is far from waypoint 1, so that one
    // is dropped and two remain.
    EXPECT_EQ(checker.AvailablePos.size(), 2u);
    EXPECT_EQ(lane.UsablePoints, (std::vector<int>{2, 3}));
    // The box now spans 200 to 220, since waypoint 2 at x 40 is more than 50 m away, and its
    // middle is 210.
    EXPECT_FLOAT_EQ(lane.TheCenter.x, 210.0f);
    EXPECT_TRUE(checker.OnWaypointEntered(network, PathType::vehicles, 0, 0, {0, 0, 0}));
    // Going from waypoint 3 to 0 is falling index order, which clears the flag.
    EXPECT_FALSE(lane.IsReverse);
}

TEST(PathCheckerTest, UnknownPathsAndWaypointsAreIgnored) {
    PathNetwork network;
    network.NpcPaths.push_back(StraightPath(PathType::Npc, {0, 10}));
    PathChecker checker;
    // The four calls use a path index one past the end, a waypoint index one past the end, a
    // negative path index and a type whose list is empty. Each must return false before anything
    // is indexed.
    EXPECT_FALSE(checker.OnWaypointEntered(network, PathType::Npc, 1, 0, {}));
    EXPECT_FALSE(checker.OnWaypointEntered(network, PathType::Npc, 0, 2, {}));
    EXPECT_FALSE(checker.OnWaypointEntered(network, PathType::Npc, -1, 0, {}));
    EXPECT_FALSE(checker.OnWaypointEntered(network, PathType::vehicles, 0, 0, {}));
    // Pedestrian waypoints are remembered in a list of their own, and the refused calls must leave
    // it empty.
    EXPECT_TRUE(checker.AvailablePosNpc.empty());
}

}  // namespace
}  // namespace tess
