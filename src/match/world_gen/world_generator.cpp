/*
 * Turns a world description from a scene file into live scene objects. The registered generator
 * resolves the layout JSON, builds a WorldBlueprint from it, looks for authored paths and hands
 * both to GenerateWorld. There one SceneWriter is passed through the Build functions, which create
 * separate root trees for the world, geometry, water, records and paths. The writer opens
 * construction on each object and remembers the roots; FinishAll closes them at the end, so it has
 * to run after the last Build function. The object counts are shared by reference between the
 * writer and the builders.
 */
#include "match/world_gen/world_generator.h"

#include <cmath>
#include <map>
#include <optional>

#include "city/path_file.h"
#include "city/path_man_behaviour.h"
#include "match/water_surface.h"
#include "match/world.h"
#include "match/world_gen/blueprint_builder.h"
#include "match/world_gen/world_layout_file.h"
#include "match/world_gen/world_markers.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/layers.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "vehicles/veh_spawner.h"
#include "weapons/item_spawner.h"

namespace tess {
namespace {

// Waypoints carry a trigger box so the player-following checker can detect them.
constexpr Vector3 kWaypointTriggerSize{1, 2, 1};
// Half the trigger's height, so the box spans 0 to 2 above the waypoint instead of sinking halfway
// into the ground.
constexpr Vector3 kWaypointTriggerCenter{0, 1, 0};
// The room object every pickup point places.
constexpr const char* kPickupTemplate = "Collectible";

// Creates the objects of one world and holds their construction open until FinishAll. It keeps
// references to the context and the counts, so both must outlive it.
class SceneWriter {
public:
    SceneWriter(EngineContext& context, WorldObjectCounts& counts)
        : context_(context), counts_(counts) {}

    // Construction begins before the caller can add a component, so components are set up while
    // the object is still under construction. Only parentless objects are recorded, since
    // FinishAll works root by root.
    GameObject& Create(const std::string& name, Transform* parent) {
        GameObject& object = context_.CreateObject(name, parent);
        context_.BeginConstruction(object);
        if (!parent) roots_.emplace_back(&object);
        ++counts_.total;
        return object;
    }

    // The folder object `path` ("Geometry/Buildings") under `root`, made on first use.
    Transform& Folder(Transform& root, const std::string& name) {
        // The key uses the root's name, not its identity: "Geometry" and "Roads" give
        // "Geometry/Roads". Two roots of the same name would therefore share folders.
        const std::string key = root.Object().Name() + "/" + name;
        if (auto it = folders_.find(key); it != folders_.end()) return *it->second;
        Transform& folder = Create(name, &root).GetTransform();
        folders_[key] = &folder;
        return folder;
    }

    void FinishAll() {
        for (const Ref<GameObject>& root : roots_) {
            // The test guards the dereference: a Ref that no longer holds an object is passed
            // over, and the remaining roots are still finished.
            if (root) context_.FinishConstruction(*root);
        }
    }

private:
    EngineContext& context_;
    WorldObjectCounts& counts_;
    std::vector<Ref<GameObject>> roots_;
    std::map<std::string, Transform*> folders_;
};

// Without an emission colour the renderer's own emission defaults stay untouched.
void AddRenderer(GameObject& object, const BlueprintBox& box) {
    MeshRenderer& r = object.AddComponent<MeshRenderer>();
    r.primitive = box.shape;
    r.size = box.size;
    r.baseColor = box.colour;
    r.material = box.material;
    if (box.emission) {
        r.hasEmission = true;
        r.emissionColor = *box.emission;
    }
}

// Makes one object per box, in list order, below a single "Geometry" root. The order matters
// because a child looks up its parent among the objects already made.
void BuildGeometry(SceneWriter& w, const WorldBlueprint& bp, WorldObjectCounts& counts) {
    Transform& root = w.Create("Geometry", nullptr).GetTransform();
    // Runs parallel to bp.boxes: made[i] is the transform of box i, and null until that box has
    // been reached.
    std::vector<Transform*> made(bp.boxes.size(), nullptr);
    for (std::size_t i = 0; i < bp.boxes.size(); ++i) {
        const BlueprintBox& box = bp.boxes[i];
        // Only an earlier box can be a parent. Box 5 with parent 2 goes under made[2], but box 2
        // with parent 5 falls back to its group folder, because made[5] is still null. The same
        // fallback covers -1 and a box naming itself.
        Transform* parent = (box.parent >= 0 && static_cast<std::size_t>(box.parent) < i)
                                ? made[static_cast<std::size_t>(box.parent)]
                                : &w.Folder(root, box.group.empty() ? "Props" : box.group);
        GameObject& object = w.Create(box.name, parent);
        object.SetTag(box.tag.empty() ? "Untagged" : box.tag);
        object.SetLayer(box.layer);
        // Blueprint positions are world positions even for child pieces, so the world pose is set
        // here and not a local offset from the parent.
        object.GetTransform().SetPositionAndRotation(box.position, box.Rotation());
        // The size goes to the collider and the renderer, not into the transform's scale, so
        // pieces parented to this one are not stretched by it.
        if (box.solid) object.AddComponent<BoxCollider>().SetSize(box.size);
        if (box.visible) AddRenderer(object, box);
        made[i] = &object.GetTransform();
        // Counts every box, including one that is neither solid nor visible. Create has already
        // added the object to the total.
        ++counts.pieces;
    }
}

// Each volume becomes a trigger object with two surface planes as children. A world without water
// gets no "Water" root at all.
void BuildWater(SceneWriter& w, const WorldBlueprint& bp, WorldObjectCounts& counts) {
    if (bp.water.empty()) return;
    Transform& root = w.Create("Water", nullptr).GetTransform();
    for (const WaterVolume& volume : bp.water) {
        GameObject& object = w.Create(volume.name, &root);
        object.SetTag("Water");
        object.SetLayer(layer::Water);
        object.GetTransform().SetPosition(volume.position);
        BoxCollider& trigger = object.AddComponent<BoxCollider>();
        trigger.SetSize(volume.size);
        trigger.SetIsTrigger(true);
        const auto surface = [&](const char* name, const char* material,
                                 Color colour) -> GameObject& {
            GameObject& s = w.Create(name, &object.GetTransform());
            s.SetTag("Water");
            s.SetLayer(layer::Water);
            // The volume's position is its centre, so half the height up is the top face: a volume
            // centred at y = 10 and 4 high has its surface at 12.
            s.GetTransform().SetLocalPosition({0, volume.size.y * 0.5f, 0});
            MeshRenderer& r = s.AddComponent<MeshRenderer>();
            r.primitive = PrimitiveKind::Plane;
            r.size = {volume.size.x, 1, volume.size.z};
            r.material = material;
            r.baseColor = colour;
            r.castShadows = false;
            return s;
        };
        GameObject& cheap =
            surface("PerformantWater", "WaterPerformant", {0.15f, 0.35f, 0.5f, 0.85f});
        cheap.AddComponent<TextureScroller>();
        GameObject& fine = surface("BeautifulWater", "WaterBeautiful", {0.1f, 0.3f, 0.45f, 0.8f});
        // Both planes lie in the same place, so just the cheap one starts active. WaterSurface
        // receives pointers to the two of them.
        fine.SetActive(false);
        WaterSurface& ws = object.AddComponent<WaterSurface>();
        ws.PerformantWater = &cheap;
        ws.BeautifulWater = &fine;
        ++counts.water;
    }
}

// Puts the World component on the root and hangs the spawn and hospital points below it. SpawnPos
// and HospitalPos keep the blueprint's order, so an index means the same point in both.
void BuildWorldObject(SceneWriter& w, GameObject& worldObject, const WorldBlueprint& bp) {
    World& world = worldObject.AddComponent<World>();
    world.TheWorld = bp.world;
    const auto point = [&](const BlueprintPoint& p) -> Transform& {
        GameObject& object = w.Create(p.name, &worldObject.GetTransform());
        object.GetTransform().SetPositionAndRotation(p.position, Quaternion::Euler(0, p.yaw, 0));
        return object.GetTransform();
    };
    for (const BlueprintPoint& p : bp.spawns) world.SpawnPos.emplace_back(&point(p));
    for (const BlueprintPoint& p : bp.hospitals) world.HospitalPos.emplace_back(&point(p));
}

// Creates the areas, reserved lots, pickups and markers, each kind under its own root. An empty
// list leaves its root out.
void BuildRecords(SceneWriter& w, const WorldBlueprint& bp) {
    if (!bp.areas.empty()) {
        Transform& root = w.Create("Areas", nullptr).GetTransform();
        for (const BlueprintArea& a : bp.areas) {
            GameObject& object = w.Create(a.name, &root);
            object.GetTransform().SetPosition(a.center);
            WorldArea& area = object.AddComponent<WorldArea>();
            area.kind = a.kind;
            area.size = a.size;
        }
    }
    if (!bp.lots.empty()) {
        Transform& root = w.Create("ReservedLots", nullptr).GetTransform();
        for (const ReservedLotPlan& l : bp.lots) {
            GameObject& object = w.Create(l.id, &root);
            object.GetTransform().SetPositionAndRotation(l.center, Quaternion::Euler(0, l.yaw, 0));
            ReservedLot& lot = object.AddComponent<ReservedLot>();
            lot.kind = l.kind;
            // The id is stored on the component as well as being the object's name, so it can be
            // read without relying on the name.
            lot.id = l.id;
            lot.size = l.size;
        }
    }
    if (!bp.pickups.empty()) {
        Transform& root = w.Create("Pickups", nullptr).GetTransform();
        for (const PickupPoint& p : bp.pickups) {
            GameObject& object = w.Create(p.point.name, &root);
            object.GetTransform().SetPositionAndRotation(p.point.position,
                                                         Quaternion::Euler(0, p.point.yaw, 0));
            ItemSpawner& spawner = object.AddComponent<ItemSpawner>();
            // All pickup points share one template; what sets them apart is the offered item's
            // name in TheItem.
            spawner.TheCollectible = kPickupTemplate;
            spawner.TheItem = p.offers;
        }
    }
    if (!bp.markers.empty()) {
        Transform& root = w.Create("Markers", nullptr).GetTransform();
        for (const BlueprintPoint& m : bp.markers) {
            GameObject& object = w.Create(m.name, &root);
            object.GetTransform().SetPositionAndRotation(m.position,
                                                         Quaternion::Euler(0, m.yaw, 0));
            // Runs for every marker without looking at its name here, and after the pose is set,
            // so the marker already stands in its final place.
            PlaceParkedVehicle(object);
        }
    }
}

// Builds a three-level tree: a folder per kind, a line per path and a waypoint per point. With no
// paths of either kind it creates nothing, not even the PathManBehaviour.
void BuildPaths(SceneWriter& w, const PathNetwork& network, WorldObjectCounts& counts) {
    if (network.NpcPaths.empty() && network.VehPaths.empty()) return;
    GameObject& rootObject = w.Create("Paths", nullptr);
    rootObject.AddComponent<PathManBehaviour>();
    Transform& root = rootObject.GetTransform();
    for (PathType type : {PathType::Npc, PathType::vehicles}) {
        const bool traffic = type == PathType::vehicles;
        for (const PathBuilder& path : network.Of(type)) {
            // Asking for the folder inside the path loop means a kind without paths gets no empty
            // folder; later paths of that kind reuse the first one's.
            Transform& folder = w.Folder(root, traffic ? "Traffic" : "Pedestrian");
            GameObject& line = w.Create(path.name, &folder);
            WaypointLine& data = line.AddComponent<WaypointLine>();
            data.kind = traffic ? WaypointLineKind::Traffic : WaypointLineKind::Pedestrian;
            data.looping = path.Looping;
            for (const WayPoint& point : path.WaypointObjs) {
                // The name takes its number from point.Which, not from the loop. The creation
                // order still matters, because a WaypointLine's order is that of its children.
                GameObject& waypoint =
                    w.Create("Waypoint_" + std::to_string(point.Which), &line.GetTransform());
                waypoint.SetLayer(layer::Waypoints);
                waypoint.GetTransform().SetPositionAndRotation(
                    point.position, Quaternion::Euler(0, point.yaw, 0));
                BoxCollider& box = waypoint.AddComponent<BoxCollider>();
                box.SetSize(kWaypointTriggerSize);
                box.SetCenter(kWaypointTriggerCenter);
                box.SetIsTrigger(true);
                ++counts.waypoints;
            }
        }
    }
}

// The layout a scene file names: a file, an inline layout, or a file with a seed override.
bool ResolveLayout(const ContentLibrary& library, const nlohmann::json& value,
                   nlohmann::json& layout, std::optional<std::uint64_t>& seed, std::string& error) {
    if (value.is_string())
        return ReadWorldLayout(library.Root(), value.get<std::string>(), layout, error);
    if (!value.is_object()) {
        error = "layout: expected a file name or an object";
        return false;
    }
    const auto file = value.find("file");
    // Without "file" the object is itself the layout. Any "seed" in it stays part of the layout,
    // and the separate override remains empty.
    if (file == value.end()) {
        layout = value;
        return true;
    }
    // Beside "file" only "seed" is accepted, so a misspelt "sed" is reported instead of quietly
    // leaving the file's own seed in force.
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.key() != "file" && it.key() != "seed") {
            error = "layout: unknown field \"" + it.key() + "\" beside \"file\"";
            return false;
        }
    }
    if (!file->is_string()) {
        error = "layout.file: expected a string";
        return false;
    }
    if (const auto s = value.find("seed"); s != value.end()) {
        // The JSON parser stores 42 as unsigned, while -1 and 42.0 get other number types and are
        // refused.
        if (!s->is_number_unsigned()) {
            error = "layout.seed: expected a whole number of at least 0";
            return false;
        }
        seed = s->get<std::uint64_t>();
    }
    return ReadWorldLayout(library.Root(), file->get<std::string>(), layout, error);
}

}  // namespace

GameObject& GenerateWorld(EngineContext& context, const WorldBlueprint& blueprint,
                          WorldObjectCounts* counts, const PathNetwork* paths) {
    WorldObjectCounts local;
    WorldObjectCounts& c = counts ? *counts : local;
    // Clears what a caller's struct held from an earlier world. This has to come before the
    // writer's first Create, which already counts.
    c = {};
    SceneWriter writer(context, c);
    GameObject& worldObject =
        writer.Create(blueprint.name.empty() ? "World" : blueprint.name, nullptr);
    BuildWorldObject(writer, worldObject, blueprint);
    BuildGeometry(writer, blueprint, c);
    BuildWater(writer, blueprint, c);
    BuildRecords(writer, blueprint);
    BuildPaths(writer, paths ? *paths : PathsFromBlueprint(blueprint), c);
    // Comes after every builder, so component fields and links between objects, such as SpawnPos
    // or the water planes, are filled in before construction is finished.
    writer.FinishAll();
    return worldObject;
}

// The stored callback captures the library by reference and uses it each time a scene is
// generated. Its steps build on one another, and the first failure returns false with the reason
// in `error`.
void RegisterWorldGenerator(ContentLibrary& library) {
    library.RegisterSceneGenerator(
        "World", [&library](EngineContext& context, Scene&, const nlohmann::json& value,
                            std::string& error) {
            nlohmann::json layout;
            std::optional<std::uint64_t> seed;
            if (!ResolveLayout(library, value, layout, seed, error)) return false;
            WorldBlueprint blueprint;
            if (!BuildBlueprint(layout, seed, blueprint, error)) return false;
            std::optional<PathNetwork> authored;
            // Needs the finished blueprint, whose name selects the path file. If `authored` stays
            // empty, GenerateWorld gets null and derives the paths from the blueprint.
            if (!ReadWorldPaths(library.Root(), blueprint.name, authored, error)) return false;
            WorldObjectCounts counts;
            // Everything that can report an error is done by now, so a refused layout or path file
            // leaves no half-built world in the scene.
            GenerateWorld(context, blueprint, &counts, authored ? &*authored : nullptr);
            context.GetLog().Info("World " + blueprint.name + ": " + std::to_string(counts.total) +
                                  " objects");
            return true;
        });
}

}  // namespace tess
