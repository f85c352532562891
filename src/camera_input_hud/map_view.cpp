/*
 * Draws the minimap as flat shapes on a UI panel, afresh in each LateUpdate. Box footprints and
 * lots are gathered when the "Geometry" object is found and then only turned and scaled, while
 * icons, vehicles and players are read live. MapPoint does the turning for them, with the MapCam
 * rig as the centre and its yaw as up, and one scale takes metres to pixels. Shapes are added with
 * the ground first and the local player's arrow last.
 */
#include "camera_input_hud/map_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "camera_input_hud/map_cam.h"
#include "camera_input_hud/map_icon.h"
#include "match/game_manager.h"
#include "match/world_gen/world_markers.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_shapes.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

constexpr float kDotPixels = 4.0f;
constexpr float kIconPixels = 6.0f;
constexpr float kLinePixels = 2.0f;

std::vector<Vector2> Disc(Vector2 at, float radius) {
    std::vector<Vector2> points;
    constexpr int kSides = 10;
    for (int i = 0; i < kSides; ++i) {
        const float a = static_cast<float>(i) * 2.0f * kPi / kSides;
        points.push_back(at + Vector2{std::cos(a), std::sin(a)} * radius);
    }
    return points;
}

std::vector<Vector2> Square(Vector2 at, float half) {
    return {at + Vector2{-half, -half}, at + Vector2{half, -half}, at + Vector2{half, half},
            at + Vector2{-half, half}};
}

// The lots worth a mark, by kind; parking lots get none.
bool LotColor(const std::string& kind, Color& color) {
    // The kind is matched exactly, upper and lower case included; one that is not in the table
    // leaves color untouched.
    static constexpr struct {
        std::string_view kind;
        Color color;
    } kLots[] = {
        {"House", {0.3f, 0.9f, 0.45f, 1.0f}},      {"PizzaShop", {1.0f, 0.55f, 0.1f, 1.0f}},
        {"FuelStation", {1.0f, 0.9f, 0.2f, 1.0f}}, {"RepairStation", {0.6f, 0.65f, 1.0f, 1.0f}},
        {"Shop", {0.9f, 0.45f, 0.9f, 1.0f}},
    };
    for (const auto& lot : kLots) {
        if (lot.kind != kind) continue;
        color = lot.color;
        return true;
    }
    return false;
}

// A square with a roof.
std::vector<Vector2> HouseShape(Vector2 at, float half) {
    // With half = 6 the walls end 1.8 px above the centre and the roof's tip stands 7.8 px above
    // it.
    return {at + Vector2{-half, -half}, at + Vector2{half, -half}, at + Vector2{half, half * 0.3f},
            at + Vector2{0.0f, half * 1.3f}, at + Vector2{-half, half * 0.3f}};
}

// The vehicle the local player sits in: the centre arrow stands for it.
const GameObject* RiddenVehicle(const GameObject* local) {
    const Player* player = local ? local->GetComponent<Player>() : nullptr;
    // Both the flag and the reference are needed; otherwise the result is null and PaintOthers
    // leaves out no vehicle on its account.
    const VehicleManager* vehicle =
        player && player->InVehicle ? player->TheVehicle.Get() : nullptr;
    return vehicle ? &vehicle->Object() : nullptr;
}

}  // namespace

Vector2 MapPoint(Vector3 world, Vector3 centre, float yawDegrees) {
    const float dx = world.x - centre.x;
    const float dz = world.z - centre.z;
    const float a = yawDegrees * kDeg2Rad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Turns the offset so that the yaw's direction points up: at yaw 90 a point 10 m along +x
    // gives (0, 10), and one 10 m along +z gives (-10, 0).
    return {dx * c - dz * s, dx * s + dz * c};
}

void MapView::VisitFields(FieldVisitor& v) {
    v.Field("Rig", Rig);
    v.Field("ViewMetres", ViewMetres);
    v.Field("PlayerColor", PlayerColor);
    v.Field("OtherPlayerColor", OtherPlayerColor);
    v.Field("VehicleColor", VehicleColor);
}

void MapView::CollectFootprints(const GameObject& geometry) {
    footprints_.clear();
    // Walks two levels, groups and their pieces; boxes sitting deeper or directly under the root
    // are not found.
    for (const Transform* group : geometry.GetTransform().Children()) {
        for (const Transform* piece : group->Children()) {
            const MeshRenderer* shape = piece->Object().GetComponent<MeshRenderer>();
            if (!shape || shape->primitive != PrimitiveKind::Box) continue;
            Footprint f;
            const Vector3 half = shape->size * 0.5f;
            // The corners of the top face, in order round it, so that they make a proper outline.
            const std::array<Vector3, 4> local = {
                Vector3{-half.x, half.y, -half.z}, Vector3{half.x, half.y, -half.z},
                Vector3{half.x, half.y, half.z}, Vector3{-half.x, half.y, half.z}};
            for (std::size_t i = 0; i < 4; ++i)
                f.corners[i] = piece->TransformPoint(shape->center + local[i]);
            f.middle = piece->TransformPoint(shape->center);
            // Half the diagonal: a box of 6 by 8 m reaches 5 m from its middle. PaintWorld adds
            // this, so a big box whose middle is out of range can still be drawn.
            f.reach = Vector3{half.x, 0.0f, half.z}.Magnitude();
            f.color = shape->baseColor;
            f.color.a = 1.0f;
            f.middle.y = f.corners[0].y;  // the top, for the drawing order
            footprints_.push_back(f);
        }
    }
    // Lower tops come first, so a roof is added after what lies under it; equal heights keep their
    // scene order.
    std::stable_sort(
        footprints_.begin(), footprints_.end(),
        [](const Footprint& a, const Footprint& b) { return a.middle.y < b.middle.y; });
}

void MapView::LateUpdate() {
    UiShapes* out = Object().GetComponent<UiShapes>();
    const MapCam* rig = Rig.Get();
    const RectTransform* rect = Object().GetComponent<RectTransform>();
    if (!out || !rig || !rect) return;
    // Cleared before the size checks, so a panel or view without a size shows nothing instead of
    // the last frame.
    out->Clear();
    // Searched for each frame until it turns up; pieces or lots that change afterwards are not
    // picked up while it lasts.
    if (!geometry_) {
        if (GameObject* geometry = Context().Find("Geometry")) {
            geometry_ = geometry;
            CollectFootprints(*geometry);
            CollectLots();
        }
    }
    const float halfPanel = 0.5f * std::min(rect->sizeDelta.x, rect->sizeDelta.y);
    // Written as negations so that not-a-number is turned away too.
    if (!(ViewMetres > 0.0f) || !(halfPanel > 0.0f)) return;
    // A 200 px panel with ViewMetres 50 gives 2 px per metre.
    const float scale = halfPanel / ViewMetres;
    const Vector3 centre = rig->GetTransform().Position();
    const float yaw = rig->GetTransform().EulerAngles().y;
    PaintWorld(*out, centre, yaw, scale);
    PaintLots(*out, centre, yaw, scale);
    PaintIcons(*out, centre, yaw, scale);
    if (const GameManager* hub = rig->TheMan.Get()) PaintOthers(*out, *hub, centre, yaw, scale);
    PaintLocalArrow(*out, *rig, yaw, scale);
}

void MapView::PaintWorld(UiShapes& out, const Vector3& centre, float yaw, float scale) const {
    // Anything that could reach the panel's corners.
    const float reach = ViewMetres * 1.5f;
    for (const Footprint& f : footprints_) {
        const float dx = f.middle.x - centre.x;
        const float dz = f.middle.z - centre.z;
        // The corners of a square panel lie about 1.41 times ViewMetres out, just inside the 1.5.
        if (std::sqrt(dx * dx + dz * dz) > reach + f.reach) continue;
        std::vector<Vector2> points;
        for (const Vector3& corner : f.corners)
            points.push_back(MapPoint(corner, centre, yaw) * scale);
        out.AddPolygon(std::move(points), f.color);
    }
}

void MapView::CollectLots() {
    lots_.clear();
    for (const ReservedLot* lot : Context().FindObjectsOfType<ReservedLot>(true)) {
        LotMark mark;
        if (!LotColor(lot->kind, mark.color)) continue;
        mark.at = lot->GetTransform().Position();
        mark.house = lot->kind == "House";
        lots_.push_back(mark);
    }
}

void MapView::PaintLots(UiShapes& out, const Vector3& centre, float yaw, float scale) const {
    for (const LotMark& lot : lots_) {
        const Vector2 at = MapPoint(lot.at, centre, yaw) * scale;
        // The marks have a fixed pixel size and do not grow or shrink with the view.
        out.AddPolygon(lot.house ? HouseShape(at, kIconPixels) : Square(at, kIconPixels * 0.8f),
                       lot.color);
    }
}

void MapView::PaintIcons(UiShapes& out, const Vector3& centre, float yaw, float scale) const {
    for (const Ref<GameObject>& object : Rig->SpawnedIcons) {
        const GameObject* o = object.Get();
        const MapIcon* icon = o ? o->GetComponent<MapIcon>() : nullptr;
        if (!icon || !o->ActiveInHierarchy()) continue;
        const MapLine& line = icon->TargetLine;
        if (line.shown)
            out.AddLine(MapPoint(line.from, centre, yaw) * scale,
                        MapPoint(line.to, centre, yaw) * scale, line.startColor, kLinePixels);
        // ShownAt gives the rim spot for a far owner, while the line's ends stay at the true
        // places.
        out.AddPolygon(Disc(MapPoint(icon->ShownAt(), centre, yaw) * scale, kIconPixels),
                       icon->IconColor);
    }
}

void MapView::PaintOthers(UiShapes& out, const GameManager& hub, const Vector3& centre, float yaw,
                          float scale) const {
    const GameObject* local = hub.LocalPlayer.Get();
    const GameObject* ridden = RiddenVehicle(local);
    for (const Ref<GameObject>& object : hub.TheVehicles) {
        const GameObject* vehicle = object.Get();
        // The ridden vehicle is where the player is, so its square would share the arrow's place.
        if (!vehicle || vehicle == ridden || !vehicle->ActiveInHierarchy()) continue;
        const Vector2 at = MapPoint(vehicle->GetTransform().Position(), centre, yaw) * scale;
        out.AddPolygon(Square(at, kDotPixels), VehicleColor);
    }
    for (const Ref<GameObject>& object : hub.ThePlayers) {
        const GameObject* o = object.Get();
        const Player* player = o ? o->GetComponent<Player>() : nullptr;
        // The local player gets the arrow from PaintLocalArrow, and other values of ActiveType get
        // no dot.
        if (!player || o == local || player->ActiveType != Player::Type::Player) continue;
        if (!o->ActiveInHierarchy()) continue;
        out.AddPolygon(
            Disc(MapPoint(o->GetTransform().Position(), centre, yaw) * scale, kDotPixels),
            OtherPlayerColor);
    }
}

void MapView::PaintLocalArrow(UiShapes& out, const MapCam& rig, float yaw, float scale) const {
    const Transform* target = rig.Target.Get();
    if (!target) return;
    // The player's heading as seen on a map turned to the camera.
    const Vector3 ahead = target->Position() + target->Forward();
    // Centred on the player, so only the heading remains: facing the same way as the camera gives
    // (0, 1).
    Vector2 dir = MapPoint(ahead, target->Position(), yaw);
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // Looking straight up or down leaves no heading on the ground to divide by, so the arrow then
    // points up the panel.
    dir = length > 1e-4f ? dir * (1.0f / length) : Vector2{0.0f, 1.0f};
    const Vector2 side{dir.y, -dir.x};
    const Vector2 at = MapPoint(target->Position(), rig.GetTransform().Position(), yaw) * scale;
    constexpr float kSize = 9.0f;
    // A triangle with its tip 9 px ahead and its rear corners 5.4 px back and 5.4 px to each side.
    out.AddPolygon({at + dir * kSize, at + side * (kSize * 0.6f) - dir * (kSize * 0.6f),
                    at - side * (kSize * 0.6f) - dir * (kSize * 0.6f)},
                   PlayerColor);
}

}  // namespace tess
