#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "match/world_type.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

namespace tess {

// One visible or solid piece of a world: an oriented box (the collider) drawn as a
// primitive that fills it. Positions are world positions of the box centre.
struct BlueprintBox {
    std::string name;
    std::string group;     // the scene folder it goes under ("Roads", "Buildings", ...)
    std::string material;  // render material and what the piece is ("Asphalt", "Pavement", ...)
    std::string tag;       // surface tag: "Concrete", "Grass", "Sand", "Metal", ...
    int layer = 0;
    Vector3 position;
    Vector3 size = Vector3::One();
    Vector3 euler;  // degrees
    Color colour{1, 1, 1, 1};
    std::optional<Color> emission;
    PrimitiveKind shape = PrimitiveKind::Box;
    bool solid = true;    // has a static collider
    bool visible = true;  // has a renderer
    // Index of the piece this one is a child of (a roof unit on its building), or -1.
    int parent = -1;

    Quaternion Rotation() const { return Quaternion::Euler(euler); }
};

// A body of water: a trigger volume on the "Water" layer whose top face is the surface.
struct WaterVolume {
    std::string name;
    Vector3 position;  // centre of the volume
    Vector3 size;
    float SurfaceHeight() const { return position.y + size.y * 0.5f; }
};

// A spawn, hospital, marker or pickup point; the feet stand at `position`, facing `yaw`
// degrees.
struct BlueprintPoint {
    std::string name;
    Vector3 position;
    float yaw = 0.0f;
};

// Where a pickup appears and the catalogue name of the item or ammunition it offers.
struct PickupPoint {
    BlueprintPoint point;
    std::string offers;
};

// A named region on the ground (the park, the harbour): centre and horizontal size.
struct BlueprintArea {
    std::string kind;
    std::string name;
    Vector3 center;
    Vector2 size;  // x and z extents
};

// Ground kept free for what later work places (shops, houses, stations, parking).
// `yaw` turns the lot's forward (+z) towards the road it is reached from.
struct ReservedLotPlan {
    std::string kind;  // "PizzaShop", "House", "FuelStation", "RepairStation", "Parking", "Shop"
    std::string id;
    Vector3 center;  // on the lot's ground
    Vector2 size;
    float yaw = 0.0f;
};

enum class PathKind { Pedestrian, Traffic };

// An ordered waypoint line for pedestrians (pavements) or traffic (road lanes).
struct PathPlan {
    PathKind kind = PathKind::Pedestrian;
    std::string name;
    std::vector<Vector3> points;
    bool looping = true;
};

// Everything a world scene is made of, as plain data: what the generator turns into
// objects. The same layout and seed always give the same blueprint, bit for bit.
struct WorldBlueprint {
    std::string name;
    WorldType world = WorldType::None;
    std::uint64_t seed = 0;
    std::vector<BlueprintBox> boxes;
    std::vector<WaterVolume> water;
    std::vector<BlueprintPoint> spawns;
    std::vector<BlueprintPoint> hospitals;
    std::vector<BlueprintPoint> markers;
    std::vector<PickupPoint> pickups;
    std::vector<BlueprintArea> areas;
    std::vector<ReservedLotPlan> lots;
    std::vector<PathPlan> paths;

    const BlueprintPoint* FindMarker(std::string_view markerName) const;
};

// ---- Geometry over the solid pieces (layout checks and tests) --------------------------

// True when `point` lies strictly inside the box, shrunk by `margin` on every side.
bool BoxContains(const BlueprintBox& box, const Vector3& point, float margin = 0.0f);

// The first solid piece straight below `from` (a ray down of at most `maxDrop`), or -1.
// `hitHeight` receives the height of the surface hit.
int GroundBelow(const WorldBlueprint& blueprint, const Vector3& from, float maxDrop,
                float& hitHeight);

// True when an upright cylinder of `radius` and `height` standing at `feet` overlaps no
// solid piece (sampled on its axis and rim, from just above the feet to the top).
bool SpaceIsClear(const WorldBlueprint& blueprint, const Vector3& feet, float radius, float height);

// A hash over every value of the blueprint's bit patterns: equal blueprints give equal
// fingerprints, and any changed float changes it.
std::uint64_t Fingerprint(const WorldBlueprint& blueprint);

}  // namespace tess
