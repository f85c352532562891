/*
 * Loads world scenes through the world generator and checks the result with raycasts, overlap
 * spheres and component searches. The parameterised tests run for each world in their table, the
 * city test builds its own engine and looks up landmarks by name, and the last fixture writes
 * small scene and layout files to a temporary folder. In each setup the generator is registered
 * with the library before the library supplies the scene builder, and the load comes after both.
 * Where physics is queried, transforms are synced between the load and the first query.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "match/water_surface.h"
#include "match/world.h"
#include "match/world_gen/blueprint_builder.h"
#include "match/world_gen/world_generator.h"
#include "match/world_gen/world_layout_file.h"
#include "match/world_gen/world_markers.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "weapons/item_spawner.h"

namespace tess {
namespace {

// The scene string is the name passed to the load, the stem of the layout file under worlds/ and
// the suffix of the test name. maxObjects is an inclusive ceiling on the engine's object count
// after the load.
struct WorldCase {
    const char* scene;
    WorldType type;
    std::size_t maxObjects;
};

const std::set<std::string> kSurfaceTags = {"Concrete", "Grass", "Sand",    "Metal",
                                            "Mud",      "Snow",  "Untagged"};

// A headless engine with physics and the content library, loading one world scene.
class WorldSceneTest : public ::testing::TestWithParam<WorldCase> {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can rely on a
    // loaded scene and a valid physics pointer.
    void SetUp() override {
        physics = &context.AddService(std::make_unique<PhysicsWorld>());
        RegisterPhysicsComponents(context.Registry());
        RegisterRenderComponents(context.Registry());
        RegisterWorldComponents(context.Registry());
        RegisterWorldGenerator(library);
        context.SetSceneBuilder(library.MakeSceneBuilder());
        std::string error;
        ASSERT_TRUE(context.LoadSceneNow(GetParam().scene, true, &error)) << error;
        // No frame runs between the load and the tests, so the loaded transforms are handed to
        // physics here, before the first query.
        physics->SyncTransforms();
    }

    // Declared before the engine and so destroyed after it: the engine is given a scene builder
    // made by this library.
    ContentLibrary library;
    EngineContext context;
    PhysicsWorld* physics = nullptr;
};

TEST_P(WorldSceneTest, SpawnsStandOnColliderGroundWithNothingAroundThem) {
    World* world = context.FindObjectOfType<World>();
    ASSERT_TRUE(world);
    EXPECT_EQ(world->TheWorld, GetParam().type);
    ASSERT_GE(world->SpawnPos.size(), 16u);
    // Only the Default layer counts and the queries ignore triggers, so waypoint and water boxes
    // neither hold up a spawn nor block one.
    const std::uint32_t solid = LayerMask({"Default"});
    std::vector<Ref<Transform>> points = world->SpawnPos;
    points.insert(points.end(), world->HospitalPos.begin(), world->HospitalPos.end());
    for (const Ref<Transform>& spawn : points) {
        ASSERT_TRUE(spawn);
        const Vector3 feet = spawn->Position();
        RaycastHit hit;
        // The ray starts 1 m above the feet: a hit at 1.0 puts the ground exactly at the feet, 0.5
        // puts it half a metre higher, and the 1.5 m length reaches half a metre below.
        ASSERT_TRUE(physics->Raycast(feet + Vector3{0, 1, 0}, Vector3::Down(), hit, 1.5f, solid,
                                     QueryTriggers::Ignore))
            << spawn->Object().Name() << " has no ground within 0.5 m";
        EXPECT_LE(hit.distance, 1.5f);
        EXPECT_GE(hit.distance, 0.5f) << spawn->Object().Name() << " is sunk into the ground";
        EXPECT_TRUE(kSurfaceTags.count(hit.Tag())) << hit.Tag();
        // Room for a standing character: nothing solid in a capsule-sized column.
        for (float y : {0.45f, 1.0f, 1.55f}) {
            // Spheres of radius 0.35 at 0.45, 1.0 and 1.55 overlap into a column from 0.10 to 1.90
            // m above the feet. The gap of 0.10 m keeps level floor from counting as an obstacle.
            EXPECT_FALSE(
                physics->CheckSphere(feet + Vector3{0, y, 0}, 0.35f, solid, QueryTriggers::Ignore))
                << spawn->Object().Name() << " is inside geometry at " << y;
        }
    }
}

TEST_P(WorldSceneTest, PiecesCarryTheirSurfaceTagsLayersAndRenderers) {
    std::size_t colliders = 0;
    std::size_t waypoints = 0;
    // The last branch takes whatever is neither waypoint nor water, so a box on an unexpected
    // layer fails the Default check instead of being passed over.
    for (BoxCollider* box : context.FindObjectsOfType<BoxCollider>()) {
        GameObject& object = box->Object();
        if (object.Layer() == layer::Waypoints) {
            ++waypoints;
            EXPECT_TRUE(box->IsTrigger());
            EXPECT_EQ(box->Size(), (Vector3{1, 2, 1}));
            EXPECT_EQ(box->Center(), (Vector3{0, 1, 0}));
        } else if (object.Layer() == layer::Water) {
            EXPECT_TRUE(box->IsTrigger());
            EXPECT_EQ(object.Tag(), "Water");
            WaterSurface* surface = object.GetComponent<WaterSurface>();
            ASSERT_TRUE(surface);
            ASSERT_TRUE(surface->PerformantWater);
            ASSERT_TRUE(surface->BeautifulWater);
            EXPECT_TRUE(surface->PerformantWater->GetComponent<MeshRenderer>());
            EXPECT_TRUE(surface->PerformantWater->GetComponent<TextureScroller>());
        } else {
            ++colliders;
            EXPECT_FALSE(box->IsTrigger()) << object.Name();
            EXPECT_EQ(object.Layer(), layer::Default) << object.Name();
            EXPECT_TRUE(kSurfaceTags.count(object.Tag())) << object.Name() << " " << object.Tag();
            EXPECT_TRUE(object.GetComponent<MeshRenderer>()) << object.Name();
        }
    }
    // Catches a scene without solid boxes, for which the checks in the last branch would never
    // have run.
    EXPECT_GT(colliders, 0u);
    EXPECT_LE(context.ObjectCount(), GetParam().maxObjects);
    std::printf("[ objects  ] %s: %zu objects, %zu static colliders, %zu waypoints\n",
                GetParam().scene, context.ObjectCount(), colliders, waypoints);
}

// Every pickup point of the layout becomes a spawner of the "Collectible" pickup there.
TEST_P(WorldSceneTest, PickupPointsBecomeSpawnersOfWhatTheyOffer) {
    nlohmann::json layout;
    WorldBlueprint bp;
    std::string error;
    // The layout is read and built a second time straight from the file, so the scene is compared
    // with its blueprint and not with itself.
    ASSERT_TRUE(ReadWorldLayout(ContentLibrary::DefaultRoot(),
                                std::string("worlds/") + GetParam().scene + ".json", layout, error))
        << error;
    ASSERT_TRUE(BuildBlueprint(layout, std::nullopt, bp, error)) << error;
    const std::vector<ItemSpawner*> spawners = context.FindObjectsOfType<ItemSpawner>(true);
    // Must be fatal, because the loop uses one index for both lists. It also relies on spawners
    // being found in the order of the blueprint's pickups.
    ASSERT_EQ(spawners.size(), bp.pickups.size());
    for (std::size_t i = 0; i < spawners.size(); ++i) {
        EXPECT_EQ(spawners[i]->TheCollectible, "Collectible");
        EXPECT_EQ(spawners[i]->TheItem, bp.pickups[i].offers);
        EXPECT_EQ(spawners[i]->GetTransform().Position(), bp.pickups[i].point.position);
    }
}

INSTANTIATE_TEST_SUITE_P(
    World, WorldSceneTest,
    ::testing::Values(WorldCase{"OnlineWorld", WorldType::OnlineWorld, 4000},
                      WorldCase{"DeathMatchWorld", WorldType::DeathMatchWorld, 300},
                      WorldCase{"TankWorld", WorldType::TankWorld, 300},
                      WorldCase{"TestWorld", WorldType::TestWorld, 300},
                      WorldCase{"WaitingWorld", WorldType::WaitingWorld, 100},
                      WorldCase{"SkyCity", WorldType::SkyCity, 300},
                      WorldCase{"MythicalSkyCity", WorldType::MythicalSkyCity, 300}),
    [](const ::testing::TestParamInfo<WorldCase>& info) { return std::string(info.param.scene); });

TEST(WorldSceneCity, RoadsParkHarbourAndHospitalHaveTheirSurfacesUnderfoot) {
    ContentLibrary library;
    EngineContext context;
    PhysicsWorld& physics = context.AddService(std::make_unique<PhysicsWorld>());
    RegisterWorldGenerator(library);
    context.SetSceneBuilder(library.MakeSceneBuilder());
    std::string error;
    ASSERT_TRUE(context.LoadSceneNow("OnlineWorld", true, &error)) << error;
    physics.SyncTransforms();
    // The ray runs from 200 m above the point to 200 m below it and reports the first solid it
    // meets, so an object standing over the point would decide the result. A miss gives "nothing",
    // which differs from the tags expected below.
    const auto surfaceAt = [&](const Vector3& at) {
        RaycastHit hit;
        if (!physics.Raycast(at + Vector3{0, 200, 0}, Vector3::Down(), hit, 400,
                             LayerMask({"Default"}), QueryTriggers::Ignore)) {
            return std::string("nothing");
        }
        return hit.Tag();
    };
    GameObject* origin = context.Find("CityCentre");
    ASSERT_TRUE(origin);
    EXPECT_EQ(surfaceAt(origin->GetTransform().Position()), "Concrete");
    GameObject* park = context.Find("ParkCentre");
    ASSERT_TRUE(park);
    EXPECT_EQ(surfaceAt(park->GetTransform().Position() + Vector3{7, 0, 7}), "Grass");
    GameObject* beach = context.Find("Beach");
    ASSERT_TRUE(beach);
    EXPECT_EQ(surfaceAt(beach->GetTransform().Position()), "Sand");
    GameObject* pier = context.Find("Pier_0");
    ASSERT_TRUE(pier);
    EXPECT_EQ(surfaceAt(pier->GetTransform().Position()), "Metal");

    // The harbour water: a ray against the water layer finds its surface below the quay.
    GameObject* harbour = context.Find("Harbour_Water");
    ASSERT_TRUE(harbour);
    RaycastHit water;
    // Water boxes are triggers, so this query has to ask for them with Collide; the Ignore used by
    // surfaceAt would pass straight through.
    ASSERT_TRUE(physics.Raycast(harbour->GetTransform().Position() + Vector3{0, 100, 0},
                                Vector3::Down(), water, kInfinity, LayerMask({"Water"}),
                                QueryTriggers::Collide));
    EXPECT_EQ(water.Tag(), "Water");
    EXPECT_LT(water.point.y, 0.0f);
}

// A content folder of its own, so scene files can name small and broken layouts.
class WorldSceneFiles : public ::testing::Test {
protected:
    // The test name in the path gives each test of this fixture its own folder. The directories
    // come before the first Write, because an output stream does not create them.
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("tess_world_scene_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "worlds");
        // Seed 3 is the value the override test first repeats and then changes; the scattered
        // pieces make such a change visible.
        Write("worlds/Pen.json", R"({"world": "WaitingWorld", "seed": 3, "features": [
            {"kind": "ground", "size": [20, 20]},
            {"kind": "scatter", "center": [0, 0], "size": [18, 18], "count": 6, "sizeMin": [1, 1, 1]},
            {"kind": "spawns", "ring": {"center": [0, 0], "radius": 4, "count": 4}}]})");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root / name) << text;
    }
    // Each call builds a new library and engine, so nothing carries over from one load to the
    // next. The result is 0 when the scene is missing or has no pieces under a Cover child.
    std::uint64_t LoadedSeedFingerprint(const std::string& scene) {
        ContentLibrary library(root);
        EngineContext context;
        RegisterWorldGenerator(library);
        context.SetSceneBuilder(library.MakeSceneBuilder());
        std::string error;
        EXPECT_TRUE(context.LoadSceneNow(scene, true, &error)) << error;
        // The scattered cover is the seeded part: its positions identify the seed used.
        std::uint64_t hash = 0;
        Scene* loaded = context.GetSceneByName(scene);
        EXPECT_TRUE(loaded);
        // ASSERT cannot be used in a function that returns a value, so the null case leaves by
        // hand after the failure is recorded.
        if (!loaded) return 0;
        for (GameObject* root : loaded->RootObjects()) {
            if (Transform* cover = root->GetTransform().Find("Cover")) {
                for (Transform* piece : cover->Children()) {
                    hash = hash * 31 + static_cast<std::uint64_t>(piece->Position().x * 1000.0f);
                }
            }
        }
        return hash;
    }

    std::filesystem::path root;
};

TEST_F(WorldSceneFiles, ABrokenLayoutFailsTheLoadWithItsPlaceAndLeavesNothingBehind) {
    Write("scenes/Broken.json", R"({"generator": "World", "layout": {"world": "WaitingWorld",
        "features": [{"kind": "ground", "size": [20, -1]}, {"kind": "spawns", "points": [{"at": [0, 0]}]}]}})");
    // The target file exists, so the refusal has to come from the form of the path, which starts
    // with worlds/ but climbs out of it.
    Write("scenes/Escape.json",
          R"({"generator": "World", "layout": "worlds/../scenes/Broken.json"})");
    ContentLibrary library(root);
    EngineContext context;
    RegisterWorldGenerator(library);
    context.SetSceneBuilder(library.MakeSceneBuilder());
    std::string error;
    EXPECT_FALSE(context.LoadSceneNow("Broken", true, &error));
    EXPECT_NE(error.find("features[0].size"), std::string::npos) << error;
    EXPECT_FALSE(context.LoadSceneNow("Escape", true, &error));
    EXPECT_NE(error.find("expected a plain file name"), std::string::npos) << error;
    EXPECT_EQ(context.ObjectCount(), 0u);
}

TEST_F(WorldSceneFiles, ASceneMayNameAFileAndOverrideItsSeed) {
    Write("scenes/Plain.json", R"({"generator": "World", "layout": "worlds/Pen.json"})");
    Write("scenes/Same.json",
          R"({"generator": "World", "layout": {"file": "worlds/Pen.json", "seed": 3}})");
    Write("scenes/Other.json",
          R"({"generator": "World", "layout": {"file": "worlds/Pen.json", "seed": 4}})");
    const std::uint64_t plain = LoadedSeedFingerprint("Plain");
    EXPECT_EQ(LoadedSeedFingerprint("Same"), plain);
    // This also shows that cover was found: without any, both scenes would give 0 and compare
    // equal.
    EXPECT_NE(LoadedSeedFingerprint("Other"), plain);
}

}  // namespace
}  // namespace tess
