// Spawn, hospital, marker and pickup points given by hand, on a ring or on a grid.

#include <cmath>

#include "match/world_gen/blueprint_features.h"

namespace tess::worldgen {
namespace {

// Height hint of a point: probe from just above it when given, else from the sky.
float ProbeHeight(const LayoutReader& r, std::string_view key) {
    // For [4, 10, 6] the probe starts at 11, so a point under a higher roof can settle on the
    // floor below it. An [x, z] pair carries no height and is probed from the sky.
    const nlohmann::json* raw = r.Raw(key);
    return (raw && raw->is_array() && raw->size() == 3) ? r.Vec3(key, {}).y + 1.0f : kProbeFromSky;
}

// Only markers are numbered here; the other kinds are named when they settle onto the ground.
std::string PointName(PointList list, const std::string& prefix, std::size_t index) {
    if (list == PointList::Marker) return prefix + "_" + std::to_string(index);
    return prefix;
}

}  // namespace

void CollectPointFeature(BuildState& s, const LayoutReader& r, PointList list) {
    const bool snap = r.Flag("snap", true);
    const std::string prefix = r.Text("name", list == PointList::Marker ? "Marker" : "");
    const bool pickups = list == PointList::Pickup;
    // Pickup points offer the feature's "item" unless a point names its own.
    const std::string offers = pickups ? r.Text("item", "") : "";
    const auto add = [&](BlueprintPoint point, float probe, const LayoutReader& at,
                         const std::string& item) {
        // The point is dropped but still counted in `made`, so the closing "no points" error does
        // not appear as well.
        if (pickups && item.empty()) {
            at.Error("item: a pickup point needs the name of what it offers");
            return;
        }
        s.AddPoint(list, std::move(point), probe, snap, item);
    };
    // Runs on through points, ring and grid, which may be combined: two listed markers and a ring
    // of three get the numbers 0 to 4.
    std::size_t made = 0;
    for (const LayoutReader& p : r.Items("points")) {
        BlueprintPoint point;
        point.position = p.Vec3("at", {}, true);
        point.yaw = p.Number("yaw", 0.0f, -3600.0f, 3600.0f);
        point.name = p.Text("name", PointName(list, prefix, made));
        add(point, ProbeHeight(p, "at"), p, pickups ? p.Text("item", offers) : "");
        ++made;
    }
    if (r.Has("ring")) {
        const LayoutReader ring = r.Child("ring");
        const Vector3 c = ring.Vec3("center", {}, true);
        const float probe = ProbeHeight(ring, "center");
        const float radius = ring.Number("radius", 10.0f, 0.0f, 100000.0f);
        const int count = ring.Integer("count", 8, 1, 4096);
        const float start = ring.Number("startAngle", 0.0f, -3600.0f, 3600.0f);
        const std::string face = ring.Text("face", "in");
        // After this error the loop still runs and treats the value as "in".
        if (face != "in" && face != "out") ring.Error("face: expected \"in\" or \"out\"");
        for (int i = 0; i < count; ++i) {
            // Dividing by `count` keeps the last point off the first: four points from 0 stand at
            // 0, 90, 180 and 270 degrees.
            const float angle = start + 360.0f * static_cast<float>(i) / static_cast<float>(count);
            BlueprintPoint point;
            point.position = c + YawForward(angle) * radius;
            // The point lies at `angle` as seen from the centre, so that yaw looks outward and
            // half a turn more looks back at the centre.
            point.yaw = WrapDegrees(face == "out" ? angle : angle + 180.0f);
            point.name = PointName(list, prefix, made++);
            add(point, probe, ring, offers);
        }
    }
    if (r.Has("grid")) {
        const LayoutReader grid = r.Child("grid");
        const Vector3 c = grid.Vec3("center", {}, true);
        const float probe = ProbeHeight(grid, "center");
        const Vector2 count = grid.Size2("count", {4, 4});
        const Vector2 spacing = grid.Size2("spacing", {3, 3});
        const float yaw = grid.Number("yaw", 0.0f, -3600.0f, 3600.0f);
        const int cols = static_cast<int>(count.x);
        const int rows = static_cast<int>(count.y);
        // Size2 has already refused zero and negative counts. A fraction such as 3.5 is caught
        // because its truncated value, 3, differs from it.
        if (static_cast<float>(cols) != count.x || static_cast<float>(rows) != count.y ||
            cols * rows > 4096) {
            grid.Error("count: expected two whole numbers with at most 4096 points");
            // Leaves at once, so points made above are kept and the "no points" error is not
            // added.
            return;
        }
        // The grid's own axes: columns run along `right` and rows along `forward`, so the whole
        // grid turns with its yaw.
        const Vector3 right = YawForward(yaw + 90.0f);
        const Vector3 forward = YawForward(yaw);
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < cols; ++col) {
                // Centres the columns on the grid's centre: four columns 3 apart lie at -4.5,
                // -1.5, 1.5 and 4.5, and a single column lies at 0. Rows work the same way.
                const float u =
                    (static_cast<float>(col) - static_cast<float>(cols - 1) * 0.5f) * spacing.x;
                const float v =
                    (static_cast<float>(row) - static_cast<float>(rows - 1) * 0.5f) * spacing.y;
                BlueprintPoint point;
                point.position = c + right * u + forward * v;
                point.yaw = WrapDegrees(yaw);
                point.name = PointName(list, prefix, made++);
                add(point, probe, grid, offers);
            }
        }
    }
    // Also reached when "points" is present but holds no usable entry.
    if (made == 0) r.Error("no points: give \"points\", \"ring\" or \"grid\"");
}

}  // namespace tess::worldgen
