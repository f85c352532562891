// Layout features of the small worlds: ground slabs, boxes, walls, ramps, steps, pools,
// water, scattered cover, floating platforms, and the plain data records (lots, paths,
// areas) that a layout may also give by hand.

#include <algorithm>
#include <cmath>

#include "match/world_gen/blueprint_features.h"
#include "platform/core/layers.h"

namespace tess::worldgen {
namespace {

constexpr Color kGrey{0.6f, 0.6f, 0.62f, 1.0f};

// Starts from a full copy of the look, so material, tag, layer and flags carry over, and replaces
// just the name, centre and size.
BlueprintBox MakeBox(const std::string& name, const Vector3& center, const Vector3& size,
                     const BlueprintBox& look) {
    BlueprintBox b = look;
    b.name = name;
    b.position = center;
    b.size = size;
    return b;
}

// A box spanning [min, max] on the ground plane and [bottom, top] in height.
BlueprintBox SpanBox(const std::string& name, const Vector2& min, const Vector2& max, float bottom,
                     float top, const BlueprintBox& look) {
    // The y of a Vector2 is world z. From (-2, 0) to (4, 10), bottom -1 and top 0, the centre is
    // (1, -0.5, 5) and the size (6, 1, 10).
    return MakeBox(name, {(min.x + max.x) * 0.5f, (bottom + top) * 0.5f, (min.y + max.y) * 0.5f},
                   {max.x - min.x, top - bottom, max.y - min.y}, look);
}

// A lone piece keeps the plain name, so "Ground" becomes "Ground_0", "Ground_1" and so on just
// when holes split it.
std::string Numbered(const std::string& base, std::size_t index, std::size_t count) {
    return count == 1 ? base : base + "_" + std::to_string(index);
}

// Rectangles that cover [min, max] minus the holes, merged into few pieces.
std::vector<std::pair<Vector2, Vector2>> SubtractHoles(const Vector2& min, const Vector2& max,
                                                       const std::vector<GroundHole>& holes) {
    // Cuts the rectangle into a grid along the hole edges, then sweeps it row by row in z, joining
    // free cells into strips and equal strips of successive rows into rectangles. A 10 by 10
    // ground with a hole from 4 to 6 on both axes gives four pieces: a full-width one below the
    // hole, one on either side and a full-width one above.
    std::vector<float> xs{min.x, max.x};
    std::vector<float> zs{min.y, max.y};
    for (const GroundHole& h : holes) {
        // Edges on or outside the border add no grid line, so pieces never reach past the
        // rectangle.
        for (float x : {h.min.x, h.max.x}) {
            if (x > min.x && x < max.x) xs.push_back(x);
        }
        for (float z : {h.min.y, h.max.y}) {
            if (z > min.y && z < max.y) zs.push_back(z);
        }
    }
    // Sorting comes first because unique removes just adjacent duplicates; a repeated line would
    // give a cell of zero width.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(zs.begin(), zs.end());
    zs.erase(std::unique(zs.begin(), zs.end()), zs.end());

    // No hole edge crosses the inside of a cell, so testing its centre settles the whole cell.
    const auto inHole = [&](float x, float z) {
        for (const GroundHole& h : holes) {
            if (x > h.min.x && x < h.max.x && z > h.min.y && z < h.max.y) return true;
        }
        return false;
    };
    // A rectangle that is still growing in z. The members are indices into xs and zs, which lets
    // strips be compared exactly instead of by float values.
    struct Open {
        std::size_t x0, x1, z0;
    };
    std::vector<std::pair<Vector2, Vector2>> out;
    std::vector<Open> open;
    for (std::size_t zi = 0; zi + 1 < zs.size(); ++zi) {
        const float zc = (zs[zi] + zs[zi + 1]) * 0.5f;
        std::vector<std::pair<std::size_t, std::size_t>> strips;
        for (std::size_t xi = 0; xi + 1 < xs.size(); ++xi) {
            if (inHole((xs[xi] + xs[xi + 1]) * 0.5f, zc)) continue;
            // The last strip ends where this cell begins, so it is widened; a hole between them
            // would have left a gap in the indices.
            if (!strips.empty() && strips.back().second == xi) {
                strips.back().second = xi + 1;
            } else {
                strips.push_back({xi, xi + 1});
            }
        }
        std::vector<Open> next;
        for (const auto& [x0, x1] : strips) {
            const auto same = std::find_if(open.begin(), open.end(),
                                           [&](const Open& o) { return o.x0 == x0 && o.x1 == x1; });
            // A strip with the same x range as an open rectangle takes over its starting row and
            // so extends it; otherwise a new rectangle starts in this row.
            next.push_back({x0, x1, same != open.end() ? same->z0 : zi});
        }
        for (const Open& o : open) {
            const bool continues = std::any_of(next.begin(), next.end(), [&](const Open& n) {
                return n.x0 == o.x0 && n.x1 == o.x1 && n.z0 == o.z0;
            });
            // A rectangle that does not continue ends at the near edge of the current row, which
            // is the far edge of the last row it covered.
            if (!continues) out.push_back({{xs[o.x0], zs[o.z0]}, {xs[o.x1], zs[zi]}});
        }
        open = std::move(next);
    }
    // What is still open after the last row reaches the far border.
    for (const Open& o : open) out.push_back({{xs[o.x0], zs[o.z0]}, {xs[o.x1], zs.back()}});
    return out;
}

void AddMarker(BuildState& s, const std::string& name, const Vector3& at, float yaw,
               float probeFrom) {
    s.AddPoint(PointList::Marker, {name, at, yaw}, probeFrom);
}

// Points given as arrays of [x, y, z] under `key`.
std::vector<Vector3> ReadPointArray(const LayoutReader& r, std::string_view key,
                                    std::vector<std::string>& errors) {
    std::vector<Vector3> out;
    const nlohmann::json* raw = r.Raw(key);
    // A missing key is no error here; a caller that needs points checks the count itself.
    if (!raw) return out;
    if (!raw->is_array()) {
        r.Error(std::string(key) + ": expected an array of points");
        return out;
    }
    for (std::size_t i = 0; i < raw->size(); ++i) {
        // The reader looks values up by key, so the bare array entry is wrapped in an object under
        // "p". The path passed on still names the entry, which keeps messages pointing at the
        // right point.
        const nlohmann::json wrapper = {{"p", (*raw)[i]}};
        LayoutReader item(
            wrapper, r.Path() + "." + std::string(key) + "[" + std::to_string(i) + "]", errors);
        // Vec3 returns a value even when the entry is malformed, so a grown error list is the sign
        // of failure. A bad point is dropped and the rest are kept.
        const std::size_t before = errors.size();
        const Vector3 p = item.Vec3("p", {});
        if (errors.size() == before) out.push_back(p);
    }
    return out;
}

}  // namespace

bool IsReservedLotKind(std::string_view kind) {
    constexpr std::string_view kKinds[] = {"PizzaShop",     "House",   "FuelStation",
                                           "RepairStation", "Parking", "Shop"};
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

// Fills in the appearance and leaves position, size and rotation to the caller. The name the box
// already has is the default name, so callers set it before the call.
void ReadLook(const LayoutReader& r, BlueprintBox& box, std::string_view defMaterial,
              std::string_view defTag, const Color& defColour, std::string_view defGroup) {
    box.name = r.Text("name", box.name);
    box.group = r.Text("group", defGroup);
    box.material = r.Text("material", defMaterial);
    box.tag = r.Text("tag", defTag);
    box.colour = r.Colour("colour", defColour);
    box.layer = r.Layer("layer", layer::Default);
    // Without the key the box keeps the emission it came with.
    if (r.Has("emission")) box.emission = r.Colour("emission", Color{});
    const std::string shape = r.Text("shape", "Box");
    const auto& names = EnumNames<PrimitiveKind>::Names;
    const auto it = std::find(names.begin(), names.end(), shape);
    if (it == names.end()) {
        r.Error("unknown shape \"" + shape + "\"");
    } else {
        // The place in the name list is used as the enum value, so the list must follow the enum's
        // order, starting at 0.
        box.shape = static_cast<PrimitiveKind>(it - names.begin());
    }
    box.solid = r.Flag("solid", true);
    box.visible = r.Flag("visible", true);
}

// Yaw 0 looks along +z and grows towards +x, hence atan2 with x first: a target straight along +x
// gives 90. Height is ignored.
float YawTowards(const Vector3& from, const Vector3& to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    // Points above each other or equal have no direction on the ground, so the yaw is 0.
    if (std::abs(dx) < 1e-6f && std::abs(dz) < 1e-6f) return 0.0f;
    return WrapDegrees(std::atan2(dx, dz) * kRad2Deg);
}

// The counterpart of YawTowards: 0 gives (0, 0, 1) and 90 gives (1, 0, 0), with unit length.
Vector3 YawForward(float yawDegrees) {
    const float a = yawDegrees * kDeg2Rad;
    return {std::sin(a), 0.0f, std::cos(a)};
}

// Builds a tilted slab whose top surface starts at the foot and climbs along yaw. The run is
// measured on the ground: 8 at 20 degrees rises about 2.91 and needs a slab about 8.51 long. The
// angle must stay below 90, where the cosine reaches zero; BuildRamp asks for at most 80.
BlueprintBox SlopeSlab(const Vector3& foot, float yaw, float width, float run, float angleDeg,
                       float thickness) {
    const float a = angleDeg * kDeg2Rad;
    const float rise = run * std::tan(a);
    BlueprintBox b;
    // A negative pitch lifts the forward end.
    b.euler = {-angleDeg, yaw, 0.0f};
    const Vector3 up = b.Rotation() * Vector3::Up();
    const Vector3 topCentre = foot + YawForward(yaw) * (run * 0.5f) + Vector3{0, rise * 0.5f, 0};
    // Thickness is measured across the slope, so the centre is moved down along the slab's own up
    // direction. Moving it straight down would shift the top surface off the foot.
    b.position = topCentre - up * (thickness * 0.5f);
    b.size = {width, thickness, run / std::cos(a)};
    return b;
}

// Reads centre, size and top with the same keys and defaults as BuildPool, so the hole matches the
// basin. It has to run before BuildGround, which takes its holes from s.holes.
void CollectPoolHole(BuildState& s, const LayoutReader& r) {
    const Vector2 c = r.Vec2("center", {});
    const Vector2 size = r.Size2("size", {4, 4});
    s.holes.push_back({{c.x - size.x * 0.5f, c.y - size.y * 0.5f},
                       {c.x + size.x * 0.5f, c.y + size.y * 0.5f},
                       r.Number("top", 0.0f, -10000.0f, 10000.0f)});
}

void BuildGround(BuildState& s, const LayoutReader& r) {
    BlueprintBox look;
    look.name = "Ground";
    ReadLook(r, look, "Ground", "Concrete", kGrey, "Ground");
    const Vector2 c = r.Vec2("center", {});
    // A missing size is reported, yet building goes on with the default.
    if (!r.Has("size")) r.Error("size: missing");
    const Vector2 size = r.Size2("size", {10, 10});
    const float top = r.Number("top", 0.0f, -10000.0f, 10000.0f);
    const float thickness = r.Number("thickness", 1.0f, 0.05f, 1000.0f);
    const Vector2 min{c.x - size.x * 0.5f, c.y - size.y * 0.5f};
    const Vector2 max{c.x + size.x * 0.5f, c.y + size.y * 0.5f};
    std::vector<GroundHole> holes;
    for (const GroundHole& h : s.holes) {
        // A hole counts when its rim is level with this slab to within 0.001 and the two overlap
        // by more than an edge, so a pool on another storey leaves this slab whole.
        if (std::abs(h.top - top) < 1e-3f && h.max.x > min.x && h.min.x < max.x &&
            h.max.y > min.y && h.min.y < max.y) {
            holes.push_back(h);
        }
    }
    // Holes go through the full thickness. When they cover the slab entirely there are no pieces,
    // and nothing is added.
    const auto pieces = SubtractHoles(min, max, holes);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        s.Add(SpanBox(Numbered(look.name, i, pieces.size()), pieces[i].first, pieces[i].second,
                      top - thickness, top, look));
    }
}

void BuildBox(BuildState& s, const LayoutReader& r) {
    BlueprintBox b;
    b.name = "Box";
    ReadLook(r, b, "Box", "Concrete", kGrey, "Props");
    if (!r.Has("size")) r.Error("size: missing");
    b.size = r.Size3("size", {1, 1, 1});
    // A full rotation takes precedence; yaw is read just when "euler" is absent.
    b.euler = r.Has("euler") ? r.Vec3("euler", {}) : Vector3{0, r.Number("yaw", 0, -3600, 3600), 0};
    if (r.Has("base")) {
        // The base is the middle of the bottom face. The half height is turned with the box, so a
        // tilted box still rests that point on the base.
        b.position = r.Vec3("base", {}) + b.Rotation() * Vector3{0, b.size.y * 0.5f, 0};
    } else {
        b.position = r.Vec3("position", {});
    }
    s.Add(std::move(b));
}

// The size is the clear space inside: the four walls stand around it and do not reduce it.
void BuildWalls(BuildState& s, const LayoutReader& r) {
    BlueprintBox look;
    look.name = "Wall";
    ReadLook(r, look, "Wall", "Concrete", kGrey, "Walls");
    const Vector2 c = r.Vec2("center", {});
    const Vector2 size = r.Size2("size", {10, 10});
    const float base = r.Number("base", 0.0f, -10000.0f, 10000.0f);
    const float height = r.Number("height", 3.0f, 0.1f, 1000.0f);
    const float t = r.Number("thickness", 0.5f, 0.05f, 100.0f);
    const float hx = size.x * 0.5f;
    const float hz = size.y * 0.5f;
    // The north and south walls include the corners and the other two fit between them, so no
    // corner is open or doubled. For a 10 by 10 space and thickness 0.5, these are 11 long and the
    // others 10.
    s.Add(SpanBox(look.name + "_N", {c.x - hx - t, c.y + hz}, {c.x + hx + t, c.y + hz + t}, base,
                  base + height, look));
    s.Add(SpanBox(look.name + "_S", {c.x - hx - t, c.y - hz - t}, {c.x + hx + t, c.y - hz}, base,
                  base + height, look));
    s.Add(SpanBox(look.name + "_E", {c.x + hx, c.y - hz}, {c.x + hx + t, c.y + hz}, base,
                  base + height, look));
    s.Add(SpanBox(look.name + "_W", {c.x - hx - t, c.y - hz}, {c.x - hx, c.y + hz}, base,
                  base + height, look));
}

void BuildRamp(BuildState& s, const LayoutReader& r) {
    BlueprintBox look;
    look.name = "Ramp";
    ReadLook(r, look, "Ramp", "Concrete", kGrey, "Ramps");
    const Vector3 foot = r.Vec3("foot", {}, true);
    const float yaw = r.Number("yaw", 0.0f, -3600.0f, 3600.0f);
    const float width = r.Number("width", 4.0f, 0.1f, 1000.0f);
    const float run = r.Number("run", 8.0f, 0.1f, 1000.0f);
    const float angle = r.Number("angle", 20.0f, 1.0f, 80.0f);
    const float thickness = r.Number("thickness", 0.5f, 0.05f, 100.0f);
    const float landing = r.Number("platform", 4.0f, 0.0f, 1000.0f);
    // Repeats the rise SlopeSlab works out, because the landing block and the top marker need it
    // too.
    const float rise = run * std::tan(angle * kDeg2Rad);
    const Vector3 dir = YawForward(yaw);

    BlueprintBox slab = SlopeSlab(foot, yaw, width, run, angle, thickness);
    // SlopeSlab sets just the geometry, so these parts of the look are copied over by hand.
    slab.name = look.name;
    slab.group = look.group;
    slab.material = look.material;
    slab.tag = look.tag;
    slab.colour = look.colour;
    slab.layer = look.layer;
    s.Add(slab);
    // The middle of the landing's upper face, or the upper end of the slope when the landing is 0.
    // It is worked out outside the condition because the marker is added in both cases.
    const Vector3 top = foot + dir * (run + landing * 0.5f) + Vector3{0, rise, 0};
    if (landing > 0.0f) {
        // The landing is a block from foot height up to the rise, flush with the end of the slope.
        // With run 8, angle 20 and platform 4 its centre lies 10 ahead of the foot.
        BlueprintBox block = look;
        block.name = look.name + "_Top";
        block.euler = {0, yaw, 0};
        block.size = {width, rise, landing};
        block.position = foot + dir * (run + landing * 0.5f) + Vector3{0, rise * 0.5f, 0};
        s.Add(block);
    }
    // The foot marker stands 2 in front of the slope, and both markers face up it.
    AddMarker(s, look.name + "Foot", foot - dir * 2.0f, yaw, foot.y + 0.5f);
    AddMarker(s, look.name + "Top", top, yaw, top.y + 0.5f);
}

void BuildSteps(BuildState& s, const LayoutReader& r) {
    BlueprintBox look;
    look.name = "Steps";
    ReadLook(r, look, "Step", "Concrete", kGrey, "Steps");
    const Vector3 foot = r.Vec3("foot", {}, true);
    const float yaw = r.Number("yaw", 0.0f, -3600.0f, 3600.0f);
    const float width = r.Number("width", 3.0f, 0.1f, 1000.0f);
    const float rise = r.Number("rise", 0.2f, 0.01f, 100.0f);
    const float depth = r.Number("depth", 0.4f, 0.05f, 100.0f);
    const int count = r.Integer("count", 5, 1, 200);
    const float landing = r.Number("platform", 3.0f, 0.0f, 1000.0f);
    const Vector3 dir = YawForward(yaw);
    // Runs once more than count: the extra pass makes the landing, at the height of the last step.
    // With the defaults, steps of 0.2 to 1.0 are followed by a landing at 1.0 that begins 2.0 from
    // the foot.
    for (int k = 0; k <= count; ++k) {
        const bool isLanding = k == count;
        if (isLanding && landing <= 0.0f) break;
        const float height = static_cast<float>(isLanding ? count : k + 1) * rise;
        const float along = isLanding ? landing : depth;
        const float start = static_cast<float>(k) * depth;
        BlueprintBox step = look;
        step.name = look.name + (isLanding ? "_Top" : "_" + std::to_string(k));
        step.euler = {0, yaw, 0};
        step.size = {width, height, along};
        // Steps are full blocks resting at foot height, not thin treads, so there is no gap
        // beneath them.
        step.position = foot + dir * (start + along * 0.5f) + Vector3{0, height * 0.5f, 0};
        s.Add(step);
    }
    const float topHeight = static_cast<float>(count) * rise;
    // Without a landing this is the far edge of the last step.
    const Vector3 top = foot + dir * (static_cast<float>(count) * depth + landing * 0.5f) +
                        Vector3{0, topHeight, 0};
    AddMarker(s, look.name + "Foot", foot - dir * 1.5f, yaw, foot.y + 0.5f);
    AddMarker(s, look.name + "Top", top, yaw, top.y + 0.5f);
}

void BuildPool(BuildState& s, const LayoutReader& r) {
    BlueprintBox look;
    look.name = "Pool";
    ReadLook(r, look, "PoolTile", "Concrete", Color{0.75f, 0.85f, 0.9f, 1}, "Pools");
    const Vector2 c = r.Vec2("center", {});
    const Vector2 size = r.Size2("size", {4, 4});
    const float top = r.Number("top", 0.0f, -10000.0f, 10000.0f);
    const float depth = r.Number("depth", 2.5f, 0.2f, 100.0f);
    // The upper end of the range depends on the depth, which is why depth is read first; it is set
    // to leave at least 0.1 of water.
    const float gap = r.Number("surfaceBelowRim", 0.3f, 0.0f, depth - 0.1f);
    const float wall = 0.5f;
    const Vector2 min{c.x - size.x * 0.5f, c.y - size.y * 0.5f};
    const Vector2 max{c.x + size.x * 0.5f, c.y + size.y * 0.5f};
    const float floor = top - depth;
    // The walls stop just under the rim so the ground slab around the pool is the surface.
    const float wallTop = top - 0.02f;
    // The floor slab reaches out under the walls, which stand on it. North and south walls take
    // the corners, as in BuildWalls.
    s.Add(SpanBox(look.name + "_Floor", {min.x - wall, min.y - wall}, {max.x + wall, max.y + wall},
                  floor - wall, floor, look));
    s.Add(SpanBox(look.name + "_WallN", {min.x - wall, max.y}, {max.x + wall, max.y + wall}, floor,
                  wallTop, look));
    s.Add(SpanBox(look.name + "_WallS", {min.x - wall, min.y - wall}, {max.x + wall, min.y}, floor,
                  wallTop, look));
    s.Add(
        SpanBox(look.name + "_WallE", {max.x, min.y}, {max.x + wall, max.y}, floor, wallTop, look));
    s.Add(
        SpanBox(look.name + "_WallW", {min.x - wall, min.y}, {min.x, max.y}, floor, wallTop, look));
    if (r.Flag("exitSteps", true)) {
        // A stair against the south wall, so a swimmer can walk out.
        const int count = static_cast<int>(std::ceil(depth / 0.25f));
        // Dividing the depth evenly over the rounded-up count keeps a rise at 0.25 or less: a
        // depth of 2.6 gives 11 steps of about 0.236.
        const float rise = depth / static_cast<float>(count);
        for (int k = 0; k < count; ++k) {
            const float stepTop = top - static_cast<float>(k + 1) * rise;
            const float z0 = min.y + static_cast<float>(count - 1 - k) * 0.4f;
            s.Add(SpanBox(look.name + "_Step_" + std::to_string(k), {c.x - 1.0f, z0},
                          {c.x + 1.0f, z0 + 0.4f}, floor, stepTop + rise, look));
        }
    }
    WaterVolume w;
    w.name = r.Text("waterName", look.name + "_Water");
    // The water fills the basin from the floor to the gap below the rim. With top 0, depth 2.5 and
    // gap 0.3 it spans -2.5 to -0.3, so the centre is -1.4 and the height 2.2.
    w.position = {c.x, (floor + top - gap) * 0.5f, c.y};
    w.size = {size.x, depth - gap, size.y};
    s.blueprint.water.push_back(w);
    // Stands 1.5 beyond the north edge and faces south, towards the water.
    AddMarker(s, look.name + "Edge", {c.x, top, max.y + 1.5f}, 180.0f, top + 0.5f);
}

// Adds a bare volume, with no basin or ground hole. The position is its centre in height as well,
// not its surface.
void BuildWater(BuildState& s, const LayoutReader& r) {
    WaterVolume w;
    w.name = r.Text("name", "Water");
    w.position = r.Vec3("center", {});
    if (!r.Has("size")) r.Error("size: missing");
    w.size = r.Size3("size", {1, 1, 1});
    s.blueprint.water.push_back(w);
}

// Places cover by trial: it draws a random piece, rejects it if it is in the way, and tries again.
// It tests against the points and boxes recorded so far, so features it must keep clear of have to
// be built earlier.
void BuildScatter(BuildState& s, const LayoutReader& r, std::uint64_t stream) {
    BlueprintBox look;
    look.name = "Cover";
    ReadLook(r, look, "Cover", "Concrete", kGrey, "Cover");
    const Vector2 c = r.Vec2("center", {});
    const Vector2 area = r.Size2("size", {20, 20});
    const float base = r.Number("base", 0.0f, -10000.0f, 10000.0f);
    const int count = r.Integer("count", 10, 0, 2000);
    const Vector3 sizeMin = r.Size3("sizeMin", {1, 1, 1});
    // Raises the maximum to the minimum on each axis, so a range is never reversed. Leaving out
    // sizeMax gives pieces of one fixed size.
    const Vector3 sizeMax = Vector3::Max(sizeMin, r.Size3("sizeMax", sizeMin));
    const bool randomYaw = r.Flag("randomYaw", false);
    const float clearance = r.Number("clearance", 3.0f, 0.0f, 1000.0f);
    const float spacing = r.Number("spacing", 1.5f, 0.0f, 1000.0f);
    const std::vector<Color> colours = r.Colours("colours", {look.colour});
    struct Rect {
        Vector2 min, max;
    };
    std::vector<Rect> avoid;
    for (const LayoutReader& a : r.Items("avoid")) {
        const Vector2 ac = a.Vec2("center", {});
        const Vector2 as = a.Size2("size", {1, 1});
        avoid.push_back(
            {{ac.x - as.x * 0.5f, ac.y - as.y * 0.5f}, {ac.x + as.x * 0.5f, ac.y + as.y * 0.5f}});
    }

    SeededRng rng = s.Stream(stream);
    struct Placed {
        Vector2 at;
        float radius;
    };
    std::vector<Placed> placed;
    // Limits the work when the area is too full: 10 pieces get at most 200 tries, after which
    // fewer are left standing.
    const int attempts = count * 20;
    for (int attempt = 0; attempt < attempts && static_cast<int>(placed.size()) < count;
         ++attempt) {
        // All values of a try are drawn before any test, so a rejection does not change which
        // values later tries draw. The braces also fix the order of the draws from left to right,
        // which function arguments would not.
        const Vector3 size{rng.Range(sizeMin.x, sizeMax.x), rng.Range(sizeMin.y, sizeMax.y),
                           rng.Range(sizeMin.z, sizeMax.z)};
        // Without random yaw the piece is turned by a multiple of 90 degrees and stays aligned
        // with the axes.
        const float yaw =
            randomYaw ? rng.Range(0.0f, 360.0f) : 90.0f * static_cast<float>(rng.Index(4));
        const Vector2 at{c.x + rng.Range(-0.5f, 0.5f) * area.x,
                         c.y + rng.Range(-0.5f, 0.5f) * area.y};
        const Color colour =
            colours[static_cast<std::size_t>(rng.Index(static_cast<int>(colours.size())))];
        // Half the diagonal of the footprint, the circle that holds the piece at whatever yaw; a 1
        // by 1 piece has about 0.707. The tests below use this circle in place of the turned box.
        const float radius = 0.5f * std::sqrt(size.x * size.x + size.z * size.z);
        // The whole circle has to lie inside the area, so a piece whose diagonal is longer than a
        // side of the area never fits.
        if (at.x - radius < c.x - area.x * 0.5f || at.x + radius > c.x + area.x * 0.5f ||
            at.y - radius < c.y - area.y * 0.5f || at.y + radius > c.y + area.y * 0.5f) {
            continue;
        }
        const bool nearPoint =
            std::any_of(s.points.begin(), s.points.end(), [&](const PendingPoint& p) {
                // Measured on the ground plane: a point on another level directly above or below
                // also keeps cover away.
                const float dx = p.point.position.x - at.x;
                const float dz = p.point.position.z - at.y;
                return std::sqrt(dx * dx + dz * dz) < radius + clearance;
            });
        const bool nearPlaced = std::any_of(placed.begin(), placed.end(), [&](const Placed& p) {
            const float dx = p.at.x - at.x;
            const float dz = p.at.y - at.y;
            // Spacing is the gap between the two circles, so the boxes themselves end up at least
            // that far apart.
            return std::sqrt(dx * dx + dz * dz) < radius + p.radius + spacing;
        });
        const bool inAvoid = std::any_of(avoid.begin(), avoid.end(), [&](const Rect& a) {
            // Tests the square around the circle, which is slightly stricter than the circle at
            // the corners. Touching an edge is allowed.
            return at.x + radius > a.min.x && at.x - radius < a.max.x && at.y + radius > a.min.y &&
                   at.y - radius < a.max.y;
        });
        // Existing pieces that stand above the base (pillars, walls) are kept clear too.
        const bool hitsGeometry = std::any_of(
            s.blueprint.boxes.begin(), s.blueprint.boxes.end(), [&](const BlueprintBox& other) {
                if (!other.solid) return false;
                // Probes the centre and four points on the circle, 0.3 above the base, so ground
                // whose top is at the base does not count as an obstacle.
                for (const Vector2 off : {Vector2{0, 0}, Vector2{radius, 0}, Vector2{-radius, 0},
                                          Vector2{0, radius}, Vector2{0, -radius}}) {
                    if (BoxContains(other, {at.x + off.x, base + 0.3f, at.y + off.y})) return true;
                }
                return false;
            });
        if (nearPoint || nearPlaced || inAvoid || hitsGeometry) continue;
        BlueprintBox b = look;
        // Numbered by pieces placed, not by tries, so the names have no gaps.
        b.name = look.name + "_" + std::to_string(placed.size());
        b.size = size;
        b.euler = {0, yaw, 0};
        b.position = {at.x, base + size.y * 0.5f, at.y};
        b.colour = colour;
        s.Add(std::move(b));
        placed.push_back({at, radius});
    }
}

// Collects the listed platforms and then the ring into one array, adds their slabs, and joins them
// with bridges. Slab names and bridge links both use positions in that array, so its order
// matters.
void BuildPlatforms(BuildState& s, const LayoutReader& r) {
    BlueprintBox look;
    look.name = "Platform";
    ReadLook(r, look, "Platform", "Concrete", kGrey, "Platforms");
    const float thickness = r.Number("thickness", 2.0f, 0.05f, 1000.0f);
    // An anchor-only platform is one some other feature builds (a ground slab with a
    // pool): bridges reach it, but no slab is added for it here.
    struct Top {
        Vector3 centre;
        Vector2 size;
        bool anchorOnly = false;
    };
    std::vector<Top> tops;
    for (const LayoutReader& item : r.Items("list")) {
        tops.push_back({item.Vec3("center", {}), item.Size2("size", {10, 10}),
                        item.Flag("anchorOnly", false)});
    }
    // Marks where ring platforms begin. Ring bridges run from here to the end, and a hub has to
    // lie before it.
    const std::size_t ringStart = tops.size();
    const LayoutReader ring = r.Child("ring");
    const int ringCount = ring.Integer("count", 0, 0, 256);
    if (ringCount > 0) {
        const Vector3 c = ring.Vec3("center", {}, true);
        const float radius = ring.Number("radius", 30.0f, 0.0f, 100000.0f);
        const float start = ring.Number("startAngle", 0.0f, -3600.0f, 3600.0f);
        const Vector2 size = ring.Size2("size", {10, 10});
        const float step = ring.Number("heightStep", 0.0f, -1000.0f, 1000.0f);
        for (int i = 0; i < ringCount; ++i) {
            // Spreads the platforms evenly: four from angle 0 stand at 0, 90, 180 and 270 degrees,
            // the first along +z.
            const float yaw =
                start + 360.0f * static_cast<float>(i) / static_cast<float>(ringCount);
            // Every second platform is shifted by the height step, so neighbours alternate; with
            // an odd count the last and the first are level.
            const float lift = (i % 2 == 1) ? step : 0.0f;
            tops.push_back({c + YawForward(yaw) * radius + Vector3{0, lift, 0}, size, false});
        }
    }
    for (std::size_t i = 0; i < tops.size(); ++i) {
        const Top& t = tops[i];
        // The index still advances past a skipped platform, so slab numbers match positions in the
        // list.
        if (t.anchorOnly) continue;
        // The centre's y is the walking surface and the slab hangs below it. Ring slabs stay
        // aligned with the axes and are not turned towards the middle.
        s.Add(SpanBox(look.name + "_" + std::to_string(i),
                      {t.centre.x - t.size.x * 0.5f, t.centre.z - t.size.y * 0.5f},
                      {t.centre.x + t.size.x * 0.5f, t.centre.z + t.size.y * 0.5f},
                      t.centre.y - thickness, t.centre.y, look));
    }
    const LayoutReader bridges = r.Child("bridges");
    if (!r.Has("bridges")) return;
    const float width = bridges.Number("width", 3.0f, 0.2f, 100.0f);
    BlueprintBox bridgeLook = look;
    bridgeLook.material = bridges.Text("material", "Bridge");
    bridgeLook.colour = bridges.Colour("colour", look.colour);
    std::vector<std::pair<std::size_t, std::size_t>> links;
    const std::size_t ringEnd = tops.size();
    if (ringEnd - ringStart >= 2 && bridges.Flag("ring", true)) {
        for (std::size_t i = ringStart; i < ringEnd; ++i) {
            const std::size_t j = (i + 1 < ringEnd) ? i + 1 : ringStart;
            // The last platform links back to the first, except in a ring of two, where that would
            // lay a second bridge over the same gap.
            if (j != i && !(ringEnd - ringStart == 2 && i == ringEnd - 1)) links.push_back({i, j});
        }
    }
    // The hub is chosen by its position among the listed platforms; -1, the sole choice when none
    // are listed, means no spokes.
    const int hub = bridges.Integer("spokesTo", -1, -1, static_cast<int>(ringStart) - 1);
    if (hub >= 0) {
        for (std::size_t i = ringStart; i < ringEnd; ++i)
            links.push_back({static_cast<std::size_t>(hub), i});
    }
    // Along the ground plane, how far from a platform's centre its edge lies in `dir`.
    const auto edge = [](const Top& t, const Vector3& dir) {
        // A direction with almost no part along an axis never reaches that pair of edges, so a
        // huge distance lets the other axis decide. For a 10 by 10 platform the edge is 5 away
        // along x and about 7.07 along the diagonal.
        const float ex = std::abs(dir.x) > 1e-6f ? t.size.x * 0.5f / std::abs(dir.x) : 1e9f;
        const float ez = std::abs(dir.z) > 1e-6f ? t.size.y * 0.5f / std::abs(dir.z) : 1e9f;
        return std::min(ex, ez);
    };
    for (std::size_t k = 0; k < links.size(); ++k) {
        const Top& from = tops[links[k].first];
        const Top& to = tops[links[k].second];
        Vector3 dir{to.centre.x - from.centre.x, 0, to.centre.z - from.centre.z};
        const float between = dir.Magnitude();
        // Stacked platforms give no direction on the ground, and the division below needs a
        // length.
        if (between < 0.1f) continue;
        dir = dir / between;
        // From half a metre inside one edge to half a metre inside the other, top to top,
        // so a sloped bridge meets each platform without a lip.
        const float overlap = 0.5f;
        // The limit at 0 stops the end of a bridge from passing the centre of a platform less than
        // a metre wide. As dir is flat, the end keeps the height of the platform's top.
        Vector3 a = from.centre + dir * std::max(0.0f, edge(from, dir) - overlap);
        Vector3 b = to.centre - dir * std::max(0.0f, edge(to, dir) - overlap);
        const float flat = Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
        // Platforms that overlap or nearly touch need no bridge. Two 10 wide ones 8 apart put the
        // ends at 4.5 and 3.5, so b lies behind a and the dot product is negative.
        if (flat < 0.1f || Vector3::Dot(b - a, dir) <= 0.0f) continue;
        // A climb of 3 over a flat 4 gives about 36.9 degrees and a bridge 5 long. The sign is
        // flipped below because a negative pitch lifts the forward end.
        const float pitch = std::atan2(b.y - a.y, flat) * kRad2Deg;
        BlueprintBox bridge = bridgeLook;
        bridge.name = look.name + "_Bridge_" + std::to_string(k);
        bridge.euler = {-pitch, YawTowards(a, b), 0};
        const float thick = 0.4f;
        const Vector3 up = bridge.Rotation() * Vector3::Up();
        // Lowered by half its thickness so the upper face follows the line from a to b, and by
        // 0.02 more so a level bridge does not share a plane with the platform tops it overlaps.
        bridge.position = (a + b) * 0.5f - up * (thick * 0.5f + 0.02f);
        bridge.size = {width, thick, Vector3::Distance(a, b)};
        s.Add(std::move(bridge));
    }
}

// Records a plan and adds no geometry. An unknown kind is reported and the lot is left out.
void BuildReservedLot(BuildState& s, const LayoutReader& r) {
    ReservedLotPlan lot;
    lot.kind = r.Text("lot", "");
    if (!IsReservedLotKind(lot.kind)) {
        r.Error("lot: \"" + lot.kind + "\" is not a reserved lot kind (" + kReservedLotKinds + ")");
        return;
    }
    // The default number counts lots of all kinds so far: a first house after two other lots is
    // "House_2".
    lot.id = r.Text("id", lot.kind + "_" + std::to_string(s.blueprint.lots.size()));
    lot.center = r.Vec3("center", {});
    lot.size = r.Size2("size", {10, 10});
    lot.yaw = r.Number("yaw", 0.0f, -3600.0f, 3600.0f);
    s.blueprint.lots.push_back(std::move(lot));
}

void BuildPath(BuildState& s, const LayoutReader& r) {
    PathPlan path;
    const std::string kind = r.Text("path", "Pedestrian");
    if (kind == "Pedestrian") {
        path.kind = PathKind::Pedestrian;
    } else if (kind == "Traffic") {
        path.kind = PathKind::Traffic;
    } else {
        r.Error("path: \"" + kind + "\" is neither Pedestrian nor Traffic");
        return;
    }
    path.name = r.Text("name", kind + "Path_" + std::to_string(s.blueprint.paths.size()));
    // Pedestrian paths close into a loop unless told otherwise; traffic paths stay open by
    // default.
    path.looping = r.Flag("looping", path.kind == PathKind::Pedestrian);
    path.points = ReadPointArray(r, "points", s.errors);
    // Malformed points were dropped while reading, so three entries with two bad ones fail here,
    // in addition to their own errors.
    if (path.points.size() < 2) {
        r.Error("points: a path needs at least two points");
        return;
    }
    s.blueprint.paths.push_back(std::move(path));
}

// The kind is free text, not checked against a list as lots are. It doubles as the default name,
// so unnamed areas of one kind share a name.
void BuildArea(BuildState& s, const LayoutReader& r) {
    BlueprintArea a;
    a.kind = r.Text("area", "Area");
    a.name = r.Text("name", a.kind);
    a.center = r.Vec3("center", {});
    a.size = r.Size2("size", {10, 10});
    s.blueprint.areas.push_back(std::move(a));
}

}  // namespace tess::worldgen
