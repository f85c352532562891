/*
 * Resolves anchors, pivot, offset and size into a pixel rectangle within a parent, and offers two
 * presets that overwrite all five layout values. Only the offset and size are scaled, since
 * anchors and pivot are fractions.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/fields.h"

namespace tess {

void RectTransform::VisitFields(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("anchoredPosition", anchoredPosition);
    v.Field("sizeDelta", sizeDelta);
}

UiRect RectTransform::ComputeRect(const UiRect& parent, float scale) const {
    const Vector2 regionMin{parent.x + parent.width * anchorMin.x,
                            parent.y + parent.height * anchorMin.y};
    const Vector2 regionMax{parent.x + parent.width * anchorMax.x,
                            parent.y + parent.height * anchorMax.y};
    const Vector2 regionSize = regionMax - regionMin;
    const Vector2 size{regionSize.x + sizeDelta.x * scale, regionSize.y + sizeDelta.y * scale};
    const Vector2 pivotAt{regionMin.x + regionSize.x * pivot.x + anchoredPosition.x * scale,
                          regionMin.y + regionSize.y * pivot.y + anchoredPosition.y * scale};
    // Steps back from the pivot to the bottom-left corner. In a 200 by 100 parent at the origin, a
    // stretched rectangle with sizeDelta -20, -20 at scale 1 is 180 by 80 with its pivot at 100,
    // 50, so it starts at 10, 10.
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {};
    sizeDelta = {};
}

// Using the anchor as the pivot too makes matching corners meet: anchor 1, 1 with position -10,
// -10 leaves a 10 unit gap at the top and right.
void RectTransform::PinTo(Vector2 anchor, Vector2 size, Vector2 position) {
    anchorMin = anchor;
    anchorMax = anchor;
    pivot = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

}  // namespace tess
