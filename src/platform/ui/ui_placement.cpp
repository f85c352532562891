/*
 * Converts world points to UI screen pixels, and solves a RectTransform's anchored position so
 * that its pivot lands on a given point. PlaceAtWorldPoint chains the two and stops before moving
 * anything when the point is not in front of the camera.
 */
#include "platform/ui/ui_placement.h"

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_service.h"

namespace tess {

UiScreenPoint WorldToUiPoint(const UiService& ui, const Camera& camera, const Vector3& world) {
    const Vector3 p = camera.WorldToScreenPoint(world);
    UiScreenPoint out;
    out.inFront = p.z > 0.0f && p.IsFinite();
    // The camera may project onto another pixel size than the UI's screen (a render target).
    const Vector2 cam = camera.pixelSize;
    const Vector2 screen = ui.ScreenSize();
    // With a camera 1280 wide and a screen 640 wide, sx is 0.5 and x 400 becomes 200; a camera
    // size of zero leaves the coordinate unscaled.
    const float sx = cam.x > 0.0f ? screen.x / cam.x : 1.0f;
    const float sy = cam.y > 0.0f ? screen.y / cam.y : 1.0f;
    out.position = {p.x * sx, p.y * sy};
    return out;
}

bool PlaceAtScreenPoint(const UiService& ui, RectTransform& rect, Vector2 screenPoint) {
    if (!IsFinite(screenPoint.x) || !IsFinite(screenPoint.y)) return false;
    const Transform* parent = rect.Object().GetTransform().Parent();
    if (!parent) return false;
    const UiLayout layout = ui.Layout();
    const UiNode* node = layout.Find(parent->Object());
    // The division below needs a positive scale; written this way, the test rejects NaN too.
    if (!node || !(node->scale > 0.0f)) return false;
    const UiRect& p = node->rect;
    const Vector2 regionMin{p.x + p.width * rect.anchorMin.x, p.y + p.height * rect.anchorMin.y};
    const Vector2 regionSize{p.width * (rect.anchorMax.x - rect.anchorMin.x),
                             p.height * (rect.anchorMax.y - rect.anchorMin.y)};
    const Vector2 pivotSpot{regionMin.x + regionSize.x * rect.pivot.x,
                            regionMin.y + regionSize.y * rect.pivot.y};
    // Screen pixels to canvas units: a pivot spot at x 100, a target at 140 and scale 2 give an
    // anchored x of 20.
    rect.anchoredPosition = (screenPoint - pivotSpot) * (1.0f / node->scale);
    return true;
}

bool PlaceAtWorldPoint(const UiService& ui, RectTransform& rect, const Camera& camera,
                       const Vector3& world) {
    const UiScreenPoint point = WorldToUiPoint(ui, camera, world);
    if (!point.inFront) return false;
    return PlaceAtScreenPoint(ui, rect, point.position);
}

}  // namespace tess
