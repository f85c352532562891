/*
 * Places a marker on the UI screen over a world target and labels it with the distance. SetUp
 * gives it its owner and hub, Start hides it, and each LateUpdate either destroys it or projects
 * the owner, turns the result into a place and arrows, and writes the distance. The placing and
 * the label text are plain functions of their arguments. Whoever wants the marker to stay must
 * call KeepActive again before kLifeSeconds runs out.
 */
#include "camera_input_hud/map_icon_ui.h"

#include <algorithm>
#include <cmath>

#include "camera_input_hud/map_cam.h"
#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_placement.h"
#include "platform/ui/ui_service.h"

namespace tess {

namespace {

constexpr float kEdge = 200.0f;
constexpr float kNearMetres = 20.0f;
// Keeps the rounded distance well inside what long long holds.
constexpr double kMaxShownMetres = 1e12;

// The owner's point on the UI screen: (x, y) in UI pixels, z the camera depth.
Vector3 UiScreenPoint3(const UiService& ui, const Camera& camera, const Vector3& world) {
    Vector3 p = camera.WorldToScreenPoint(world);
    if (p.z <= 0.0f) {
        // The camera projects nothing behind it; the point mirrored through the camera lands
        // where a plain perspective projection would put it: on the far side of the screen.
        const Vector3 eye = camera.GetTransform().Position();
        // With the eye at the origin, (1, 0, -5) becomes (-1, 0, 5). The real point's depth is
        // kept below, so PlaceScreenMarker still sees it as behind.
        const Vector3 mirrored = camera.WorldToScreenPoint(eye * 2.0f - world);
        p = {mirrored.x, mirrored.y, p.z};
    }
    const Vector2 cam = camera.pixelSize;
    const Vector2 screen = ui.ScreenSize();
    // The camera's picture and the UI may differ in size; a camera without a size leaves the point
    // unscaled.
    const float sx = cam.x > 0.0f ? screen.x / cam.x : 1.0f;
    const float sy = cam.y > 0.0f ? screen.y / cam.y : 1.0f;
    return {p.x * sx, p.y * sy, p.z};
}

}  // namespace

ScreenMarkerPlace PlaceScreenMarker(Vector3 screenPoint, Vector2 screen) {
    using A = ScreenMarkerPlace;
    ScreenMarkerPlace out;
    const float xMax = screen.x - kEdge;
    const float yMax = screen.y - kEdge;
    if (screenPoint.z > 0.0f && IsFinite(screenPoint.x) && IsFinite(screenPoint.y)) {
        // On a 1920 px wide screen x may run from 200 to 1720, so 1800 is drawn at 1720 with the
        // right arrow. The max keeps clamp's bounds in order on screens narrower than 400 px.
        out.at = {std::clamp(screenPoint.x, kEdge, std::max(kEdge, xMax)),
                  std::clamp(screenPoint.y, kEdge, std::max(kEdge, yMax))};
        out.arrows[A::Right] = screenPoint.x > xMax;
        out.arrows[A::Left] = screenPoint.x < kEdge;
        out.arrows[A::Up] = screenPoint.y > yMax;
        out.arrows[A::Down] = screenPoint.y < kEdge;
        return out;
    }
    // Behind the camera the projection is flipped: the far side of the screen is the near one.
    const float halfWidth = std::floor(screen.x / 2.0f);
    const float halfHeight = std::floor(screen.y / 2.0f);
    const bool rightHalf = screenPoint.x > halfWidth;
    const bool upperHalf = screenPoint.y > halfHeight;
    // At 1920 px, x = 1200 is in the right half and goes to 200 with the left arrow. A coordinate
    // that is not a number fails its comparison and so ends at the right or the top.
    out.at = {rightHalf ? kEdge : xMax, upperHalf ? kEdge : yMax};
    out.arrows[rightHalf ? A::Left : A::Right] = true;
    out.arrows[upperHalf ? A::Down : A::Up] = true;
    out.outBounded = true;
    return out;
}

std::string DistanceLabel(float metres) {
    // Infinity and not-a-number become 0, as the cast below can't take them.
    const double clamped =
        IsFinite(metres) ? std::clamp<double>(metres, 0.0, kMaxShownMetres) : 0.0;
    const auto whole = static_cast<long long>(std::nearbyint(clamped));
    const std::string digits = std::to_string(whole);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // 1234567 has seven digits: commas go in where six and three are left, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped + " M";
}

void MapIconUI::VisitFields(FieldVisitor& v) {
    v.Field("IconImg", IconImg);
    v.Field("DistanceText", DistanceText);
    v.Field("LeftArrow", LeftArrow);
    v.Field("RightArrow", RightArrow);
    v.Field("UpArrow", UpArrow);
    v.Field("DownArrow", DownArrow);
    v.Field("ArrowHolder", ArrowHolder);
    v.Field("Holder", Holder);
}

void MapIconUI::SetUp(GameObject& owner, const std::string& icon, GameManager* hub) {
    Owner = &owner;
    gameManager = hub;
    if (UiImage* image = IconImg.Get()) image->sprite = icon;
}

void MapIconUI::Start() {
    ShowArrows({});
    SetMapPartShown(Holder.Get(), false);
    // updateTimestamp starts at 0, which LateUpdate would take as run out.
    KeepActive();
}

void MapIconUI::KeepActive() {
    updateTimestamp = Context().Time().Time() + kLifeSeconds;
}

void MapIconUI::LateUpdate() {
    GameObject* owner = Owner.Get();
    if (!owner || updateTimestamp <= Context().Time().Time()) {
        Context().Destroy(Object());
        return;
    }
    Place();
    ShowDistance(*owner);
}

void MapIconUI::Place() {
    const Camera* camera = GameplayCamera(Context());
    const UiService* ui = UiOf(Context());
    RectTransform* rect = Object().GetComponent<RectTransform>();
    if (!camera || !ui || !rect) return;
    // Owner is not checked here; LateUpdate has done so before the call.
    const Vector3 seen = UiScreenPoint3(*ui, *camera, Owner->GetTransform().Position());
    const ScreenMarkerPlace place = PlaceScreenMarker(seen, ui->ScreenSize());
    ShowArrows(place.arrows);
    OutBounded = place.outBounded;
    PlaceAtScreenPoint(*ui, *rect, place.at);
}

void MapIconUI::ShowArrows(const std::array<bool, 4>& shown) {
    using A = ScreenMarkerPlace;
    SetMapPartShown(RightArrow.Get(), shown[A::Right]);
    SetMapPartShown(LeftArrow.Get(), shown[A::Left]);
    SetMapPartShown(UpArrow.Get(), shown[A::Up]);
    SetMapPartShown(DownArrow.Get(), shown[A::Down]);
}

void MapIconUI::ShowDistance(const GameObject& owner) {
    const GameManager* hub = gameManager.Get();
    const GameObject* local = hub ? hub->LocalPlayer.Get() : nullptr;
    if (!local) {
        // There is no player to measure from: the marker shows, and the label keeps its text.
        SetMapPartShown(Holder.Get(), true);
        return;
    }
    const float metres =
        Vector3::Distance(owner.GetTransform().Position(), local->GetTransform().Position());
    ShowText(DistanceText, DistanceLabel(metres));
    // A near target the player can see needs no marker.
    TheCam* rig = GameplayRig(Context());
    const Collider* collider = owner.GetComponent<Collider>();
    // Near and in view must both hold: a target 10 m behind the camera keeps its marker, and so
    // does one without a collider.
    const bool seenNear = metres < kNearMetres && rig && collider && rig->IsInViewPort(*collider);
    SetMapPartShown(Holder.Get(), !seenNear);
}

}  // namespace tess
