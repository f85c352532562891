/*
 * Turns a layout's JSON into a blueprint in passes over one shared BuildState: points and pool
 * holes are collected, geometry is built feature by feature, then the points are set onto that
 * geometry. The order matters, because settling a point probes the finished pieces for ground,
 * headroom and water. Readers, feature builders and the settling step append to a single error
 * list and carry on, so one run can report many problems. The build succeeds when that list is
 * empty at the end; after a failure the output may be partly filled.
 */
#include "match/world_gen/blueprint_builder.h"

#include <functional>
#include <map>

#include "match/world_gen/blueprint_features.h"

namespace tess {
namespace {

using namespace worldgen;

// An absent seed is fine and leaves the caller's value in place. A whole number can be held as
// unsigned or as signed, so both forms are accepted; a negative number or a fraction is an error,
// and so is 5.0. The caller can ignore the result, since the error recorded here already fails the
// build.
bool ReadSeed(const LayoutReader& root, std::uint64_t& seed) {
    const nlohmann::json* raw = root.Raw("seed");
    if (!raw) return true;
    if (raw->is_number_unsigned()) {
        seed = raw->get<std::uint64_t>();
        return true;
    }
    if (raw->is_number_integer() && raw->get<long long>() >= 0) {
        seed = static_cast<std::uint64_t>(raw->get<long long>());
        return true;
    }
    root.Error("seed: expected a whole number of at least 0");
    return false;
}

const char* ListName(PointList list) {
    switch (list) {
        case PointList::Spawn:
            return "spawn point";
        case PointList::Hospital:
            return "hospital point";
        case PointList::Marker:
            return "marker";
        case PointList::Pickup:
            return "pickup point";
    }
    return "point";
}

// The comparisons are strict, so a point exactly on a face of the volume counts as outside. With a
// size of 4 along x, centred at 10, x = 11.9 is within and x = 12 is not.
bool InWater(const WorldBlueprint& bp, const Vector3& p) {
    for (const WaterVolume& w : bp.water) {
        const Vector3 d = p - w.position;
        if (std::abs(d.x) < w.size.x * 0.5f && std::abs(d.y) < w.size.y * 0.5f &&
            std::abs(d.z) < w.size.z * 0.5f) {
            return true;
        }
    }
    return false;
}

std::string Where(const Vector3& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")";
}

// Sets every waiting point onto the ground below it and checks that characters fit there.
void SettlePoints(BuildState& s) {
    WorldBlueprint& bp = s.blueprint;
    // A rejected point records an error and is skipped, so the rest are still checked in the same
    // run.
    for (PendingPoint& pending : s.points) {
        BlueprintPoint point = pending.point;
        const char* what = ListName(pending.list);
        // Without snap the point keeps its height from the layout but still goes through the
        // checks below.
        if (pending.snap) {
            float ground = 0.0f;
            const Vector3 probe{point.position.x, pending.probeFrom, point.position.z};
            if (GroundBelow(bp, probe, pending.probeFrom + 20000.0f, ground) < 0) {
                s.errors.push_back(std::string(what) + " " + point.name + " at " +
                                   Where(point.position) + " has no ground below it");
                continue;
            }
            point.position.y = ground;
        }
        // Markers skip both tests, so they may lie inside geometry or under water.
        if (pending.list != PointList::Marker) {
            if (!SpaceIsClear(bp, point.position, kSpawnClearRadius, kSpawnClearHeight)) {
                s.errors.push_back(std::string(what) + " at " + Where(point.position) +
                                   " is inside or under geometry");
                continue;
            }
            // Tested half a metre above the point, so shallow water is allowed: over ground at 0,
            // water up to 0.3 passes and water up to 0.8 fails.
            if (InWater(bp, point.position + Vector3{0, 0.5f, 0})) {
                s.errors.push_back(std::string(what) + " at " + Where(point.position) +
                                   " is in water");
                continue;
            }
        }
        // Spawn, hospital and pickup points get their final names here, numbered by the size of
        // the target list, whatever the layout called them: the third spawn becomes Spawn_2.
        // Markers keep the name they came with.
        switch (pending.list) {
            case PointList::Spawn:
                point.name = "Spawn_" + std::to_string(bp.spawns.size());
                bp.spawns.push_back(point);
                break;
            case PointList::Hospital:
                point.name = "Hospital_" + std::to_string(bp.hospitals.size());
                bp.hospitals.push_back(point);
                break;
            case PointList::Marker:
                bp.markers.push_back(point);
                break;
            case PointList::Pickup:
                point.name = "Pickup_" + std::to_string(bp.pickups.size()) + "_" + pending.offers;
                bp.pickups.push_back({point, pending.offers});
                break;
        }
    }
}

void BuildFeature(BuildState& s, const std::string& kind, const LayoutReader& f,
                  std::uint64_t stream) {
    // Built once, on the first call. Scatter and city take the stream number; the lambdas drop it
    // for the other kinds.
    static const std::map<std::string,
                          std::function<void(BuildState&, const LayoutReader&, std::uint64_t)>,
                          std::less<>>
        kBuilders = {
            {"ground",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildGround(st, r); }},
            {"box", [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildBox(st, r); }},
            {"walls",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildWalls(st, r); }},
            {"ramp",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildRamp(st, r); }},
            {"steps",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildSteps(st, r); }},
            {"pool",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildPool(st, r); }},
            {"water",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildWater(st, r); }},
            {"scatter", BuildScatter},
            {"platforms",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildPlatforms(st, r); }},
            {"reserved",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildReservedLot(st, r); }},
            {"path",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildPath(st, r); }},
            {"area",
             [](BuildState& st, const LayoutReader& r, std::uint64_t) { BuildArea(st, r); }},
            {"city", BuildCity},
        };
    const auto it = kBuilders.find(kind);
    // The four point kinds were consumed by the first pass and have no geometry, so they pass
    // without an error. A pool belongs to both passes: its hole is collected first and its builder
    // runs here.
    if (it != kBuilders.end()) {
        it->second(s, f, stream);
    } else if (kind != "spawns" && kind != "hospital" && kind != "markers" && kind != "pickups") {
        f.Error("kind: unknown feature \"" + kind + "\"");
    }
}

}  // namespace

bool BuildBlueprint(const nlohmann::json& layout, std::optional<std::uint64_t> seed,
                    WorldBlueprint& out, std::string& error) {
    out = WorldBlueprint{};
    std::vector<std::string> errors;
    if (!layout.is_object()) {
        error = "layout: expected an object";
        return false;
    }
    const LayoutReader root(layout, "layout", errors);
    const std::string worldName = root.Text("world", "");
    if (!WorldTypeFromName(worldName, out.world) || out.world == WorldType::None) {
        root.Error("world: \"" + worldName + "\" is not a world type");
    }
    out.name = root.Text("name", worldName);
    // This default applies when neither the caller nor the layout gives a seed. The layout's own
    // seed is still checked when the caller overrides it.
    std::uint64_t layoutSeed = 1;
    ReadSeed(root, layoutSeed);
    out.seed = seed.value_or(layoutSeed);
    const int minSpawns = root.Integer("minSpawns", 1, 0, 4096);

    // The state refers to the caller's blueprint and to the same error list that root writes to,
    // so builders fill `out` directly and their errors decide the result below.
    BuildState state{out, errors, out.seed, {}, {}};
    const std::vector<LayoutReader> features = root.Items("features");
    if (features.empty()) root.Error("features: a world needs at least one feature");
    // Points and pool holes first: ground slabs leave room for pools, and scattered
    // cover keeps clear of every point wherever the layout lists it.
    for (const LayoutReader& f : features) {
        const std::string kind = f.Text("kind", "");
        if (kind == "spawns") CollectPointFeature(state, f, PointList::Spawn);
        if (kind == "hospital") CollectPointFeature(state, f, PointList::Hospital);
        if (kind == "markers") CollectPointFeature(state, f, PointList::Marker);
        if (kind == "pickups") CollectPointFeature(state, f, PointList::Pickup);
        if (kind == "pool") CollectPoolHole(state, f);
    }
    // The position in the list is the stream number, so inserting or moving a feature renumbers
    // those after it, while appending one leaves the earlier numbers alone.
    for (std::size_t i = 0; i < features.size(); ++i) {
        BuildFeature(state, features[i].Text("kind", ""), features[i], i);
    }
    SettlePoints(state);
    // Counted only when nothing else failed, since rejected spawn points would lower the count and
    // add a misleading second message.
    if (errors.empty() && static_cast<int>(out.spawns.size()) < minSpawns) {
        errors.push_back("layout: " + std::to_string(out.spawns.size()) +
                         " spawn points, at least " + std::to_string(minSpawns) + " needed");
    }
    if (!errors.empty()) {
        error.clear();
        // At most ten messages are joined: 13 errors give the first ten, then "; and 3 more".
        const std::size_t shown = std::min<std::size_t>(errors.size(), 10);
        for (std::size_t i = 0; i < shown; ++i) error += (i ? "; " : "") + errors[i];
        if (errors.size() > shown)
            error += "; and " + std::to_string(errors.size() - shown) + " more";
        return false;
    }
    return true;
}

}  // namespace tess
