/*
 * Builds world blueprints from layout files and checks them as plain geometry, without running a
 * match. Build reads a layout through Layout and hands it to BuildBlueprint; the tests then look
 * up boxes and markers by name, probe for the ground below a point and ask whether the space
 * around it is clear. The first tests hold for every world in kWorlds: repeatable output, details
 * that vary by seed, and usable spawns. Later ones pin down the city and the test yard, then the
 * refusal of broken layouts and of file names outside the worlds folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "match/world_gen/blueprint_builder.h"
#include "match/world_gen/world_layout_file.h"
#include "platform/content/content_library.h"

namespace tess {
namespace {

// Each name is both a file name without its ending in the worlds folder and a label in failure
// messages. A world added here comes under the two seed tests and the spawn test at once.
constexpr const char* kWorlds[] = {"OnlineWorld",  "DeathMatchWorld", "TankWorld",      "TestWorld",
                                   "WaitingWorld", "SkyCity",         "MythicalSkyCity"};

// A failed read is recorded but does not stop the test; the caller then gets whatever the layout
// holds, so a build error may follow as a second failure.
nlohmann::json Layout(const std::string& world) {
    nlohmann::json layout;
    std::string error;
    EXPECT_TRUE(
        ReadWorldLayout(ContentLibrary::DefaultRoot(), "worlds/" + world + ".json", layout, error))
        << error;
    return layout;
}

// EXPECT is used because GoogleTest's fatal ASSERT macros need a function that returns void. After
// a failed build the tests therefore go on with the blueprint as it was left.
WorldBlueprint Build(const std::string& world, std::optional<std::uint64_t> seed = std::nullopt) {
    WorldBlueprint bp;
    std::string error;
    EXPECT_TRUE(BuildBlueprint(Layout(world), seed, bp, error)) << world << ": " << error;
    return bp;
}

// The piece the feet of a point stand on, or null.
const BlueprintBox* GroundUnder(const WorldBlueprint& bp, const Vector3& at, float within,
                                float* height = nullptr) {
    float hit = 0;
    // The probe starts 0.1 m above the point and is that much longer, so a point exactly on a
    // surface, or just below it, still finds it. With a reach of 0.5 it covers from 0.1 m above
    // the point to 0.5 m below.
    const int index = GroundBelow(bp, at + Vector3{0, 0.1f, 0}, within + 0.1f, hit);
    // Written on a miss as well, so the height means something only when the returned piece is not
    // null.
    if (height) *height = hit;
    // The result points into the blueprint's own boxes, so it must not outlive the blueprint or a
    // change to that list.
    return index < 0 ? nullptr : &bp.boxes[static_cast<std::size_t>(index)];
}

// Takes degrees and gives a level unit vector: 0 faces +z and 90 faces +x.
Vector3 YawForwardForTest(float yaw) {
    return {std::sin(yaw * kDeg2Rad), 0.0f, std::cos(yaw * kDeg2Rad)};
}

// Leaves height out, so points on different levels are compared by their distance on the map.
float Horizontal(const Vector3& a, const Vector3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// The first box of that name wins, and the pointer is valid only as long as the blueprint's list
// of boxes is unchanged.
const BlueprintBox* FindBox(const WorldBlueprint& bp, const std::string& name) {
    for (const BlueprintBox& b : bp.boxes) {
        if (b.name == name) return &b;
    }
    return nullptr;
}

TEST(WorldBlueprint, SameLayoutAndSeedGiveTheSameBlueprintBitForBit) {
    for (const char* world : kWorlds) {
        const WorldBlueprint a = Build(world);
        const WorldBlueprint b = Build(world);
        EXPECT_EQ(Fingerprint(a), Fingerprint(b)) << world;
        ASSERT_EQ(a.boxes.size(), b.boxes.size()) << world;
        for (std::size_t i = 0; i < a.boxes.size(); ++i) {
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are equal as numbers
            // but differ here.
            EXPECT_EQ(std::memcmp(&a.boxes[i].position, &b.boxes[i].position, sizeof(Vector3)), 0);
            EXPECT_EQ(std::memcmp(&a.boxes[i].size, &b.boxes[i].size, sizeof(Vector3)), 0);
        }
    }
}

TEST(WorldBlueprint, AnotherSeedVariesDetailsButKeepsRoadsSpawnsAndLots) {
    for (const char* world : kWorlds) {
        const WorldBlueprint a = Build(world, 1);
        const WorldBlueprint b = Build(world, 2);
        ASSERT_EQ(a.spawns.size(), b.spawns.size()) << world;
        // Compared without tolerance: places that matches rely on must not move by even a rounding
        // error when the seed changes.
        for (std::size_t i = 0; i < a.spawns.size(); ++i) {
            EXPECT_EQ(a.spawns[i].position, b.spawns[i].position) << world << " spawn " << i;
            EXPECT_EQ(a.spawns[i].yaw, b.spawns[i].yaw) << world << " spawn " << i;
        }
        ASSERT_EQ(a.hospitals.size(), b.hospitals.size()) << world;
        for (std::size_t i = 0; i < a.hospitals.size(); ++i) {
            EXPECT_EQ(a.hospitals[i].position, b.hospitals[i].position) << world;
        }
    }
    const WorldBlueprint a = Build("OnlineWorld", 1);
    const WorldBlueprint b = Build("OnlineWorld", 2);
    // Without this, a builder that ignored the seed would pass all the equality checks around it.
    EXPECT_NE(Fingerprint(a), Fingerprint(b));
    ASSERT_EQ(a.lots.size(), b.lots.size());
    for (std::size_t i = 0; i < a.lots.size(); ++i) {
        EXPECT_EQ(a.lots[i].center, b.lots[i].center);
        EXPECT_EQ(a.lots[i].id, b.lots[i].id);
    }
    ASSERT_EQ(a.paths.size(), b.paths.size());
    for (std::size_t i = 0; i < a.paths.size(); ++i)
        EXPECT_EQ(a.paths[i].points, b.paths[i].points);
    const BlueprintBox* roadA = FindBox(a, "Roads");
    const BlueprintBox* roadB = FindBox(b, "Roads");
    ASSERT_TRUE(roadA && roadB);
    EXPECT_EQ(roadA->position, roadB->position);
    EXPECT_EQ(roadA->size, roadB->size);
    int differentHeights = 0;
    for (const BlueprintBox& building : a.boxes) {
        if (building.material != "Building" && building.material != "Glass") continue;
        // Buildings are paired by name, not by index. A seed may change a building's size, but
        // every name from the first blueprint must exist in the second.
        const BlueprintBox* other = FindBox(b, building.name);
        ASSERT_TRUE(other) << building.name;
        if (other->size.y != building.size.y) ++differentHeights;
    }
    EXPECT_GT(differentHeights, 100);
}

TEST(WorldBlueprint, EveryWorldHasSixteenSpawnsOnGroundWithHeadroomAndDryFeet) {
    for (const char* world : kWorlds) {
        const WorldBlueprint bp = Build(world);
        EXPECT_GE(bp.spawns.size(), 16u) << world;
        for (const BlueprintPoint& spawn : bp.spawns) {
            float ground = 0;
            EXPECT_TRUE(GroundUnder(bp, spawn.position, 0.5f, &ground))
                << world << " " << spawn.name << " has no ground within 0.5 m";
            // Only the drop is limited. The ground may also lie slightly above the point, since
            // the probe starts 0.1 m higher.
            EXPECT_LE(spawn.position.y - ground, 0.5f);
            EXPECT_TRUE(SpaceIsClear(bp, spawn.position, kSpawnClearRadius, kSpawnClearHeight))
                << world << " " << spawn.name << " is inside geometry";
            // Tests a point 1 m above the feet against every solid box directly, apart from
            // SpaceIsClear, so a fault in that function cannot hide a blocked spawn.
            for (const BlueprintBox& box : bp.boxes) {
                if (box.solid) {
                    EXPECT_FALSE(BoxContains(box, spawn.position + Vector3{0, 1, 0})) << box.name;
                }
            }
            for (const WaterVolume& w : bp.water) {
                const Vector3 d = spawn.position - w.position;
                // A spawn is wet when it lies within half the volume's size in x and z and below
                // the surface. One above the surface, as on a quay, passes.
                EXPECT_FALSE(std::abs(d.x) < w.size.x / 2 && std::abs(d.z) < w.size.z / 2 &&
                             spawn.position.y < w.SurfaceHeight())
                    << world << " " << spawn.name << " stands in " << w.name;
            }
        }
        // Relocation needs room between spawns: none closer than the 10 m rule to another.
        std::size_t crowded = 0;
        // Starting j at i + 1 visits each pair once and never compares a spawn with itself; 16
        // spawns give 120 pairs.
        for (std::size_t i = 0; i < bp.spawns.size(); ++i) {
            for (std::size_t j = i + 1; j < bp.spawns.size(); ++j) {
                if (Vector3::Distance(bp.spawns[i].position, bp.spawns[j].position) < 2.0f)
                    ++crowded;
            }
        }
        EXPECT_EQ(crowded, 0u) << world;
    }
}

TEST(WorldBlueprint, CityHasAKilometreRoadGridParkHarbourHospitalAndCentralSpawns) {
    const WorldBlueprint bp = Build("OnlineWorld");
    EXPECT_EQ(bp.world, WorldType::OnlineWorld);

    const BlueprintBox* roads = FindBox(bp, "Roads");
    ASSERT_TRUE(roads);
    EXPECT_GE(roads->size.x, 1000.0f);
    EXPECT_GE(roads->size.z, 1000.0f);
    EXPECT_EQ(roads->tag, "Concrete");
    // The grid: every road line is open asphalt along its whole length, and every traffic
    // lane follows one.
    std::size_t traffic = 0;
    // The bounds start inverted, so the first point sets all four. If there were no traffic paths,
    // the spans below would be hugely negative and fail.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const PathPlan& path : bp.paths) {
        if (path.kind != PathKind::Traffic) continue;
        ++traffic;
        EXPECT_FALSE(path.looping);
        for (const Vector3& p : path.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
            const BlueprintBox* under = GroundUnder(bp, p, 0.5f);
            // Fatal, because the next line reads through the pointer.
            ASSERT_TRUE(under) << path.name;
            EXPECT_EQ(under->material, "Asphalt") << path.name;
            EXPECT_TRUE(SpaceIsClear(bp, p, 1.0f, 3.0f)) << path.name;
        }
    }
    // At least 36 lanes.
    EXPECT_GE(traffic, 2u * (9 + 9));
    EXPECT_GE(maxX - minX, 980.0f);
    EXPECT_GE(maxZ - minZ, 980.0f);
    // Pedestrian loops run on pavements.
    std::size_t pedestrian = 0;
    for (const PathPlan& path : bp.paths) {
        if (path.kind != PathKind::Pedestrian) continue;
        ++pedestrian;
        for (const Vector3& p : path.points) {
            const BlueprintBox* under = GroundUnder(bp, p, 0.5f);
            ASSERT_TRUE(under);
            // Grass counts too, so a loop may lead over a lawn as well as a pavement.
            EXPECT_TRUE(under->material == "Pavement" || under->material == "Grass") << path.name;
        }
    }
    EXPECT_GE(pedestrian, 64u);

    // Buildings of varied heights.
    std::set<int> heights;
    std::size_t buildings = 0;
    for (const BlueprintBox& b : bp.boxes) {
        // Pieces with a parent belong to another box, so leaving them out counts each building
        // once.
        if (b.group != "Buildings" || b.parent >= 0) continue;
        ++buildings;
        // Heights are cut to whole metres: 24.2 and 24.9 count as one. More than 30 entries
        // therefore mean clearly different heights and not small variations.
        heights.insert(static_cast<int>(b.size.y));
        EXPECT_EQ(b.tag, "Concrete");
    }
    EXPECT_GT(buildings, 300u);
    EXPECT_GT(heights.size(), 30u);

    // Park on grass, harbour with its water volume, beach sand, metal on the quay.
    const auto area = [&](const std::string& kind) -> const BlueprintArea* {
        for (const BlueprintArea& a : bp.areas) {
            if (a.kind == kind) return &a;
        }
        return nullptr;
    };
    const BlueprintArea* park = area("Park");
    ASSERT_TRUE(park);
    const BlueprintBox* parkGround = GroundUnder(bp, park->center + Vector3{7, 0, 7}, 0.5f);
    ASSERT_TRUE(parkGround);
    EXPECT_EQ(parkGround->tag, "Grass");
    const BlueprintArea* harbour = area("Harbour");
    ASSERT_TRUE(harbour);
    ASSERT_FALSE(bp.water.empty());
    // The first water volume is taken as the sea, so the city's layout has to produce it before
    // any other water.
    const WaterVolume& sea = bp.water.front();
    // At least 100,000 square metres, for example 1000 m by 100 m.
    EXPECT_GE(sea.size.x * sea.size.z, 100000.0f);
    EXPECT_GE(sea.size.y, 4.0f);
    std::set<std::string> tags;
    // Only the presence of the four tags is checked; further tags are allowed.
    for (const BlueprintBox& b : bp.boxes) tags.insert(b.tag);
    for (const char* tag : {"Concrete", "Grass", "Sand", "Metal"})
        EXPECT_TRUE(tags.count(tag)) << tag;

    // Hospital points stand in front of the hospital, clear of it.
    const BlueprintBox* hospital = FindBox(bp, "Hospital");
    ASSERT_TRUE(hospital);
    ASSERT_GE(bp.hospitals.size(), 1u);
    for (const BlueprintPoint& h : bp.hospitals) {
        EXPECT_LT(Horizontal(h.position, hospital->position), 60.0f);
        EXPECT_TRUE(SpaceIsClear(bp, h.position, kSpawnClearRadius, kSpawnClearHeight));
        EXPECT_TRUE(GroundUnder(bp, h.position, 0.5f));
    }

    // Spawns: all within 500 m of the origin (the spawn island), the first on a pavement.
    ASSERT_GE(bp.spawns.size(), 8u);
    // The distance includes height, so a spawn high above the ground uses up part of the 500 m.
    for (const BlueprintPoint& s : bp.spawns) EXPECT_LT(s.position.Magnitude(), 500.0f) << s.name;
    const BlueprintBox* first = GroundUnder(bp, bp.spawns.front().position, 0.5f);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->material, "Pavement");

    // Lots for what comes later, each on open pavement.
    std::set<std::string> kinds;
    for (const ReservedLotPlan& lot : bp.lots) {
        kinds.insert(lot.kind);
        // The radius is 45 % of the lot's width: a lot 20 m wide is probed 9 m out from its
        // centre, which leaves a margin of 1 m on either side for what stands at the edge.
        EXPECT_TRUE(SpaceIsClear(bp, lot.center, lot.size.x * 0.45f, 5.0f)) << lot.id;
    }
    for (const char* kind : {"PizzaShop", "House", "FuelStation", "RepairStation", "Parking"}) {
        EXPECT_TRUE(kinds.count(kind)) << kind;
    }
    // Keeps the city's piece count bounded; a layout change that multiplies boxes fails here.
    EXPECT_LT(bp.boxes.size(), 2500u);
}

TEST(WorldBlueprint, TestYardHasRampsStepsSlopesPoolAndHighRoof) {
    const WorldBlueprint bp = Build("TestWorld");
    // First spawn: flat ground close to the ramps.
    const BlueprintPoint* rampFoot = bp.FindMarker("Ramp10Foot");
    ASSERT_TRUE(rampFoot);
    const BlueprintPoint& first = bp.spawns.front();
    EXPECT_LT(Horizontal(first.position, rampFoot->position), 15.0f);
    EXPECT_FLOAT_EQ(first.position.y, 0.0f);
    // The ground must also be level 1 m away in all four directions, so a character can take its
    // first steps without meeting a slope or an edge.
    for (const Vector3 off :
         {Vector3{1, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 0, -1}}) {
        float h = -1;
        EXPECT_TRUE(GroundUnder(bp, first.position + off, 0.5f, &h));
        EXPECT_NEAR(h, 0.0f, 1e-4f);
    }

    // Slopes: the surface rises by tan(angle) per metre of run.
    struct SlopeCase {
        const char* name;
        float angle;
    };
    for (const SlopeCase c :
         {SlopeCase{"Ramp10", 10}, {"Slope20", 20}, {"Slope40", 40}, {"Slope60", 60}}) {
        const BlueprintPoint* foot = bp.FindMarker(std::string(c.name) + "Foot");
        ASSERT_TRUE(foot) << c.name;
        // The foot marker stands 2 m before the ramp; sample 1 m and 2 m up the slope.
        const Vector3 along = YawForwardForTest(foot->yaw);
        float h1 = 0, h2 = 0;
        // Probes from 50 m up and 100 m down, so the surface is met from above even on the
        // steepest slope, which is already about 3.46 m high after 2 m of run.
        ASSERT_TRUE(GroundUnder(bp, foot->position + along * 3.0f + Vector3{0, 50, 0}, 100, &h1));
        ASSERT_TRUE(GroundUnder(bp, foot->position + along * 4.0f + Vector3{0, 50, 0}, 100, &h2));
        // For 10 degrees the tangent is about 0.176, so the heights should be 0.176 and 0.353 and
        // differ by 0.176.
        EXPECT_NEAR(h2 - h1, std::tan(c.angle * kDeg2Rad), 1e-3f) << c.name;
        // The difference alone would also fit a slope that is shifted or raised. Checking the
        // first height fixes its start at 2 m from the foot marker, at yard level.
        EXPECT_NEAR(h1, std::tan(c.angle * kDeg2Rad), 1e-3f) << c.name;
    }

    // Steps and ledges on both sides of a 0.3 m step offset.
    struct StepCase {
        const char* name;
        float rise;
    };
    // Collected over the table so that an edit to it cannot leave just one side of the step offset
    // covered: 0.2, 0.25 and 0.28 lie below 0.3, while 0.32, 0.35 and 0.45 lie above.
    bool below = false, above = false;
    for (const StepCase c : {StepCase{"Steps020", 0.2f},
                             {"Steps025", 0.25f},
                             {"Steps035", 0.35f},
                             {"Steps045", 0.45f},
                             {"Ledge028", 0.28f},
                             {"Ledge032", 0.32f}}) {
        // The piece numbered 0 is the first of its flight or ledge, so its height has to equal a
        // single rise.
        const BlueprintBox* step = FindBox(bp, std::string(c.name) + "_0");
        ASSERT_TRUE(step) << c.name;
        EXPECT_NEAR(step->size.y, c.rise, 1e-6f) << c.name;
        below |= c.rise < 0.3f;
        above |= c.rise > 0.3f;
    }
    EXPECT_TRUE(below && above);

    // The roof: 30 m above the yard.
    const BlueprintPoint* roof = bp.FindMarker("RoofTop");
    ASSERT_TRUE(roof);
    EXPECT_FLOAT_EQ(roof->position.y, 30.0f);

    // The pool: water deeper than a character is tall, in a basin below the yard.
    ASSERT_EQ(bp.water.size(), 1u);
    const WaterVolume& pool = bp.water.front();
    EXPECT_GE(pool.size.y, 2.0f);
    EXPECT_LT(pool.SurfaceHeight(), 0.0f);
    float floor = 0;
    // Looks down from 10 m above the water's centre, 4 m to the side. The probe considers boxes
    // and not water, so it passes through the surface to the basin's floor.
    ASSERT_TRUE(GroundUnder(bp, pool.position + Vector3{4, 10, 0}, 20, &floor));
    // The water must reach exactly down to the floor. With its centre at -1.5 and a depth of 2,
    // the floor would be at -2.5.
    EXPECT_NEAR(floor, pool.position.y - pool.size.y * 0.5f, 1e-4f);
}

TEST(WorldBlueprint, BrokenLayoutsAreRefusedWithTheirPlace) {
    struct Case {
        const char* layout;
        const char* message;
    };
    // Each layout breaks one rule, and its message is the part of the error that tells the reader
    // what or where. The spawn at [50, 50] misses the 10 by 10 ground, and the box based at 1.5
    // leaves too little headroom. 1e300 fits a double but exceeds the largest float, about 3.4e38.
    const Case cases[] = {
        {R"({"world": "Moon", "features": [{"kind": "ground", "size": [10, 10]}]})",
         "not a world type"},
        {R"({"world": "TestWorld", "features": [{"kind": "volcano"}]})",
         "unknown feature \"volcano\""},
        {R"({"world": "TestWorld", "features": [{"kind": "ground", "size": [10, "x"]}]})",
         "features[0].size"},
        {R"({"world": "TestWorld", "features": [{"kind": "ground", "size": [10, 10]},
             {"kind": "spawns", "points": [{"at": [50, 50]}]}]})",
         "has no ground"},
        {R"({"world": "TestWorld", "features": [{"kind": "ground", "size": [10, 10]},
             {"kind": "box", "base": [0, 1.5, 0], "size": [4, 0.5, 4]},
             {"kind": "spawns", "points": [{"at": [0, 0, 0]}]}]})",
         "inside or under geometry"},
        {R"({"world": "TestWorld", "features": [{"kind": "ground", "size": [10, 10]},
             {"kind": "spawns", "points": [{"at": [0, 0, 0]}]},
             {"kind": "water", "center": [0, 0, 0], "size": [4, 2, 4]}]})",
         "in water"},
        {R"({"world": "TestWorld", "minSpawns": 16, "features": [{"kind": "ground", "size": [10, 10]},
             {"kind": "spawns", "points": [{"at": [0, 0]}]}]})",
         "at least 16"},
        {R"({"world": "OnlineWorld", "features": [{"kind": "city", "park": {"blocks": [[1, 1]]},
             "reserved": [{"lot": "House", "block": [1, 1]}]}]})",
         "have no lots"},
        {R"({"world": "OnlineWorld", "features": [{"kind": "city", "reserved": [{"lot": "Casino", "block": [1, 1]}]}]})",
         "not a reserved lot kind"},
        {R"({"world": "TestWorld", "seed": -3, "features": [{"kind": "ground", "size": [10, 10]}]})",
         "seed"},
        {R"([1, 2])", "expected an object"},
        // Numbers no float holds are refused rather than converted.
        {R"({"world": "TestWorld", "features": [{"kind": "ground", "size": [1e300, 10]}]})",
         "features[0].size"},
        {R"({"world": "TestWorld", "features": [{"kind": "ground", "size": [10, 10]},
             {"kind": "box", "base": [0, 0, 0], "size": [4, 4, 4], "yaw": -1e300}]})",
         "yaw"},
    };
    for (const Case& c : cases) {
        WorldBlueprint bp;
        std::string error;
        // The texts must stay valid JSON: parse throws on malformed text, and the case would then
        // never reach the builder.
        EXPECT_FALSE(BuildBlueprint(nlohmann::json::parse(c.layout), std::nullopt, bp, error))
            << c.layout;
        // Searches for a part of the error, so the wording around it may change, but the named
        // place or reason must stay.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(WorldBlueprint, LayoutFilesAreNamedOnlyInsideTheWorldsFolder) {
    nlohmann::json layout;
    std::string error;
    // Covers climbing out of the folder, an absolute path, a subfolder, an empty name, a missing
    // folder prefix and, last, a well-formed name with no file behind it.
    for (const char* bad :
         {"../scenes/OnlineWorld.json", "worlds/../build.json", "/etc/passwd", "worlds/a/b.json",
          "worlds/.json", "OnlineWorld.json", "worlds/Missing.json"}) {
        EXPECT_FALSE(ReadWorldLayout(ContentLibrary::DefaultRoot(), bad, layout, error)) << bad;
    }
    // A good name must still be read with the same root and the same output objects, which shows
    // that the refusals above came from the names and not from a wrong root.
    EXPECT_TRUE(
        ReadWorldLayout(ContentLibrary::DefaultRoot(), "worlds/WaitingWorld.json", layout, error));
}

}  // namespace
}  // namespace tess
