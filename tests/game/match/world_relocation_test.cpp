/*
 * Tests where a character lands when a match world relocates it, and which water surface gets
 * shown. The first tests call PickRelocationIndex on plain vectors with a seeded Random, so they
 * need no engine. The fixture tests build a World by hand and compare the transform a relocation
 * returns with the character's pose and with world.Prev, the index that carries over from one
 * relocation to the next. The hub and water tests run engine frames before checking, because both
 * effects happen at the first frame and not when the component is added.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "match/water_surface.h"
#include "match/world.h"
#include "platform/core/engine_context.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/prefs.h"
#include "platform/storage/prefs_service.h"

namespace tess {
namespace {

// Lays points along the x axis. At the default spacing a player standing on one point is 20 m from
// the next, so under the ten metre rule it blocks that point alone.
std::vector<Vector3> Line(int count, float spacing = 20.0f) {
    std::vector<Vector3> out;
    for (int i = 0; i < count; ++i) out.push_back({static_cast<float>(i) * spacing, 0, 0});
    return out;
}

TEST(WorldRelocationPick, NeverRepeatsThePreviousIndexWithMoreThanThreePositions) {
    Random rng(7);
    const auto positions = Line(4);
    std::set<int> seen;
    for (int run = 0; run < 400; ++run) {
        // Prev cycles through 0, 1, 2 and 3, a hundred runs each, so every index gets its turn as
        // the forbidden one.
        const int prev = run % 4;
        const int pick = PickRelocationIndex(positions, {}, prev, rng);
        EXPECT_NE(pick, prev);
        seen.insert(pick);
    }
    // Skipping the previous index must not cost any index its chance for good: all four still have
    // to come up.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(WorldRelocationPick, AvoidsPositionsWithAPlayerCloserThanTenMetres) {
    Random rng(3);
    const auto positions = Line(6);
    // Players beside positions 1, 2 and 4 (9.9 m and less); one exactly 10 m from 3.
    const std::vector<Vector3> players = {{20, 0, 9.9f}, {40, 0, 0}, {80, 0, 1}, {60, 0, 10}};
    std::map<int, int> counts;
    for (int run = 0; run < 600; ++run) ++counts[PickRelocationIndex(positions, players, 0, rng)];
    // The absent indices are looked up with count, since counts[0] would itself insert an entry
    // and make a later lookup find it.
    EXPECT_EQ(counts.count(0), 0u);  // the previous one
    EXPECT_EQ(counts.count(1), 0u);
    EXPECT_EQ(counts.count(2), 0u);
    EXPECT_EQ(counts.count(4), 0u);
    // Only 3 and 5 are left to choose from, so an even pick gives each about 300 of the 600 runs.
    // The bound of 100 leaves wide room for chance but still catches a pick that favours one of
    // them.
    EXPECT_GT(counts[3], 100);  // 10 m is not closer than 10 m
    EXPECT_GT(counts[5], 100);
}

TEST(WorldRelocationPick, ThreeOrFewerPositionsArePurelyRandomEvenThePreviousOne) {
    for (int count : {1, 2, 3}) {
        Random rng(11);
        const auto positions = Line(count);
        // A player on every position changes nothing either.
        std::set<int> seen;
        for (int run = 0; run < 300; ++run) {
            // The same list serves as positions and as players, so a player stands at distance 0
            // from every spot, and 0 is also the previous index. Had either exclusion rule applied
            // here, index 0 could not come up.
            const int pick = PickRelocationIndex(positions, positions, 0, rng);
            ASSERT_GE(pick, 0);
            ASSERT_LT(pick, count);
            seen.insert(pick);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), count);
        EXPECT_TRUE(seen.count(0));
    }
}

TEST(WorldRelocationPick, AllBlockedEndsAtTheFreestPositionOtherThanThePrevious) {
    Random rng(5);
    const auto positions = Line(5);
    // Everyone crowded: nearest players at 1, 2, 3, 0.5 and 4 m; the farthest is index 4,
    // but that one was used last, so index 2 (3 m) wins.
    const std::vector<Vector3> players = {
        {0, 0, 1}, {20, 0, 2}, {40, 0, 3}, {60, 0, 0.5f}, {80, 0, 4}};
    // The generator runs on from call to call, so 50 equal answers show that the fallback does not
    // depend on the random draws.
    for (int run = 0; run < 50; ++run)
        EXPECT_EQ(PickRelocationIndex(positions, players, 4, rng), 2);
    // With no positions there is no valid index, and -1 says so. A caller has to test for it
    // before indexing its list.
    EXPECT_EQ(PickRelocationIndex({}, players, 0, rng), -1);
}

// Builds worlds from plain objects, with no scene file or generator involved. MakeWorld can be
// called again within a test and then adds another World to the same context.
class WorldFixture : public ::testing::Test {
protected:
    World& MakeWorld(int spawns, int hospitals) {
        GameObject& root = context.CreateObject("World");
        World& world = root.AddComponent<World>();
        world.TheWorld = WorldType::TestWorld;
        for (int i = 0; i < spawns; ++i) {
            GameObject& s =
                context.CreateObject("Spawn_" + std::to_string(i), &root.GetTransform());
            // Place and yaw differ for each spawn, so a pose check can tell them apart: spawn 2,
            // for example, stands at x 60 and is turned 20 degrees.
            s.GetTransform().SetPosition({static_cast<float>(i) * 30.0f, 1, 5});
            s.GetTransform().SetEulerAngles({0, static_cast<float>(i) * 10.0f, 0});
            world.SpawnPos.emplace_back(&s.GetTransform());
        }
        for (int i = 0; i < hospitals; ++i) {
            GameObject& h =
                context.CreateObject("Hospital_" + std::to_string(i), &root.GetTransform());
            // Hospitals go to negative x (-50, -54, -58 and so on) while spawns start at 0 and go
            // up, so the two kinds never share a place.
            h.GetTransform().SetPosition({-50.0f - static_cast<float>(i) * 4.0f, 0.15f, 7});
            h.GetTransform().SetEulerAngles({0, 180, 0});
            world.HospitalPos.emplace_back(&h.GetTransform());
        }
        return world;
    }
    // A character with a model and hips below it.
    Transform& MakeCharacter() {
        GameObject& character = context.CreateObject("Character");
        GameObject& model = context.CreateObject("Model", &character.GetTransform());
        GameObject& hips = context.CreateObject("Hips", &model.GetTransform());
        hips.GetTransform().SetLocalPosition({0, 1, 0});
        // Stays null until MakeCharacter has run; the tests pass it on as the hips argument of the
        // relocation calls.
        hipsTransform = &hips.GetTransform();
        // Starts far from every spawn and hospital, so a relocation that moved nothing would fail
        // the position checks.
        character.GetTransform().SetPosition({500, 0, 500});
        return character.GetTransform();
    }
    void ExpectNear(const Vector3& a, const Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    EngineContext context;
    Transform* hipsTransform = nullptr;
};

TEST_F(WorldFixture, RelocationMovesAndTurnsTheCharacterAndRemembersTheIndex) {
    World& world = MakeWorld(6, 0);
    Transform& character = MakeCharacter();
    // Six spawns are more than three, so the rule against repeating applies and the pick has to
    // differ from 2.
    world.Prev = 2;
    Transform* used = world.RandRelocatePlayer(character, {}, hipsTransform);
    ASSERT_TRUE(used);
    EXPECT_NE(world.Prev, 2);
    EXPECT_EQ(used, world.SpawnPos[static_cast<std::size_t>(world.Prev)].Get());
    ExpectNear(character.Position(), used->Position());
    EXPECT_LT(Quaternion::Angle(character.Rotation(), used->Rotation()), 0.01f);
    // Hips under the model ride along without being moved themselves.
    ExpectNear(hipsTransform->LocalPosition(), {0, 1, 0});
}

TEST_F(WorldFixture, DetachedRagdollHipsAreBroughtAlong) {
    World& world = MakeWorld(6, 0);
    Transform& character = MakeCharacter();
    // Without a parent the hips no longer follow the character's transform, so the relocation has
    // to place them itself.
    hipsTransform->SetParent(nullptr);
    hipsTransform->SetPosition({900, 3, 900});
    Transform* used = world.RandRelocatePlayer(character, {}, hipsTransform);
    ASSERT_TRUE(used);
    ExpectNear(hipsTransform->Position(), used->Position());
}

TEST_F(WorldFixture, DestroyedSpawnObjectsAreSkippedAndAnEmptyWorldMovesNothing) {
    World& world = MakeWorld(5, 0);
    Transform& character = MakeCharacter();
    for (int i : {0, 1, 3})
        context.DestroyImmediate(world.SpawnPos[static_cast<std::size_t>(i)]->Object());
    std::set<int> used;
    for (int run = 0; run < 60; ++run) {
        ASSERT_TRUE(world.RandRelocatePlayer(character, {}));
        used.insert(world.Prev);
    }
    // Prev counts in the original SpawnPos list, gaps included: with 0, 1 and 3 destroyed the live
    // spots are still 2 and 4, not renumbered to 0 and 1.
    EXPECT_EQ(used, (std::set<int>{2, 4}));

    World& empty = MakeWorld(0, 0);
    character.SetPosition({1, 2, 3});
    // Both calls report that nothing was done by returning null, and the character must keep the
    // position set just before.
    EXPECT_EQ(empty.RandRelocatePlayer(character, {}), nullptr);
    EXPECT_EQ(empty.RelocateToHospital(character), nullptr);
    ExpectNear(character.Position(), {1, 2, 3});
}

TEST_F(WorldFixture, HospitalRelocationPutsCharacterAndHipsAtTheHospital) {
    World& world = MakeWorld(4, 3);
    Transform& character = MakeCharacter();
    std::set<int> picked;
    for (int run = 0; run < 60; ++run) {
        Transform* used = world.RelocateToHospital(character, hipsTransform);
        ASSERT_TRUE(used);
        picked.insert(world.Prev);
        // Both kinds of relocation share Prev. After a hospital move it is an index into
        // HospitalPos, so it must not be used on SpawnPos.
        EXPECT_EQ(used, world.HospitalPos[static_cast<std::size_t>(world.Prev)].Get());
        ExpectNear(character.Position(), used->Position());
        // The hips are still attached here, 1 m above the model. Finding them exactly at the
        // hospital shows that this call places them itself, unlike a spawn relocation, which
        // leaves attached hips at their local offset.
        ExpectNear(hipsTransform->Position(), used->Position());
        EXPECT_LT(Quaternion::Angle(character.Rotation(), used->Rotation()), 0.01f);
    }
    EXPECT_EQ(picked.size(), 3u);
}

// Notes each notification it gets, so a test can check both which world reported and how often.
class HubStandIn final : public Behaviour, public WorldListener {
public:
    void OnWorldStarted(World& world) override { started.emplace_back(&world); }
    std::vector<Ref<World>> started;
};

TEST_F(WorldFixture, AWorldRegistersWithTheHubAtItsFirstFrame) {
    GameObject& hubObject = context.CreateObject("GameManager");
    hubObject.SetTag("GameController");
    HubStandIn& hub = hubObject.AddComponent<HubStandIn>();
    World& world = MakeWorld(1, 0);
    EXPECT_TRUE(hub.started.empty());
    // Three frames but one entry expected: the world reports once, not on every frame.
    context.RunFrames(3);
    ASSERT_EQ(hub.started.size(), 1u);
    EXPECT_EQ(hub.started.front().Get(), &world);
}

// WaterType: -1 for unset; the store comes from the engine's service or a Prefs instance.
class WaterSurfaceFixture : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(WaterSurfaceFixture, WaterTypeChoosesTheSurfaceAtTheFirstFrame) {
    const auto [waterType, fromService] = GetParam();
    EngineContext context;
    std::unique_ptr<Prefs> owned = Prefs::InMemory();
    Prefs* prefs = owned.get();
    if (fromService) {
        // Ownership moves from owned into the service and from there to the context, so prefs has
        // to be fetched again from the service; owned is empty afterwards.
        prefs = &context.AddService(std::make_unique<PrefsService>(std::move(owned))).Store();
    } else {
        context.SetInstance<Prefs>(prefs);
    }
    // For -1 the key is never written, which tests the value read when the setting is missing.
    if (waterType >= 0) prefs->SetInt("WaterType", waterType);
    GameObject& water = context.CreateObject("Water");
    GameObject& cheap = context.CreateObject("PerformantWater", &water.GetTransform());
    MeshRenderer& renderer = cheap.AddComponent<MeshRenderer>();
    TextureScroller& scroller = cheap.AddComponent<TextureScroller>();
    GameObject& fine = context.CreateObject("BeautifulWater", &water.GetTransform());
    WaterSurface& surface = water.AddComponent<WaterSurface>();
    surface.PerformantWater = &cheap;
    surface.BeautifulWater = &fine;
    // The two surface objects are assigned before this, because the first frame is when the choice
    // between them is made.
    context.RunFrames(2);
    const bool performant = waterType <= 0;  // unset reads as 0
    EXPECT_EQ(renderer.Enabled(), performant);
    EXPECT_EQ(scroller.Enabled(), performant);
    EXPECT_EQ(fine.ActiveSelf(), !performant);
    // A changed offset shows that the scroller really ran during the two frames and was not merely
    // enabled.
    if (performant) {
        EXPECT_NE(renderer.textureOffset, (Vector2{0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(WorldWater, WaterSurfaceFixture,
                         ::testing::Combine(::testing::Values(-1, 0, 1, 2), ::testing::Bool()));

}  // namespace
}  // namespace tess
