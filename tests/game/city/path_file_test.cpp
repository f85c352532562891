/*
 * Tests the authoring, checking and storing of city path networks for pedestrians and vehicles.
 * Most tests start from SmallTown, a small valid network, then change one thing and look at
 * connections, headings, problems or file text. Connections are indices into the list of paths of
 * the same type, with -1 for none, while the file refers to paths by name. The last test builds a
 * network from the shipped OnlineWorld layout and runs it through the same validation.
 */
#include "city/path_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/world_gen/blueprint_builder.h"
#include "match/world_gen/world_layout_file.h"
#include "platform/content/content_library.h"

namespace tess {
namespace {

// Builds a path the way the authoring code leaves it, numbered and centred, but not yet connected
// or turned.
PathBuilder Path(std::string name, PathType type, const std::vector<Vector3>& points,
                 bool looping) {
    PathBuilder path;
    path.name = std::move(name);
    path.WhichType = type;
    path.Looping = looping;
    // The values are position, yaw, number and user. Yaw and number start at 0: Renumber below
    // sets the numbers, and OrientWaypoints later sets the headings.
    for (const Vector3& p : points) path.WaypointObjs.push_back({p, 0.0f, 0, kNoAgent});
    Renumber(path);
    Recenter(path);
    return path;
}

// Two pavement loops and two lanes that end where the other begins: a valid network.
PathNetwork SmallTown() {
    // LaneA ends at (100, 20) and LaneB starts at (104, 24), about 5.7 m away; LaneB ends 4 m from
    // LaneA's start. The two lanes therefore form a circuit.
    PathNetwork n;
    n.NpcPaths.push_back(
        Path("WalkA", PathType::Npc, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true));
    n.NpcPaths.push_back(
        Path("WalkB", PathType::Npc, {{30, 0, 0}, {40, 0, 0}, {40, 0, 10}, {30, 0, 10}}, true));
    n.VehPaths.push_back(
        Path("LaneA", PathType::vehicles, {{0, 0, 20}, {50, 0, 20}, {100, 0, 20}}, false));
    n.VehPaths.push_back(
        Path("LaneB", PathType::vehicles, {{104, 0, 24}, {50, 0, 24}, {0, 0, 24}}, false));
    // Connections come first, because the last waypoint of an open path is turned towards the one
    // it connects to.
    SetupConnectingPoints(n);
    OrientWaypoints(n);
    return n;
}

// True if at least one problem contains the text, so a network may have further problems as well.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const std::string& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

TEST(PathAuthoring, ConnectsEndsToTheNearestCompatibleWaypointAndTurnsTheLastOneThere) {
    PathNetwork n = SmallTown();
    const PathBuilder& a = n.VehPaths[0];
    // The end links to LaneB's waypoint 0 at (104, 24), and the start to its waypoint 2 at (0,
    // 24), the nearest one in both cases.
    EXPECT_EQ(a.LastConnectingPath, 1);
    EXPECT_EQ(a.LastConnectingPoint, 0);
    EXPECT_EQ(a.StartConnectingPath, 1);
    EXPECT_EQ(a.StartConnectingPoint, 2);
    // Yaw is 0 along +z and grows towards +x. The step from (100, 20) to (104, 24) is equal in x
    // and z, which gives 45 degrees.
    EXPECT_NEAR(a.WaypointObjs[0].yaw, 90.0f, 1e-4f);  // towards +x
    EXPECT_NEAR(a.WaypointObjs[2].yaw, 45.0f, 1e-4f);  // towards (104, 24)
    // A looping path's last waypoint looks at its first.
    EXPECT_NEAR(n.NpcPaths[0].WaypointObjs[3].yaw, 180.0f, 1e-4f);
    // Lanes of the other direction class are not connected; pedestrian paths always are.
    n.VehPaths[1].IsForward = false;
    n.NpcPaths[1].IsForward = false;
    // Changing IsForward does not touch stored connections; they have to be worked out again.
    SetupConnectingPoints(n);
    EXPECT_EQ(n.VehPaths[0].LastConnectingPath, -1);
    EXPECT_EQ(n.NpcPaths[0].LastConnectingPath, 1);
    // Without a connection a non-looping path's last waypoint keeps the heading before it.
    OrientWaypoints(n);
    // LaneA runs along +x, so its unconnected end keeps 90 instead of the earlier 45.
    EXPECT_NEAR(n.VehPaths[0].WaypointObjs[2].yaw, 90.0f, 1e-4f);
}

TEST(PathAuthoring, RecenterReverseAndClear) {
    PathBuilder p = Path("P", PathType::Npc, {{0, 0, 0}, {10, 0, 0}, {10, 0, 4}}, true);
    // The centre is the middle of the bounding box, not the mean of the points: x spans 0 to 10,
    // so 5, where the mean would be about 6.67.
    EXPECT_FLOAT_EQ(p.TheCenter.x, 5.0f);
    EXPECT_FLOAT_EQ(p.TheCenter.z, 2.0f);
    // Distance from the centre (5, 2) to a waypoint, here the same for all three: the root of 5
    // squared plus 2 squared, about 5.39.
    EXPECT_NEAR(p.ClosePointDist, std::sqrt(29.0f), 1e-5f);
    ReverseWaypoints(p);
    EXPECT_FLOAT_EQ(p.WaypointObjs[0].position.z, 4.0f);
    // Reversing also renumbers, so the former last waypoint is now number 0.
    EXPECT_EQ(p.WaypointObjs[0].Which, 0);
    AddWaypoint(p, {0, 0, 4});
    // AddWaypoint stores the point 0.1 above the height it was given.
    EXPECT_FLOAT_EQ(p.WaypointObjs[3].position.y, 0.1f);
    EXPECT_EQ(p.WaypointObjs[3].Which, 3);
    // Set by hand so that the check below can show Clear resetting connections along with
    // waypoints.
    p.LastConnectingPath = 2;
    Clear(p);
    EXPECT_TRUE(p.WaypointObjs.empty());
    EXPECT_EQ(p.LastConnectingPath, -1);
    RemoveLast(p);  // nothing to remove
    EXPECT_TRUE(p.WaypointObjs.empty());
}

TEST(PathValidation, EachBrokenNetworkIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        void (*breakIt)(PathNetwork&);
        const char* reason;
    };
    // LaneB's waypoints are 0 to 2, so index 3 is one past the end. In the last case LaneA ends at
    // x 100 but is linked to LaneB's waypoint at x 0, which is just over 100 m away.
    const Case cases[] = {
        {"one lane", [](PathNetwork& n) { n.VehPaths.pop_back(); }, "only 1 vehicle paths"},
        {"empty path", [](PathNetwork& n) { n.NpcPaths[1].WaypointObjs.clear(); },
         "\"WalkB\": no waypoints"},
        {"short path", [](PathNetwork& n) { n.NpcPaths[0].WaypointObjs.resize(3); }, "needs 4"},
        {"same name", [](PathNetwork& n) { n.NpcPaths[1].name = "WalkA"; }, "name used twice"},
        {"dead end", [](PathNetwork& n) { n.VehPaths[0].LastConnectingPath = -1; }, "ends nowhere"},
        {"bad point", [](PathNetwork& n) { n.VehPaths[0].LastConnectingPoint = 3; },
         "which has 3 waypoints"},
        {"bad path", [](PathNetwork& n) { n.VehPaths[0].LastConnectingPath = 7; }, "names no path"},
        {"far away", [](PathNetwork& n) { n.VehPaths[0].LastConnectingPoint = 2; }, "100 m away"},
    };
    // The starting network must have no problems, or a reason found below might not come from the
    // change made to it.
    EXPECT_TRUE(ValidatePaths(SmallTown()).empty());
    for (const Case& c : cases) {
        PathNetwork n = SmallTown();
        c.breakIt(n);
        const std::vector<std::string> problems = ValidatePaths(n);
        EXPECT_TRUE(Mentions(problems, c.reason))
            << c.what << ": " << (problems.empty() ? "no problem" : problems.front());
    }
}

TEST(PathFileFormat, RoundTripsTheNetwork) {
    PathFile file{"Town", SmallTown()};
    PathFile back;
    std::string error;
    ASSERT_TRUE(ParsePathFile(FormatPathFile(file), back, error)) << error;
    EXPECT_EQ(back.world, "Town");
    ASSERT_EQ(back.network.VehPaths.size(), 2u);
    const PathBuilder& lane = back.network.VehPaths[0];
    EXPECT_EQ(lane.name, "LaneA");
    EXPECT_FALSE(lane.Looping);
    // The file names the connected path, so this index had to be found again while reading.
    EXPECT_EQ(lane.LastConnectingPath, 1);
    EXPECT_EQ(lane.StartConnectingPoint, 2);
    EXPECT_FLOAT_EQ(lane.WaypointObjs[2].yaw, file.network.VehPaths[0].WaypointObjs[2].yaw);
    // Comparing the formatted text also covers written fields that are not checked one by one
    // above.
    EXPECT_EQ(FormatPathFile(back), FormatPathFile(file));
}

TEST(PathFileFormat, MalformedFilesNameThePlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    // 1e999 does not fit a double, so for that case only the path is required in the message. A
    // connection needs an existing path of the same type and a point that is not negative.
    const Case cases[] = {
        {"[]", "expected an object"},
        {R"({"world": "T"})", "paths: expected a list"},
        {R"({"world": "T", "paths": [{"type": "Npc", "waypoints": []}]})", "paths[0].name"},
        {R"({"world": "T", "paths": [{"name": "A", "type": "Car", "waypoints": []}]})",
         "paths[0].type"},
        {R"({"world": "T", "paths": [{"name": "A", "type": "Npc", "waypoints": [[1, 2, 3]]}]})",
         "paths[0].waypoints[0]: expected [x, y, z, yaw]"},
        {R"({"world": "T", "paths": [{"name": "A", "type": "Npc", "waypoints": [[1, 2, 3, 1e999]]}]})",
         "paths[0]"},
        {R"({"world": "T", "paths": [{"name": "A", "type": "Npc", "waypoints": [],
             "lastConnection": {"path": "B", "point": 0}}]})",
         "no path of the same type named \"B\""},
        {R"({"world": "T", "paths": [{"name": "A", "type": "Npc", "waypoints": [],
             "lastConnection": {"path": "A", "point": -1}}]})",
         "paths[0].lastConnection"},
    };
    for (const Case& c : cases) {
        PathFile file;
        std::string error;
        EXPECT_FALSE(ParsePathFile(c.text, file, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PathFileFormat, LocationRefusesNamesThatLeaveTheFolder) {
    std::filesystem::path out;
    std::string error;
    EXPECT_TRUE(PathFileLocation("/c", "OnlineWorld", out, error));
    EXPECT_EQ(out, std::filesystem::path("/c/worlds/paths/OnlineWorld.json"));
    // An absolute path matters as much as "..": joining it with operator/ would replace the
    // content folder altogether.
    for (const char* bad : {"../x", "a/b", "", "/etc/passwd"})
        EXPECT_FALSE(PathFileLocation("/c", bad, out, error)) << bad;
}

TEST(GeneratedCityPaths, OnlineWorldGivesAValidNetworkOnEveryPavementAndLane) {
    nlohmann::json layout;
    std::string error;
    ASSERT_TRUE(
        ReadWorldLayout(ContentLibrary::DefaultRoot(), "worlds/OnlineWorld.json", layout, error))
        << error;
    WorldBlueprint bp;
    ASSERT_TRUE(BuildBlueprint(layout, std::nullopt, bp, error)) << error;
    const PathNetwork network = PathsFromBlueprint(bp);
    const std::vector<std::string> problems = ValidatePaths(network);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_GE(network.NpcPaths.size(), 64u);       // a loop round every block
    EXPECT_GE(network.VehPaths.size(), 2u * 18u);  // both ways along every road line
    // An index of 0 or more means that the lane's end leads on to another lane.
    for (const PathBuilder& lane : network.VehPaths) EXPECT_GE(lane.LastConnectingPath, 0);
}

}  // namespace
}  // namespace tess
