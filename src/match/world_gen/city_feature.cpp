// The city: a grid of roads and blocks with pavements and buildings, a park, a hospital,
// a harbour on the south side, grass outskirts inside a boundary wall, reserved lots,
// spawn points on pavements and waypoint lines along pavements and road lanes.

#include <algorithm>
#include <cmath>
#include <map>

#include "match/world_gen/blueprint_features.h"

namespace tess::worldgen {
namespace {

// What a block is used for. Blocks that the layout does not mention count as Buildings.
enum class BlockUse { Buildings, Park, Hospital };

// Layout arithmetic of the street grid in metres. x0 and z0 are the south-west corner of the
// outermost road, and roads lie on both sides of every block, so nx blocks need nx + 1 roads. In
// each Vector2 the y component holds the world z.
struct Grid {
    int nx = 8, nz = 8;
    float block = 110, road = 14, pavement = 4, curb = 0.15f;
    float x0 = 0, z0 = 0, width = 0, depth = 0;
    Vector2 centre;

    // Centre line of road j, valid for 0 to nx. With the default sizes and centre 0, x0 is -503,
    // so road 0 runs at -496 and road 1 at -372.
    float RoadX(int j) const { return x0 + road * 0.5f + static_cast<float>(j) * (block + road); }
    float RoadZ(int k) const { return z0 + road * 0.5f + static_cast<float>(k) * (block + road); }
    // Skips the first road and then one block and road per index: with the defaults, block 0 spans
    // -489 to -379 in x.
    Vector2 BlockMin(int i, int k) const {
        return {x0 + road + static_cast<float>(i) * (block + road),
                z0 + road + static_cast<float>(k) * (block + road)};
    }
    Vector2 BlockMax(int i, int k) const { return BlockMin(i, k) + Vector2{block, block}; }
    bool Valid(int i, int k) const { return i >= 0 && i < nx && k >= 0 && k < nz; }
};

// Column and row of a block. The ordering, by column and then by row, is what lets a cell be a key
// in the map of block uses.
struct Cell {
    int i = 0, k = 0;
    bool operator<(const Cell& o) const { return i != o.i ? i < o.i : k < o.k; }
};

BlueprintBox Piece(std::string name, std::string group, std::string material, std::string tag,
                   const Color& colour) {
    BlueprintBox b;
    b.name = std::move(name);
    b.group = std::move(group);
    b.material = std::move(material);
    b.tag = std::move(tag);
    b.colour = colour;
    return b;
}

// Fills in position and size from two ground corners and two heights and keeps the rest of the
// look. A bottom of -1 and a top of 0 give a centre at -0.5 and a height of 1. The max corner must
// not be below the min corner, or the size turns negative.
BlueprintBox Span(BlueprintBox look, const Vector2& min, const Vector2& max, float bottom,
                  float top) {
    look.position = {(min.x + max.x) * 0.5f, (bottom + top) * 0.5f, (min.y + max.y) * 0.5f};
    look.size = {max.x - min.x, top - bottom, max.y - min.y};
    return look;
}

std::string BlockName(const char* what, int i, int k) {
    return std::string(what) + "_" + std::to_string(i) + "_" + std::to_string(k);
}

// Requires two JSON integers, so 2.0 is refused. The result is written before the range check and
// may hold a block outside the grid when this returns false; callers must use it only on true.
bool ReadCell(const LayoutReader& r, const nlohmann::json& value, const Grid& g, Cell& out) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() ||
        !value[1].is_number_integer()) {
        r.Error("expected a block as [column, row]");
        return false;
    }
    out = {value[0].get<int>(), value[1].get<int>()};
    if (!g.Valid(out.i, out.k)) {
        r.Error("block [" + std::to_string(out.i) + ", " + std::to_string(out.k) +
                "] is outside the grid");
        return false;
    }
    return true;
}

// A missing key gives an empty list without an error. Malformed entries are reported and left out,
// while the rest keep their order, duplicates included.
std::vector<Cell> ReadCells(const LayoutReader& r, std::string_view key, const Grid& g) {
    std::vector<Cell> out;
    const nlohmann::json* raw = r.Raw(key);
    if (!raw) return out;
    if (!raw->is_array()) {
        r.Error(std::string(key) + ": expected an array of blocks");
        return out;
    }
    for (const nlohmann::json& v : *raw) {
        Cell c;
        if (ReadCell(r, v, g, c)) out.push_back(c);
    }
    return out;
}

// The pavement centre line around a block, anticlockwise from the south-west corner.
std::vector<Vector3> PavementLoop(const Grid& g, int i, int k) {
    const Vector2 mn = g.BlockMin(i, k) + Vector2{g.pavement * 0.5f, g.pavement * 0.5f};
    const Vector2 mx = g.BlockMax(i, k) - Vector2{g.pavement * 0.5f, g.pavement * 0.5f};
    const float mx2 = (mn.x + mx.x) * 0.5f;
    const float mz2 = (mn.y + mx.y) * 0.5f;
    const float y = g.curb;
    return {{mn.x, y, mn.y}, {mx2, y, mn.y}, {mx.x, y, mn.y}, {mx.x, y, mz2},
            {mx.x, y, mx.y}, {mx2, y, mx.y}, {mn.x, y, mx.y}, {mn.x, y, mz2}};
}

// Builds one city from one feature. The read methods fill the members and the build methods depend
// on them, so the order in Build matters: the grid comes first, then the block uses, then the
// reserved lots. The state and reader are held by reference and must outlive the builder.
class CityBuilder {
public:
    CityBuilder(BuildState& s, const LayoutReader& r, std::uint64_t stream)
        : s_(s), r_(r), stream_(stream) {}

    void Build() {
        if (!ReadGrid()) return;
        ReadUses();
        // Counted after the block uses are read, so a faulty park or hospital still lets the city
        // be built and further problems be found. A faulty reserved lot stops the build before any
        // geometry is added.
        const std::size_t errorsBefore = s_.errors.size();
        ReadReservedLots();
        if (s_.errors.size() != errorsBefore) return;
        BuildRoads();
        for (int k = 0; k < g_.nz; ++k) {
            for (int i = 0; i < g_.nx; ++i) {
                switch (UseOf(i, k)) {
                    case BlockUse::Buildings:
                        BuildBuildingBlock(i, k);
                        break;
                    case BlockUse::Park:
                        BuildParkBlock(i, k);
                        break;
                    case BlockUse::Hospital:
                        BuildHospitalBlock(i, k);
                        break;
                }
                // Each block gets a pavement loop whatever its use, because all three block kinds
                // put pavement along their edge.
                if (pedestrianPaths_) {
                    s_.blueprint.paths.push_back({PathKind::Pedestrian, BlockName("Pavement", i, k),
                                                  PavementLoop(g_, i, k), true});
                }
            }
        }
        BuildHarbourAndOutskirts();
        if (r_.Child("paths").Flag("traffic", true)) BuildTrafficPaths();
        PlaceSpawns();
        // Probing starts 1 m above the road, below the roofs, as buildings are at least 3 m high.
        // With an even number of blocks each way the centre falls on a road crossing.
        s_.AddPoint(PointList::Marker, {"CityCentre", {g_.centre.x, 0, g_.centre.y}, 0}, 1.0f);
    }

private:
    // Reads the measures and derives the rest from them. False means that the grid or the lots
    // cannot be used at all; a bad building height range is reported but replaced, so that
    // building can go on.
    bool ReadGrid() {
        const Vector2 blocks = r_.Size2("blocks", {8, 8});
        g_.nx = static_cast<int>(blocks.x);
        g_.nz = static_cast<int>(blocks.y);
        // Casting to int and comparing back exposes fractions: 8.5 becomes 8 and no longer
        // matches. The limit of 64 also keeps each row below the factor used in LotKey, so keys
        // cannot collide.
        if (static_cast<float>(g_.nx) != blocks.x || static_cast<float>(g_.nz) != blocks.y ||
            g_.nx > 64 || g_.nz > 64) {
            r_.Error("blocks: expected two whole numbers of at most 64");
            return false;
        }
        g_.block = r_.Number("blockSize", 110, 20, 1000);
        g_.road = r_.Number("roadWidth", 14, 4, 100);
        // At most a quarter of the block on each side, so at least half of the block's width stays
        // inside the pavements.
        g_.pavement = r_.Number("pavementWidth", 4, 1, g_.block * 0.25f);
        g_.curb = r_.Number("curbHeight", 0.15f, 0.0f, 0.3f);
        g_.centre = r_.Vec2("center", {});
        // Eight blocks of 110 and nine roads of 14 make 1006 m, which puts the corner 503 m from
        // the centre.
        g_.width = static_cast<float>(g_.nx) * g_.block + static_cast<float>(g_.nx + 1) * g_.road;
        g_.depth = static_cast<float>(g_.nz) * g_.block + static_cast<float>(g_.nz + 1) * g_.road;
        g_.x0 = g_.centre.x - g_.width * 0.5f;
        g_.z0 = g_.centre.y - g_.depth * 0.5f;
        lotsPerSide_ = r_.Integer("lotsPerSide", 3, 1, 10);
        setback_ = r_.Number("setback", 2, 0, 50);
        // Lots share the area inside the pavements: (110 - 8) / 3 = 34 m by default, or 30 m after
        // the setbacks. The minimum of 6 m is needed because BuildBuildingBlock takes up to 4 m
        // off a footprint, which then leaves at least 2 m.
        lotSize_ = (g_.block - 2 * g_.pavement) / static_cast<float>(lotsPerSide_);
        if (lotSize_ - 2 * setback_ < 6.0f) {
            r_.Error("lotsPerSide/setback: lots are too small for buildings");
            return false;
        }
        height_ = r_.Vec2("buildingHeight", {8, 90});
        if (height_.x < 3 || height_.y < height_.x) {
            r_.Error("buildingHeight: expected [min, max] with 3 <= min <= max");
            height_ = {8, 90};
        }
        palette_ = r_.Colours("palette", {{0.72f, 0.70f, 0.66f, 1},
                                          {0.62f, 0.55f, 0.50f, 1},
                                          {0.80f, 0.78f, 0.72f, 1},
                                          {0.55f, 0.58f, 0.62f, 1},
                                          {0.70f, 0.60f, 0.48f, 1},
                                          {0.48f, 0.50f, 0.52f, 1}});
        roofChance_ = r_.Number("roofUnitChance", 0.35f, 0, 1);
        pedestrianPaths_ = r_.Child("paths").Flag("pedestrian", true);
        return true;
    }

    // Stores just the park and hospital blocks. The lots are checked against this map, so it must
    // be filled before ReadReservedLots runs.
    void ReadUses() {
        const LayoutReader park = r_.Child("park");
        for (const Cell& c : ReadCells(park, "blocks", g_)) uses_[c] = BlockUse::Park;
        treesPerPark_ = park.Integer("trees", 16, 0, 400);
        const LayoutReader hospital = r_.Child("hospital");
        if (const nlohmann::json* raw = hospital.Raw("block")) {
            Cell c;
            if (ReadCell(hospital, *raw, g_, c)) {
                // On a clash the error is recorded and the hospital takes the block over, so later
                // steps still see exactly one use for it.
                if (uses_.count(c)) hospital.Error("block: already the park");
                uses_[c] = BlockUse::Hospital;
            }
        }
        hospitalSize_ = hospital.Size3("size", {60, 24, 40});
        // The width leaves 2 m free on each side inside the pavements. The depth leaves 20 m, of
        // which 2 m lie behind the building and at least 18 m in front. With the default block
        // that allows 98 by 82 m. A size that fails is reduced so the rest can still be built.
        if (hospitalSize_.x > g_.block - 2 * g_.pavement - 4 ||
            hospitalSize_.z > g_.block - 2 * g_.pavement - 20) {
            hospital.Error("size: the hospital does not fit its block with a forecourt");
            hospitalSize_ = {std::min(hospitalSize_.x, g_.block * 0.5f), hospitalSize_.y,
                             std::min(hospitalSize_.z, g_.block * 0.4f)};
        }
        hospitalPoints_ = hospital.Integer("points", 4, 1, 32);
    }

    BlockUse UseOf(int i, int k) const {
        const auto it = uses_.find({i, k});
        return it == uses_.end() ? BlockUse::Buildings : it->second;
    }

    // Checks each entry for its kind, block, block use, cell and double booking, and skips it at
    // the first problem. Accepted lots go into the blueprint, and their keys tell
    // BuildBuildingBlock to leave the place empty, so this must run before any block is built.
    void ReadReservedLots() {
        std::map<std::string, int> perKind;
        for (const LayoutReader& item : r_.Items("reserved")) {
            const std::string kind = item.Text("lot", "");
            if (!IsReservedLotKind(kind)) {
                item.Error("lot: \"" + kind + "\" is not a reserved lot kind (" +
                           kReservedLotKinds + ")");
                continue;
            }
            Cell block;
            const nlohmann::json* raw = item.Raw("block");
            // ReadCell reports a malformed block itself, so only a missing one needs a message
            // here.
            if (!raw || !ReadCell(item, *raw, g_, block)) {
                if (!raw) item.Error("block: missing");
                continue;
            }
            if (UseOf(block.i, block.k) != BlockUse::Buildings) {
                item.Error("block: the park and the hospital have no lots");
                continue;
            }
            const Vector2 cell = item.Vec2("cell", {0, 0});
            const int a = static_cast<int>(cell.x);
            const int b = static_cast<int>(cell.y);
            // Rejects fractions by the same cast and comparison as the block counts, and keeps
            // both indices below lotsPerSide_, which LotKey relies on.
            if (static_cast<float>(a) != cell.x || static_cast<float>(b) != cell.y || a < 0 ||
                b < 0 || a >= lotsPerSide_ || b >= lotsPerSide_) {
                item.Error("cell: expected [a, b] with each in [0, lotsPerSide)");
                continue;
            }
            const int key = LotKey(block.i, block.k, a, b);
            if (reserved_.count(key)) {
                item.Error("cell: this lot is already reserved");
                continue;
            }
            ReservedLotPlan lot;
            lot.kind = kind;
            // The default id is worked out even when the entry brings its own, so the counter
            // advances for each accepted lot: a House with its own id followed by one without
            // gives the second House_1.
            lot.id = item.Text("id", kind + "_" + std::to_string(perKind[kind]++));
            lot.center = LotCentre(block.i, block.k, a, b);
            // One metre less than the lot leaves half a metre free on each side, so neighbouring
            // reserved lots do not touch.
            lot.size = {lotSize_ - 1.0f, lotSize_ - 1.0f};
            lot.yaw = LotFacing(a, b);
            // The size before the push is the index that the new lot will have in the blueprint.
            reserved_[key] = s_.blueprint.lots.size();
            s_.blueprint.lots.push_back(std::move(lot));
        }
    }

    // Packs the four indices into one unique number, which needs k below 64 and a and b below 16.
    // Block [2, 3] with cell [1, 0] gives ((131 * 16) + 1) * 16 + 0 = 33552. The largest key stays
    // near one million, well within an int.
    int LotKey(int i, int k, int a, int b) const { return ((i * 64 + k) * 16 + a) * 16 + b; }

    // Centre of a lot at pavement height. With the defaults, lot [0, 0] of block [0, 0] lies at x
    // = -489 + 4 + 17 = -468.
    Vector3 LotCentre(int i, int k, int a, int b) const {
        const Vector2 mn = g_.BlockMin(i, k);
        return {mn.x + g_.pavement + (static_cast<float>(a) + 0.5f) * lotSize_, g_.curb,
                mn.y + g_.pavement + (static_cast<float>(b) + 0.5f) * lotSize_};
    }

    // Towards the road a lot fronts: south and north first, then west and east.
    float LotFacing(int a, int b) const {
        // The order settles the corner lots: with three lots per side, [0, 0] faces south and not
        // west. [0, 1] faces west, and [1, 1], which touches no street, falls through to 0. With
        // one lot per side this first line takes it.
        if (b == 0) return 180.0f;
        if (b == lotsPerSide_ - 1) return 0.0f;
        if (a == 0) return 270.0f;
        if (a == lotsPerSide_ - 1) return 90.0f;
        return 0.0f;
    }

    // One slab lies under the whole grid with its top at 0. Block slabs are laid on it, and what
    // they leave uncovered is the road.
    void BuildRoads() {
        s_.Add(Span(Piece("Roads", "Roads", "Asphalt", "Concrete", {0.22f, 0.22f, 0.24f, 1}),
                    {g_.x0, g_.z0}, {g_.x0 + g_.width, g_.z0 + g_.depth}, -1.0f, 0.0f));
    }

    void AddBlockSlab(int i, int k) {
        s_.Add(Span(Piece(BlockName("Pavement", i, k), "Pavements", "Pavement", "Concrete",
                          {0.68f, 0.68f, 0.66f, 1}),
                    g_.BlockMin(i, k), g_.BlockMax(i, k), 0.0f, g_.curb));
    }

    // Puts at most one building on each lot that is not reserved. The random draws follow a fixed
    // order, so adding or moving one changes the buildings that come after it in the block.
    void BuildBuildingBlock(int i, int k) {
        AddBlockSlab(i, k);
        // Each block has its own stream, so a change in one block leaves the buildings of the
        // others as they were. Column and row pack into one number because rows stay below 64.
        SeededRng rng = s_.Stream(MixSeed(stream_, static_cast<std::uint64_t>(i * 64 + k)));
        const float halfDiagonal = 0.5f * std::sqrt(g_.width * g_.width + g_.depth * g_.depth);
        for (int b = 0; b < lotsPerSide_; ++b) {
            for (int a = 0; a < lotsPerSide_; ++a) {
                // A reserved lot draws no random numbers, so reserving one also alters the later
                // lots of the same block.
                if (reserved_.count(LotKey(i, k, a, b))) continue;
                const Vector3 lot = LotCentre(i, k, a, b);
                const float usable = lotSize_ - 2 * setback_;
                const float fx = usable - rng.Range(0.0f, 4.0f);
                const float fz = usable - rng.Range(0.0f, 4.0f);
                const float dist = std::sqrt((lot.x - g_.centre.x) * (lot.x - g_.centre.x) +
                                             (lot.z - g_.centre.y) * (lot.z - g_.centre.y));
                // Taller towers towards the centre, low buildings on the edge of town.
                const float downtown = Clamp(1.0f - dist / halfDiagonal, 0.25f, 1.0f);
                // Squaring favours low buildings. With the default range, u = 0.5 in the centre
                // gives 8 + 82 * 0.25 = 28.5 m. At the edge of town the factor is 0.25, so 28.5 m
                // is the most that a building can reach there.
                const float u = rng.Unit();
                const float height = height_.x + (height_.y - height_.x) * u * u * downtown;
                // Half of what the footprint gave up is the room to shift it: a 27 m wide building
                // in 30 m may move 1.5 m either way and still respects the setback.
                const Vector2 slack{(usable - fx) * 0.5f, (usable - fz) * 0.5f};
                // Elements of a braced list are evaluated left to right, so the two draws keep
                // their order. As arguments of a plain function call they could swap between
                // compilers.
                const Vector3 centre{lot.x + rng.Range(-slack.x, slack.x), g_.curb + height * 0.5f,
                                     lot.z + rng.Range(-slack.y, slack.y)};
                Color colour = palette_[static_cast<std::size_t>(
                    rng.Index(static_cast<int>(palette_.size())))];
                // The chance is drawn only for buildings above 40 m, so the height also decides
                // how many numbers the stream gives out.
                const bool glass = height > 40.0f && rng.Chance(0.5f);
                BlueprintBox building =
                    Piece("Building_" + std::to_string(i) + "_" + std::to_string(k) + "_" +
                              std::to_string(a) + "_" + std::to_string(b),
                          "Buildings", glass ? "Glass" : "Building", "Concrete",
                          glass ? Color{0.45f, 0.58f, 0.68f, 1} : colour);
                building.position = centre;
                building.size = {fx, height, fz};
                // The index is kept because a roof unit names its building as parent.
                const int index = s_.Add(building);
                if (rng.Chance(roofChance_)) {
                    BlueprintBox roof = Piece(building.name + "_Roof", "Buildings", "RoofUnit",
                                              "Metal", {0.5f, 0.52f, 0.55f, 1});
                    const float rh = rng.Range(1.5f, 4.0f);
                    // At most 0.4 of the width, shifted by at most 0.2 of it, the unit reaches 0.2
                    // + 0.2 = 0.4 from the middle and so stays inside the roof edge at 0.5.
                    roof.size = {fx * rng.Range(0.2f, 0.4f), rh, fz * rng.Range(0.2f, 0.4f)};
                    roof.position = {centre.x + rng.Range(-0.2f, 0.2f) * fx,
                                     g_.curb + height + rh * 0.5f,
                                     centre.z + rng.Range(-0.2f, 0.2f) * fz};
                    roof.parent = index;
                    s_.Add(roof);
                }
            }
        }
    }

    // Lays pavement round the edge and grass inside it, then adds trees on a jittered grid, a walk
    // and a marker.
    void BuildParkBlock(int i, int k) {
        const Vector2 mn = g_.BlockMin(i, k);
        const Vector2 mx = g_.BlockMax(i, k);
        const float p = g_.pavement;
        const BlueprintBox pave =
            Piece("", "Pavements", "Pavement", "Concrete", {0.68f, 0.68f, 0.66f, 1});
        // Four strips are used in place of AddBlockSlab because the grass has the same top height;
        // a full slab would share that surface with it. The west and east strips stop short of the
        // other two, so the corners do not overlap.
        auto ring = [&](const char* side, Vector2 a, Vector2 b) {
            BlueprintBox piece = Span(pave, a, b, 0.0f, g_.curb);
            piece.name = BlockName("Pavement", i, k) + side;
            s_.Add(piece);
        };
        ring("_S", mn, {mx.x, mn.y + p});
        ring("_N", {mn.x, mx.y - p}, mx);
        ring("_W", {mn.x, mn.y + p}, {mn.x + p, mx.y - p});
        ring("_E", {mx.x - p, mn.y + p}, {mx.x, mx.y - p});
        const Vector2 imn = mn + Vector2{p, p};
        const Vector2 imx = mx - Vector2{p, p};
        s_.Add(
            Span(Piece(BlockName("Park", i, k), "Park", "Grass", "Grass", {0.30f, 0.55f, 0.25f, 1}),
                 imn, imx, 0.0f, g_.curb));
        const Vector2 size = imx - imn;
        const Vector3 centre{(imn.x + imx.x) * 0.5f, g_.curb, (imn.y + imx.y) * 0.5f};
        s_.blueprint.areas.push_back({"Park", BlockName("Park", i, k), centre, size});

        // The offset of 1 separates the draws for trees from those for buildings in the same city.
        SeededRng rng = s_.Stream(MixSeed(stream_ + 1, static_cast<std::uint64_t>(i * 64 + k)));
        // Smallest square grid that holds all the trees: 16 need 4 by 4, while 17 need 5 by 5,
        // where the loop stops after 17 and leaves the last places empty.
        const int side =
            std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(treesPerPark_)))));
        int made = 0;
        for (int t = 0; t < side * side && made < treesPerPark_; ++t) {
            // Spreads the trees over the middle 60 percent of the lawn. With four per side the
            // columns lie at 0.275, 0.425, 0.575 and 0.725 of its width, which keeps the trunks
            // off the walk 10 m from the edge of a default park.
            const float fu =
                0.2f + 0.6f * (static_cast<float>(t % side) + 0.5f) / static_cast<float>(side);
            const float fv =
                0.2f + 0.6f * (static_cast<float>(t / side) + 0.5f) / static_cast<float>(side);
            // A quarter of the grid spacing, so two neighbours keep at least half a spacing
            // between them: 15.3 m apart on a 102 m lawn, they never come closer than 7.65 m.
            const float jitter = 0.25f * 0.6f / static_cast<float>(side);
            const Vector2 at{imn.x + size.x * (fu + rng.Range(-jitter, jitter)),
                             imn.y + size.y * (fv + rng.Range(-jitter, jitter))};
            const float trunk = rng.Range(2.5f, 4.5f);
            const float crown = rng.Range(3.0f, 6.0f);
            BlueprintBox tree = Piece(BlockName("Tree", i, k) + "_" + std::to_string(made), "Park",
                                      "Bark", "Untagged", {0.40f, 0.28f, 0.18f, 1});
            tree.shape = PrimitiveKind::Cylinder;
            tree.size = {0.5f, trunk, 0.5f};
            tree.position = {at.x, g_.curb + trunk * 0.5f, at.y};
            const int index = s_.Add(tree);
            BlueprintBox leaves = Piece(tree.name + "_Crown", "Park", "Foliage", "Untagged",
                                        {0.20f, 0.45f + rng.Range(0.0f, 0.15f), 0.18f, 1});
            leaves.shape = PrimitiveKind::Sphere;
            leaves.size = {crown, crown, crown};
            // Raising the centre by 0.4 of the crown sinks its lowest tenth onto the trunk. A 3 m
            // trunk with a 5 m crown has leaves from 2.5 to 7.5 m above the lawn.
            leaves.position = {at.x, g_.curb + trunk + crown * 0.4f, at.y};
            leaves.solid = false;
            leaves.parent = index;
            s_.Add(leaves);
            ++made;
        }
        // The walk uses the same eight-point order as PavementLoop, 10 m inside the edge of the
        // grass.
        if (pedestrianPaths_) {
            const float in = 10.0f;
            const Vector2 a = imn + Vector2{in, in};
            const Vector2 b = imx - Vector2{in, in};
            const float y = g_.curb;
            const float cx = (a.x + b.x) * 0.5f;
            const float cz = (a.y + b.y) * 0.5f;
            s_.blueprint.paths.push_back({PathKind::Pedestrian,
                                          BlockName("ParkWalk", i, k),
                                          {{a.x, y, a.y},
                                           {cx, y, a.y},
                                           {b.x, y, a.y},
                                           {b.x, y, cz},
                                           {b.x, y, b.y},
                                           {cx, y, b.y},
                                           {a.x, y, b.y},
                                           {a.x, y, cz}},
                                          true});
        }
        // Each park block adds a marker of this name, so a city with several parks has several of
        // them.
        s_.AddPoint(PointList::Marker, {"ParkCentre", centre, 0}, g_.curb + 1.0f);
    }

    // Places the building at the back of the block, with its sign, the hospital points and the
    // door marker on the south side. Their positions follow from the building's front wall, so
    // changing its size moves them along.
    void BuildHospitalBlock(int i, int k) {
        AddBlockSlab(i, k);
        const Vector2 mn = g_.BlockMin(i, k);
        const Vector2 mx = g_.BlockMax(i, k);
        const Vector3 size = hospitalSize_;
        // Set back towards the north so a forecourt faces the southern street.
        const float innerTop = mx.y - g_.pavement - 2.0f;
        const Vector3 centre{(mn.x + mx.x) * 0.5f, g_.curb + size.y * 0.5f,
                             innerTop - size.z * 0.5f};
        BlueprintBox hospital =
            Piece("Hospital", "Buildings", "Hospital", "Concrete", {0.93f, 0.93f, 0.95f, 1});
        hospital.position = centre;
        hospital.size = size;
        const int index = s_.Add(hospital);
        BlueprintBox sign =
            Piece("Hospital_Sign", "Buildings", "Sign", "Untagged", {0.9f, 0.1f, 0.1f, 1});
        sign.emission = Color{1.0f, 0.15f, 0.15f, 1};
        sign.size = {6.0f, 6.0f, 0.4f};
        // Half of the sign's 0.4 m thickness places its back flush with the front wall. Its centre
        // is 4 m below the roof line, so the 6 m sign covers the stretch from 1 to 7 m below it.
        sign.position = {centre.x, g_.curb + size.y - 4.0f, centre.z - size.z * 0.5f - 0.2f};
        sign.solid = false;
        sign.parent = index;
        s_.Add(sign);
        const float front = centre.z - size.z * 0.5f;
        const float z = front - 6.0f;
        // The points form a row 4 m apart, centred on the building and 6 m in front of it: four
        // points stand at -6, -2, 2 and 6 m. Their names stay empty because SettlePoints numbers
        // them.
        for (int n = 0; n < hospitalPoints_; ++n) {
            const float x =
                centre.x +
                (static_cast<float>(n) - static_cast<float>(hospitalPoints_ - 1) * 0.5f) * 4.0f;
            s_.AddPoint(PointList::Hospital, {"", {x, g_.curb, z}, 180.0f}, g_.curb + 1.0f);
        }
        // The area covers the whole block with its pavements, so it is centred on the block and
        // not on the building.
        s_.blueprint.areas.push_back({"Hospital",
                                      "Hospital",
                                      {centre.x, g_.curb, (mn.y + mx.y) * 0.5f},
                                      {g_.block, g_.block}});
        s_.AddPoint(PointList::Marker, {"HospitalDoor", {centre.x, g_.curb, front - 2.0f}, 180.0f},
                    g_.curb + 1.0f);
    }

    // Surrounds the grid with grass strips and walls, and adds the harbour on the south side if
    // the layout has one. North is towards larger z, so the harbour coordinates step down from z0:
    // with the defaults the quay edge is at -527, the breakwater at -687 and the south end at
    // -695.
    void BuildHarbourAndOutskirts() {
        const LayoutReader h = r_.Child("harbour");
        const bool harbour = r_.Has("harbour");
        const float margin = r_.Number("margin", 60, 0, 10000);
        const float wallHeight = r_.Number("boundaryWallHeight", 4, 0, 100);
        const float waterDepth = h.Number("waterDepth", 6, 1, 100);
        const float quayWidth = h.Number("quayWidth", 24, 4, 500);
        const float basin = h.Number("depth", 160, 10, 5000);
        // The upper limit keeps the surface at least half a metre above the seabed. By default it
        // lies at 0.15 - 1 = -0.85, which gives 5.15 m of water.
        const float below = h.Number("surfaceBelowQuay", 1.0f, 0.1f, waterDepth - 0.5f);
        const float beachWidth = h.Number("beachWidth", 80, 0, g_.width * 0.5f);
        // A run no longer than basin and quay together keeps the foot of the beach from passing
        // the breakwater line.
        const float beachRun = h.Number("beachRun", 60, 10, basin + quayWidth);
        const int piers = h.Integer("piers", 3, 0, 40);
        const float pierLength = h.Number("pierLength", 50, 5, basin - 20);
        const float pierWidth = h.Number("pierWidth", 8, 2, 100);
        const int containers = h.Integer("containers", 24, 0, 400);

        const float floorTop = -waterDepth;
        const float deep = floorTop - 1.0f;
        const float xMin = g_.x0 - margin;
        const float xMax = g_.x0 + g_.width + margin;
        const float zNorth = g_.z0 + g_.depth;
        const float zQuay = g_.z0 - quayWidth;
        const float zBreak = zQuay - basin;
        const float zSouth = harbour ? zBreak - 8.0f : g_.z0 - margin;
        // With a harbour the strips and walls reach down as far as the seabed slab, so their sides
        // close the basin to the west and east. Otherwise 1 m is enough, as with the roads.
        const float bottom = harbour ? deep : -1.0f;

        const BlueprintBox grass =
            Piece("", "Outskirts", "Grass", "Grass", {0.34f, 0.52f, 0.27f, 1});
        auto outskirt = [&](const char* name, Vector2 a, Vector2 b) {
            // A margin of 0 makes strips without any width, which are left out.
            if (b.x - a.x <= 0.01f || b.y - a.y <= 0.01f) return;
            BlueprintBox piece = Span(grass, a, b, bottom, 0.0f);
            piece.name = name;
            s_.Add(piece);
        };
        // The north strip covers both northern corners, so the west and east strips end at the
        // northern edge of the grid and do not overlap it.
        outskirt("Outskirts_N", {xMin, zNorth}, {xMax, zNorth + margin});
        outskirt("Outskirts_W", {xMin, zSouth}, {g_.x0, zNorth});
        outskirt("Outskirts_E", {g_.x0 + g_.width, zSouth}, {xMax, zNorth});
        if (!harbour) outskirt("Outskirts_S", {g_.x0, zSouth}, {g_.x0 + g_.width, g_.z0});

        if (wallHeight > 0) {
            const BlueprintBox wall =
                Piece("", "Outskirts", "BoundaryWall", "Concrete", {0.5f, 0.5f, 0.5f, 1});
            auto boundary = [&](const char* name, Vector2 a, Vector2 b) {
                BlueprintBox piece = Span(wall, a, b, bottom, wallHeight);
                piece.name = name;
                s_.Add(piece);
            };
            boundary("Boundary_N", {xMin - 1, zNorth + margin}, {xMax + 1, zNorth + margin + 1});
            boundary("Boundary_W", {xMin - 1, zSouth}, {xMin, zNorth + margin});
            boundary("Boundary_E", {xMax, zSouth}, {xMax + 1, zNorth + margin});
            // With a harbour the breakwater closes the south side in place of this wall.
            if (!harbour) boundary("Boundary_S", {xMin - 1, zSouth - 1}, {xMax + 1, zSouth});
        }
        if (!harbour) return;

        // The beach takes the west end of the shore and the quay begins where it stops.
        const float quayFrom = g_.x0 + beachWidth;
        const float quayTo = g_.x0 + g_.width;
        s_.Add(Span(Piece("Quay", "Harbour", "Quay", "Concrete", {0.58f, 0.57f, 0.55f, 1}),
                    {quayFrom, zQuay}, {quayTo, g_.z0}, deep, g_.curb));
        // Runs north beneath the quay line up to the shore, because the foot of the beach can lie
        // closer to the shore than the quay edge does.
        s_.Add(Span(Piece("Seabed", "Harbour", "Seabed", "Sand", {0.55f, 0.50f, 0.38f, 1}),
                    {g_.x0, zBreak}, {quayTo, g_.z0}, deep, floorTop));
        s_.Add(
            Span(Piece("Breakwater", "Harbour", "Breakwater", "Concrete", {0.45f, 0.45f, 0.47f, 1}),
                 {xMin - 1, zSouth}, {xMax + 1, zBreak}, deep, 2.0f));
        if (beachWidth > 0) {
            // The slope climbs from the seabed to pavement height, so its upper edge meets the
            // block side without a step. By default it rises 6.15 m over 60 m, about 5.9 degrees.
            const float rise = g_.curb - floorTop;
            const float angle = std::atan2(rise, beachRun) * kRad2Deg;
            BlueprintBox beach = SlopeSlab({g_.x0 + beachWidth * 0.5f, floorTop, g_.z0 - beachRun},
                                           0.0f, beachWidth, beachRun, angle, 1.0f);
            beach.name = "Beach";
            beach.group = "Harbour";
            beach.material = "Sand";
            beach.tag = "Sand";
            beach.colour = {0.86f, 0.79f, 0.58f, 1};
            s_.Add(beach);
            s_.blueprint.areas.push_back({"Beach",
                                          "Beach",
                                          {g_.x0 + beachWidth * 0.5f, 0, g_.z0 - beachRun * 0.5f},
                                          {beachWidth, beachRun}});
        }
        std::vector<float> pierX;
        for (int p = 0; p < piers; ++p) {
            // Dividing by piers + 1 leaves equal gaps at both ends. On the default quay from -423
            // to 503, three piers stand at -191.5, 40 and 271.5.
            const float x = quayFrom + (quayTo - quayFrom) * static_cast<float>(p + 1) /
                                           static_cast<float>(piers + 1);
            pierX.push_back(x);
            // Each pier reaches 0.5 m into the quay so that no gap opens between them.
            s_.Add(Span(Piece("Pier_" + std::to_string(p), "Harbour", "Pier", "Metal",
                              {0.42f, 0.40f, 0.38f, 1}),
                        {x - pierWidth * 0.5f, zQuay - pierLength},
                        {x + pierWidth * 0.5f, zQuay + 0.5f}, deep, g_.curb));
        }
        // The row stands 0.35 of the quay width from the shore, 8.4 m by default. The pier
        // positions must be complete by now, since the containers keep clear of them.
        BuildContainers(quayFrom, quayTo, g_.z0 - quayWidth * 0.35f, pierX, pierWidth, containers);

        WaterVolume water;
        water.name = "Harbour_Water";
        const float surface = g_.curb - below;
        // The volume fills the basin from the seabed to the surface and ends at the quay edge.
        // Piers stand inside it.
        water.position = {(g_.x0 + quayTo) * 0.5f, (floorTop + surface) * 0.5f,
                          (zBreak + zQuay) * 0.5f};
        water.size = {quayTo - g_.x0, surface - floorTop, zQuay - zBreak};
        s_.blueprint.water.push_back(water);
        if (beachWidth > 0) {
            // The shallows over the beach, between the quay line and the shore.
            WaterVolume shallows;
            shallows.name = "Harbour_Shallows";
            shallows.position = {g_.x0 + beachWidth * 0.5f, water.position.y,
                                 (zQuay + g_.z0) * 0.5f};
            // Covers just the width of the beach, since the quay fills the rest of this strip. It
            // has the same height and surface as the basin water, so the two join at the quay
            // line.
            shallows.size = {beachWidth, water.size.y, g_.z0 - zQuay};
            s_.blueprint.water.push_back(shallows);
        }
        s_.blueprint.areas.push_back({"Harbour",
                                      "Harbour",
                                      {water.position.x, surface, water.position.z},
                                      {water.size.x, water.size.z}});
        // The shift by one pier width puts the marker beside the middle pier when the number of
        // piers is odd: by default at x = 48, next to a pier that spans 36 to 44.
        s_.AddPoint(PointList::Marker,
                    {"HarbourQuay",
                     {(quayFrom + quayTo) * 0.5f + pierWidth, g_.curb, zQuay + 3.0f},
                     180.0f},
                    g_.curb + 1.0f);
    }

    // Walks along the quay in fixed steps and fills some of the places. The count is an upper
    // limit on ground-level containers: blocked and unlucky places are passed over, so a short
    // quay may hold fewer.
    void BuildContainers(float from, float to, float z, const std::vector<float>& pierX,
                         float pierWidth, int count) {
        SeededRng rng = s_.Stream(MixSeed(stream_ + 2, 0));
        const std::vector<Color> colours = {{0.70f, 0.20f, 0.15f, 1},
                                            {0.15f, 0.35f, 0.60f, 1},
                                            {0.20f, 0.50f, 0.30f, 1},
                                            {0.80f, 0.55f, 0.15f, 1}};
        const float length = 12.2f;
        const float pitch = length + 3.0f;
        int placed = 0;
        // Keeps 10 m free at both ends of the quay and 3 m between neighbours. Every place moves x
        // on, whether or not it is filled.
        for (float x = from + 10.0f; x + length < to - 10.0f && placed < count; x += pitch) {
            const float cx = x + length * 0.5f;
            // Half the length plus a full pier width leaves at least half a pier width open beside
            // each pier: 4 m for the default 8 m pier.
            const bool blocksPier = std::any_of(pierX.begin(), pierX.end(), [&](float px) {
                return std::abs(px - cx) < length * 0.5f + pierWidth;
            });
            if (blocksPier || !rng.Chance(0.7f)) continue;
            BlueprintBox box = Piece("Container_" + std::to_string(placed), "Harbour", "Container",
                                     "Metal", colours[static_cast<std::size_t>(rng.Index(4))]);
            box.size = {length, 2.6f, 2.44f};
            box.position = {cx, g_.curb + 1.3f, z};
            const int index = s_.Add(box);
            // A stacked container is a copy raised by its own height and parented to the one
            // below. It does not add to the count.
            if (rng.Chance(0.4f)) {
                BlueprintBox top = box;
                top.name += "_Top";
                top.colour = colours[static_cast<std::size_t>(rng.Index(4))];
                top.position.y += 2.6f;
                top.parent = index;
                s_.Add(top);
            }
            ++placed;
        }
    }

    // Lays two open lines along each road, one per direction, for all nx + 1 and nz + 1 roads.
    // Northbound lanes lie to the east and eastbound lanes to the south, so traffic keeps to the
    // right.
    void BuildTrafficPaths() {
        // A quarter of the road width is the middle of each half: 3.5 m from the centre line of a
        // 14 m road.
        const float lane = g_.road * 0.25f;
        auto line = [&](std::string name, Vector3 start, Vector3 step, int count) {
            PathPlan path{PathKind::Traffic, std::move(name), {}, false};
            for (int n = 0; n < count; ++n)
                path.points.push_back(start + step * static_cast<float>(n));
            s_.blueprint.paths.push_back(std::move(path));
        };
        const float half = (g_.block + g_.road) * 0.5f;
        for (int j = 0; j <= g_.nx; ++j) {
            const float x = g_.RoadX(j);
            // Half steps put a point at each crossing and one between each pair. Eight blocks give
            // 17 points, 62 m apart, which reach exactly from the first crossing to the last.
            const int n = 2 * g_.nz + 1;
            line("Road_X" + std::to_string(j) + "_North", {x + lane, 0, g_.RoadZ(0)}, {0, 0, half},
                 n);
            line("Road_X" + std::to_string(j) + "_South", {x - lane, 0, g_.RoadZ(g_.nz)},
                 {0, 0, -half}, n);
        }
        for (int k = 0; k <= g_.nz; ++k) {
            const float z = g_.RoadZ(k);
            const int n = 2 * g_.nx + 1;
            line("Road_Z" + std::to_string(k) + "_East", {g_.RoadX(0), 0, z - lane}, {half, 0, 0},
                 n);
            line("Road_Z" + std::to_string(k) + "_West", {g_.RoadX(g_.nx), 0, z + lane},
                 {-half, 0, 0}, n);
        }
    }

    // Spawn points on the pavements of the listed blocks, nearest to the centre first.
    void PlaceSpawns() {
        const LayoutReader sp = r_.Child("spawns");
        const std::vector<Cell> blocks = ReadCells(sp, "blocks", g_);
        // By default half of the eight candidates of each listed block are used.
        const int count = sp.Integer("count", static_cast<int>(blocks.size()) * 4, 0, 4096);
        struct Candidate {
            float dist;
            Vector3 at;
            float yaw;
        };
        std::vector<Candidate> candidates;
        const float p = g_.pavement * 0.5f;
        for (const Cell& c : blocks) {
            const Vector2 mn = g_.BlockMin(c.i, c.k);
            const Vector2 mx = g_.BlockMax(c.i, c.k);
            // Points at one and two thirds of each side stay away from the corners; on a 110 m
            // block they are about 37 m from the nearest one.
            for (float f : {1.0f / 3.0f, 2.0f / 3.0f}) {
                const float x = mn.x + g_.block * f;
                const float z = mn.y + g_.block * f;
                // Facing along the street, anticlockwise around the block.
                for (const Candidate& cand : {Candidate{0, {x, g_.curb, mn.y + p}, 90.0f},
                                              Candidate{0, {mx.x - p, g_.curb, z}, 0.0f},
                                              Candidate{0, {x, g_.curb, mx.y - p}, 270.0f},
                                              Candidate{0, {mn.x + p, g_.curb, z}, 180.0f}}) {
                    Candidate withDist = cand;
                    const float dx = cand.at.x - g_.centre.x;
                    const float dz = cand.at.z - g_.centre.y;
                    withDist.dist = std::sqrt(dx * dx + dz * dz);
                    candidates.push_back(withDist);
                }
            }
        }
        // The layout is symmetric, so equal distances are common. A stable sort keeps ties in the
        // order listed, which makes the choice and the numbering of spawns repeatable.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.dist < b.dist; });
        // A count that is too high is an error, but the available points are still added so that
        // SettlePoints can check them as well.
        if (static_cast<std::size_t>(count) > candidates.size()) {
            sp.Error("count: the listed blocks give only " + std::to_string(candidates.size()) +
                     " spawn points");
        }
        for (std::size_t n = 0; n < candidates.size() && n < static_cast<std::size_t>(count); ++n) {
            s_.AddPoint(PointList::Spawn, {"", candidates[n].at, candidates[n].yaw},
                        g_.curb + 1.0f);
        }
    }

    BuildState& s_;
    const LayoutReader& r_;
    std::uint64_t stream_;
    Grid g_;
    int lotsPerSide_ = 3;
    float setback_ = 2;
    // The measures below are defaults that ReadGrid overwrites. This one is derived, matching (110
    // - 2 * 4) / 3, and is never read from the layout itself.
    float lotSize_ = 34;
    Vector2 height_{8, 90};
    std::vector<Color> palette_;
    float roofChance_ = 0.35f;
    bool pedestrianPaths_ = true;
    std::map<Cell, BlockUse> uses_;
    int treesPerPark_ = 16;
    Vector3 hospitalSize_{60, 24, 40};
    int hospitalPoints_ = 4;
    // Maps a LotKey to the lot's index in the blueprint. BuildBuildingBlock checks only whether
    // the key is present.
    std::map<int, std::size_t> reserved_;
};

}  // namespace

// The builder lives just for this call; its results remain in the state, as geometry, lots, areas,
// water, paths, waiting points and errors.
void BuildCity(BuildState& s, const LayoutReader& r, std::uint64_t stream) {
    CityBuilder(s, r, stream).Build();
}

}  // namespace tess::worldgen
