#pragma once

#include "platform/core/math.h"

namespace tess {

class Camera;
class RectTransform;
class UiService;

// A world point seen through a camera, in the UI's screen pixels (bottom-left origin).
struct UiScreenPoint {
    Vector2 position;
    bool inFront = false;  // false: behind the camera, where the position means nothing useful
};

UiScreenPoint WorldToUiPoint(const UiService& ui, const Camera& camera, const Vector3& world);

// Moves `rect` so that its pivot lands on `screenPoint`, whatever its anchors, by solving its
// anchored position from its parent's laid-out rectangle. False (nothing moved) when the
// parent is not on a live canvas or the point is not finite.
bool PlaceAtScreenPoint(const UiService& ui, RectTransform& rect, Vector2 screenPoint);

// Name tags and markers over the world: places `rect` at `world` when it is in front of the
// camera and returns true; behind the camera it stays where it was and returns false.
bool PlaceAtWorldPoint(const UiService& ui, RectTransform& rect, const Camera& camera,
                       const Vector3& world);

}  // namespace tess
