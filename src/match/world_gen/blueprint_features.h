#pragma once

// Shared by the feature builders of the world blueprint; not for use outside world_gen.

#include <cstdint>
#include <string>
#include <vector>

#include "match/world_gen/layout_reader.h"
#include "match/world_gen/seeded_rng.h"
#include "match/world_gen/world_blueprint.h"

namespace tess::worldgen {

// A rectangle cut out of every ground slab whose top lies at `top` (pools).
struct GroundHole {
    Vector2 min;
    Vector2 max;
    float top = 0.0f;
};

enum class PointList { Spawn, Hospital, Marker, Pickup };

// A point waiting to be set onto the ground once all the geometry exists.
struct PendingPoint {
    PointList list = PointList::Spawn;
    BlueprintPoint point;
    // Probe for ground from this height down; the point keeps its height when !snap.
    float probeFrom = 0.0f;
    bool snap = true;
    std::string offers;  // what a pickup point offers
};

struct BuildState {
    WorldBlueprint& blueprint;
    std::vector<std::string>& errors;
    std::uint64_t seed = 0;
    std::vector<GroundHole> holes;
    std::vector<PendingPoint> points;

    SeededRng Stream(std::uint64_t stream) const { return SeededRng(MixSeed(seed, stream)); }
    // Index of the added piece.
    int Add(BlueprintBox box) {
        blueprint.boxes.push_back(std::move(box));
        return static_cast<int>(blueprint.boxes.size()) - 1;
    }
    void AddPoint(PointList list, BlueprintPoint point, float probeFrom, bool snap = true,
                  std::string offers = {}) {
        points.push_back({list, std::move(point), probeFrom, snap, std::move(offers)});
    }
};

// The kinds of reserved lot later work knows how to fill.
bool IsReservedLotKind(std::string_view kind);
inline constexpr const char* kReservedLotKinds =
    "PizzaShop, House, FuelStation, RepairStation, Parking, Shop";

// Height from which points without a height hint probe for ground.
inline constexpr float kProbeFromSky = 5000.0f;

// Fills name/group/material/tag/colour/layer of a piece from the common keys of a feature.
void ReadLook(const LayoutReader& r, BlueprintBox& box, std::string_view defMaterial,
              std::string_view defTag, const Color& defColour, std::string_view defGroup);

// Yaw in degrees that faces from `from` towards `to` on the ground plane.
float YawTowards(const Vector3& from, const Vector3& to);
// Unit forward on the ground plane for a yaw in degrees.
Vector3 YawForward(float yawDegrees);

// A sloped slab whose top face rises from `foot` by run*tan(angle) over `run` metres
// along `yaw`.
BlueprintBox SlopeSlab(const Vector3& foot, float yaw, float width, float run, float angleDeg,
                       float thickness);

// Features that need to be known before any geometry (points, pool holes).
void CollectPointFeature(BuildState& s, const LayoutReader& r, PointList list);
void CollectPoolHole(BuildState& s, const LayoutReader& r);

// Geometry features.
void BuildGround(BuildState& s, const LayoutReader& r);
void BuildBox(BuildState& s, const LayoutReader& r);
void BuildWalls(BuildState& s, const LayoutReader& r);
void BuildRamp(BuildState& s, const LayoutReader& r);
void BuildSteps(BuildState& s, const LayoutReader& r);
void BuildPool(BuildState& s, const LayoutReader& r);
void BuildWater(BuildState& s, const LayoutReader& r);
void BuildScatter(BuildState& s, const LayoutReader& r, std::uint64_t stream);
void BuildPlatforms(BuildState& s, const LayoutReader& r);
void BuildReservedLot(BuildState& s, const LayoutReader& r);
void BuildPath(BuildState& s, const LayoutReader& r);
void BuildArea(BuildState& s, const LayoutReader& r);
void BuildCity(BuildState& s, const LayoutReader& r, std::uint64_t stream);

}  // namespace tess::worldgen
