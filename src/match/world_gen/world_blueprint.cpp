/*
 * Answers geometric questions about a WorldBlueprint and condenses it into one hash, without
 * creating scene objects. The queries treat boxes alike: a bounding sphere cheaply rejects distant
 * ones, then the inverse rotation carries the point or ray into the box's own frame, where
 * per-axis comparisons suffice. GroundBelow and SpaceIsClear consider solid boxes only, while
 * Fingerprint feeds the blueprint's lists through Hasher in a fixed order.
 */
#include "match/world_gen/world_blueprint.h"

#include <bit>
#include <cmath>
#include <limits>

namespace tess {
namespace {

// Entry and exit distances of a ray through a box given in the box's own frame.
bool RayThroughLocalBox(const Vector3& origin, const Vector3& dir, const Vector3& half,
                        float& tEnter) {
    float tMin = -std::numeric_limits<float>::infinity();
    float tMax = std::numeric_limits<float>::infinity();
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    const float h[3] = {half.x, half.y, half.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces would divide by almost zero. It stays between them
        // for its whole length or never enters, so the origin alone decides.
        if (std::abs(d[axis]) < 1e-8f) {
            if (o[axis] < -h[axis] || o[axis] > h[axis]) return false;
            continue;
        }
        // With half size 1, origin 5 and direction -1 this gives t0 = 6 and t1 = 4; the swap puts
        // the entry, 4, first.
        float t0 = (-h[axis] - o[axis]) / d[axis];
        float t1 = (h[axis] - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return false;
    }
    // A negative exit puts the whole box behind the origin. A negative entry alone means the
    // origin is inside, reported as distance 0.
    if (tMax < 0.0f) return false;
    tEnter = std::max(tMin, 0.0f);
    return true;
}

// 64-bit FNV-1a: xor a byte, then multiply, so order counts. Numbers go in as they lie in memory,
// which ties the value to the machine's byte order.
class Hasher {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    void Add(float v) { Add(std::bit_cast<std::uint32_t>(v)); }
    void Add(std::uint32_t v) { Bytes(&v, sizeof v); }
    void Add(std::uint64_t v) { Bytes(&v, sizeof v); }
    void Add(int v) { Add(static_cast<std::uint32_t>(v)); }
    void Add(bool v) { Add(static_cast<std::uint32_t>(v)); }
    // The length goes first to keep neighbouring strings apart: "ab", "c" and "a", "bc" would
    // otherwise feed the same bytes.
    void Add(const std::string& s) {
        Add(static_cast<std::uint64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    void Add(const Vector3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const Vector2& v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(const BlueprintPoint& p) {
        Add(p.name);
        Add(p.position);
        Add(p.yaw);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

// The first marker wins when names repeat. The pointer refers into `markers`, so changing that
// vector can leave it dangling.
const BlueprintPoint* WorldBlueprint::FindMarker(std::string_view markerName) const {
    for (const BlueprintPoint& m : markers) {
        if (m.name == markerName) return &m;
    }
    return nullptr;
}

// Radius of the sphere around a box: a cheap first test before the rotated one.
float BoundingRadius(const BlueprintBox& box) {
    return 0.5f * box.size.Magnitude();
}

bool BoxContains(const BlueprintBox& box, const Vector3& point, float margin) {
    const float reach = BoundingRadius(box);
    if ((point - box.position).SqrMagnitude() > reach * reach) return false;
    const Vector3 local = box.Rotation().Inverse() * (point - box.position);
    const Vector3 half = box.size * 0.5f;
    // Strict comparisons leave points on a face outside. With a size of 2 and a margin of 0.25,
    // local x must lie within 0.75 of the centre.
    return std::abs(local.x) < half.x - margin && std::abs(local.y) < half.y - margin &&
           std::abs(local.z) < half.z - margin;
}

int GroundBelow(const WorldBlueprint& blueprint, const Vector3& from, float maxDrop,
                float& hitHeight) {
    int best = -1;
    // Starting at maxDrop makes the limit inclusive, and each hit tightens it. At equal distance
    // the later box wins.
    float bestT = maxDrop;
    for (std::size_t i = 0; i < blueprint.boxes.size(); ++i) {
        const BlueprintBox& box = blueprint.boxes[i];
        if (!box.solid) continue;
        const float reach = BoundingRadius(box);
        const float dx = from.x - box.position.x;
        const float dz = from.z - box.position.z;
        if (dx * dx + dz * dz > reach * reach || box.position.y - reach > from.y) continue;
        const Quaternion inverse = box.Rotation().Inverse();
        float t = 0.0f;
        // Rotation keeps lengths, so t is still a drop in world units. A start inside a box gives
        // t = 0 and a reported height of from.y.
        if (RayThroughLocalBox(inverse * (from - box.position), inverse * Vector3::Down(),
                               box.size * 0.5f, t) &&
            t <= bestT) {
            bestT = t;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) hitHeight = from.y - bestT;
    return best;
}

bool SpaceIsClear(const WorldBlueprint& blueprint, const Vector3& feet, float radius,
                  float height) {
    const Vector3 offsets[] = {
        {0, 0, 0}, {radius, 0, 0}, {-radius, 0, 0}, {0, 0, radius}, {0, 0, -radius}};
    constexpr int kLevels = 8;
    const Vector3 middle = feet + Vector3{0, height * 0.5f, 0};
    // No sample lies farther than this from the middle, so the sphere test cannot skip a box that
    // holds one.
    const float columnReach = radius + height * 0.5f;
    for (const BlueprintBox& box : blueprint.boxes) {
        if (!box.solid) continue;
        const float reach = BoundingRadius(box) + columnReach;
        if ((middle - box.position).SqrMagnitude() > reach * reach) continue;
        for (const Vector3& offset : offsets) {
            for (int level = 0; level <= kLevels; ++level) {
                // Lifting the lowest sample by 0.05 keeps the floor underfoot from counting. A
                // height of 1.85 gives nine levels 0.225 apart.
                const float y = 0.05f + (height - 0.05f) * static_cast<float>(level) / kLevels;
                if (BoxContains(box, feet + offset + Vector3{0, y, 0})) return false;
            }
        }
    }
    return true;
}

// Hashes field by field, since raw struct memory would bring in padding and string pointers. A
// field added to the blueprint types affects the result only once it is added here too.
std::uint64_t Fingerprint(const WorldBlueprint& bp) {
    Hasher h;
    h.Add(bp.name);
    h.Add(static_cast<int>(bp.world));
    h.Add(bp.seed);
    for (const BlueprintBox& b : bp.boxes) {
        h.Add(b.name);
        h.Add(b.group);
        h.Add(b.material);
        h.Add(b.tag);
        h.Add(b.layer);
        h.Add(b.position);
        h.Add(b.size);
        h.Add(b.euler);
        h.Add(b.colour);
        h.Add(b.emission.has_value());
        if (b.emission) h.Add(*b.emission);
        h.Add(static_cast<int>(b.shape));
        h.Add(b.solid);
        h.Add(b.visible);
        h.Add(b.parent);
    }
    for (const WaterVolume& w : bp.water) {
        h.Add(w.name);
        h.Add(w.position);
        h.Add(w.size);
    }
    // The sizes mark where each list ends, so moving a point from spawns to hospitals changes the
    // bytes fed in.
    for (const auto* list : {&bp.spawns, &bp.hospitals, &bp.markers}) {
        h.Add(static_cast<std::uint64_t>(list->size()));
        for (const BlueprintPoint& p : *list) h.Add(p);
    }
    h.Add(static_cast<std::uint64_t>(bp.pickups.size()));
    for (const PickupPoint& p : bp.pickups) {
        h.Add(p.point);
        h.Add(p.offers);
    }
    for (const BlueprintArea& a : bp.areas) {
        h.Add(a.kind);
        h.Add(a.name);
        h.Add(a.center);
        h.Add(a.size);
    }
    for (const ReservedLotPlan& l : bp.lots) {
        h.Add(l.kind);
        h.Add(l.id);
        h.Add(l.center);
        h.Add(l.size);
        h.Add(l.yaw);
    }
    for (const PathPlan& p : bp.paths) {
        h.Add(static_cast<int>(p.kind));
        h.Add(p.name);
        h.Add(p.looping);
        h.Add(static_cast<std::uint64_t>(p.points.size()));
        for (const Vector3& v : p.points) h.Add(v);
    }
    return h.Value();
}

}  // namespace tess
