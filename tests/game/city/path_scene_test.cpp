/*
 * Checks that the PathManBehaviour of a loaded scene ends up holding the right path network. One
 * test loads OnlineWorld from a default-constructed ContentLibrary and compares the fetched
 * network with one worked out separately from the same content root. The fixture tests write a
 * tiny Pen world to a temporary root, with or without a path file, and look at the fetched names
 * or the load error. Component registrations, the world generator and the scene builder must be in
 * place before LoadSceneNow, and one frame runs before the network is read so that PathMan has
 * started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "city/path_file.h"
#include "city/path_man_behaviour.h"
#include "match/world_gen/blueprint_builder.h"
#include "match/world_gen/world_generator.h"
#include "match/world_gen/world_layout_file.h"
#include "match/world_gen/world_markers.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"

namespace tess {
namespace {

// Smallest angle between two yaws in degrees, whichever comes first. fmod drops whole turns and
// min takes the shorter way round: 359.9 and 0.1 are 359.8 apart by subtraction but give 0.2 here.
float YawDifference(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// The OnlineWorld scene carries its path network, and its PathMan picks it up when it starts.
TEST(CityPathScene, PathManFetchesTheGeneratedNetwork) {
    ContentLibrary library;
    EngineContext context;
    context.AddService(std::make_unique<PhysicsWorld>());
    RegisterPhysicsComponents(context.Registry());
    RegisterRenderComponents(context.Registry());
    RegisterWorldComponents(context.Registry());
    RegisterCityComponents(context.Registry());
    RegisterWorldGenerator(library);
    context.SetSceneBuilder(library.MakeSceneBuilder());
    std::string error;
    ASSERT_TRUE(context.LoadSceneNow("OnlineWorld", true, &error)) << error;
    context.RunFrames(1);

    // The shipped path file when there is one, else what the layout generates.
    std::optional<PathNetwork> authored;
    // Has to succeed even when it leaves authored empty, since the fallback to the layout's paths
    // depends on that.
    ASSERT_TRUE(ReadWorldPaths(library.Root(), "OnlineWorld", authored, error)) << error;
    nlohmann::json layout;
    WorldBlueprint bp;
    ASSERT_TRUE(ReadWorldLayout(library.Root(), "worlds/OnlineWorld.json", layout, error));
    ASSERT_TRUE(BuildBlueprint(layout, std::nullopt, bp, error)) << error;
    // The layout is read and built in either case, so a layout that fails to build stops the test
    // even when an authored file supplies the expected paths.
    const PathNetwork expected = authored ? *authored : PathsFromBlueprint(bp);

    PathManBehaviour* man = context.FindObjectOfType<PathManBehaviour>();
    ASSERT_TRUE(man);
    const PathNetwork& fetched = man->Paths().Network();
    for (PathType type : {PathType::Npc, PathType::vehicles}) {
        // Stops the test on a size mismatch, because the loop below uses one index for both lists
        // and would read past the end of the shorter one. The waypoint count is asserted for the
        // same reason.
        ASSERT_EQ(fetched.Of(type).size(), expected.Of(type).size());
        for (std::size_t p = 0; p < expected.Of(type).size(); ++p) {
            const PathBuilder& want = expected.Of(type)[p];
            const PathBuilder& got = fetched.Of(type)[p];
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.LastConnectingPath, want.LastConnectingPath) << want.name;
            EXPECT_EQ(got.LastConnectingPoint, want.LastConnectingPoint) << want.name;
            ASSERT_EQ(got.WaypointObjs.size(), want.WaypointObjs.size()) << want.name;
            for (std::size_t i = 0; i < want.WaypointObjs.size(); ++i) {
                EXPECT_LT(
                    Vector3::Distance(got.WaypointObjs[i].position, want.WaypointObjs[i].position),
                    1e-3f);
                // Compared around the circle, so a yaw stored as 360 still matches one stored as
                // 0.
                EXPECT_LT(YawDifference(got.WaypointObjs[i].yaw, want.WaypointObjs[i].yaw), 0.01f)
                    << want.name << " " << i;
            }
        }
    }
    // Matching alone would let through a fault that both networks share, so the fetched one is
    // also validated by itself.
    EXPECT_TRUE(ValidatePaths(fetched).empty());
}

// A content root with a small world and, when given, its path file.
class AuthoredPathScene : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("tess_path_scene_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An ofstream does not create folders, so these must exist before the first Write. The
        // test's name in the root keeps the fixture's tests out of each other's files.
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "worlds" / "paths");
        Write("scenes/Pen.json", R"({"generator": "World", "layout": "worlds/Pen.json"})");
        Write("worlds/Pen.json", R"({"world": "WaitingWorld", "name": "Pen", "features": [
            {"kind": "ground", "size": [40, 40]},
            {"kind": "spawns", "ring": {"center": [0, 0], "radius": 4, "count": 16}},
            {"kind": "path", "path": "Pedestrian", "name": "Drawn",
             "points": [[0, 0, 0], [5, 0, 0], [5, 0, 5], [0, 0, 5]]}]})");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // The name is relative to root. The stream is a temporary that closes at the end of the
    // statement, so the text is on disk when this returns, and an existing file is replaced.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root / name) << text;
    }
    // Path files must be written before this call. The library is made here because root is only
    // known after SetUp. On failure it returns false with the reason in error and runs no frame.
    bool Load(std::string& error) {
        RegisterCityComponents(context.Registry());
        RegisterWorldComponents(context.Registry());
        RegisterPhysicsComponents(context.Registry());
        library = std::make_unique<ContentLibrary>(root);
        RegisterWorldGenerator(*library);
        context.SetSceneBuilder(library->MakeSceneBuilder());
        if (!context.LoadSceneNow("Pen", true, &error)) return false;
        context.RunFrames(1);
        return true;
    }
    // Lists Npc paths first, then vehicles, so expected lists must follow that order. Without a
    // PathMan the list is empty, and the test fails on the names instead of on a null pointer.
    std::vector<std::string> FetchedNames() {
        std::vector<std::string> names;
        if (PathManBehaviour* man = context.FindObjectOfType<PathManBehaviour>())
            for (PathType type : {PathType::Npc, PathType::vehicles})
                for (const PathBuilder& p : man->Paths().Network().Of(type))
                    names.push_back(p.name);
        return names;
    }

    std::filesystem::path root;
    std::unique_ptr<ContentLibrary> library;  // outlives the context's scenes
    EngineContext context;
};

TEST_F(AuthoredPathScene, WithoutAPathFileTheLayoutsPathsAreUsed) {
    std::string error;
    ASSERT_TRUE(Load(error)) << error;
    EXPECT_EQ(FetchedNames(), (std::vector<std::string>{"Drawn"}));
}

// Replacement is complete, not a merge: Drawn from the layout must be gone once the file names its
// own paths.
TEST_F(AuthoredPathScene, APathFileReplacesTheGeneratedPaths) {
    Write("worlds/paths/Pen.json", R"({"world": "Pen", "paths": [
        {"name": "Edited", "type": "Npc", "waypoints": [[1, 0, 1, 0], [2, 0, 2, 0]]},
        {"name": "Lane", "type": "vehicles", "looping": false,
         "waypoints": [[0, 0, 9, 90], [9, 0, 9, 90]]}]})");
    std::string error;
    ASSERT_TRUE(Load(error)) << error;
    EXPECT_EQ(FetchedNames(), (std::vector<std::string>{"Edited", "Lane"}));
    const PathBuilder& lane =
        context.FindObjectOfType<PathManBehaviour>()->Paths().Network().VehPaths[0];
    EXPECT_FALSE(lane.Looping);
    // The second waypoint is [9, 0, 9, 90] and the first has x 0, so a 9 here also shows that the
    // waypoints kept their order.
    EXPECT_FLOAT_EQ(lane.WaypointObjs[1].position.x, 9.0f);
}

// A path without waypoints is an error and does not fall back to the layout's paths. The message
// has to give the entry's index and the field.
TEST_F(AuthoredPathScene, ABrokenPathFileFailsTheLoadWithItsPlace) {
    Write("worlds/paths/Pen.json", R"({"world": "Pen", "paths": [{"name": "A", "type": "Npc"}]})");
    std::string error;
    EXPECT_FALSE(Load(error));
    EXPECT_NE(error.find("paths[0].waypoints"), std::string::npos) << error;
}

}  // namespace
}  // namespace tess
