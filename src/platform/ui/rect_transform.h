#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace tess {

// Where a UI object sits inside its parent's rectangle. Values are canvas units (the canvas's
// reference resolution; see Canvas::ScaleFactor):
// - `anchorMin`/`anchorMax` pick a region of the parent as fractions (0,0 bottom-left,
//   1,1 top-right); equal anchors pin to a point, different ones stretch with the parent;
// - `sizeDelta` is added to the anchor region's size (for pinned anchors it is the size);
// - `pivot` is the point of this rectangle (fractions of its size) that `anchoredPosition`
//   places, measured from the pivot's spot in the anchor region.
// An object without a RectTransform fills its parent.
class RectTransform final : public Component {
public:
    void VisitFields(FieldVisitor& v) override;

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    // The rectangle in screen pixels inside `parent` (also pixels) at `scale` pixels per unit.
    UiRect ComputeRect(const UiRect& parent, float scale) const;

    // Common placements.
    void Stretch();  // fill the parent, no margins
    void PinTo(Vector2 anchor, Vector2 size, Vector2 position = {});
};

}  // namespace tess
