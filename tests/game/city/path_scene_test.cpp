#include <gtest/gtest.h>

#include <cmath>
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

float YawDifference(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// The generated OnlineWorld scene carries the path network its blueprint describes, and its
// PathMan picks it up when it starts.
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

    nlohmann::json layout;
    WorldBlueprint bp;
    ASSERT_TRUE(ReadWorldLayout(library.Root(), "worlds/OnlineWorld.json", layout, error));
    ASSERT_TRUE(BuildBlueprint(layout, std::nullopt, bp, error)) << error;
    const PathNetwork expected = PathsFromBlueprint(bp);

    PathManBehaviour* man = context.FindObjectOfType<PathManBehaviour>();
    ASSERT_TRUE(man);
    const PathNetwork& fetched = man->Paths().Network();
    for (PathType type : {PathType::Npc, PathType::vehicles}) {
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
                EXPECT_LT(YawDifference(got.WaypointObjs[i].yaw, want.WaypointObjs[i].yaw), 0.01f)
                    << want.name << " " << i;
            }
        }
    }
    EXPECT_TRUE(ValidatePaths(fetched).empty());
}

}  // namespace
}  // namespace tess
