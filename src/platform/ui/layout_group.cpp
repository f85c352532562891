/*
 * Computes pixel rectangles for a stack of children along one axis, and the size the group needs
 * to hold them. Sizes, padding and spacing are stored in canvas units and multiplied by the scale
 * once, when a rectangle is built. Arranging does not apply the fitting step itself, so it works
 * with whatever group rectangle it is given. Both paths share one rule for a child's thickness,
 * which keeps the fitted size and the placed children in agreement.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>

#include "platform/ui/rect_transform.h"

namespace tess {

void LayoutGroup::VisitFields(FieldVisitor& v) {
    v.Field("spacing", spacing);
    v.Field("paddingLeft", paddingLeft);
    v.Field("paddingRight", paddingRight);
    v.Field("paddingTop", paddingTop);
    v.Field("paddingBottom", paddingBottom);
    v.Field("reverseArrangement", reverseArrangement);
    v.Field("fitContent", fitContent);
    v.Field("defaultSize", defaultSize);
}

// A negative sizeDelta counts as zero thickness, so the cursor in Arrange cannot move backwards
// over an earlier child because of it.
float LayoutGroup::ChildExtent(const RectTransform* child) const {
    if (!child) return defaultSize;
    return std::max(0.0f, vertical_ ? child->sizeDelta.y : child->sizeDelta.x);
}

// Stays in canvas units; Fit applies the scale. Three children of 30 with spacing 5 and padding 10
// at both ends need 20 + 90 + 10 = 120.
float LayoutGroup::ContentExtent(const std::vector<const RectTransform*>& children) const {
    float total = vertical_ ? paddingTop + paddingBottom : paddingLeft + paddingRight;
    for (const RectTransform* child : children) total += ChildExtent(child);
    // Spacing goes only between children. The size is unsigned, so without the test an empty list
    // would wrap around when 1 is subtracted.
    if (children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
    return total;
}

std::vector<UiRect> LayoutGroup::Arrange(const UiRect& own,
                                         const std::vector<const RectTransform*>& children,
                                         float scale) const {
    std::vector<UiRect> out;
    out.reserve(children.size());
    const float crossStart =
        vertical_ ? own.x + paddingLeft * scale : own.y + paddingBottom * scale;
    const float crossSize =
        std::max(0.0f, vertical_ ? own.width - (paddingLeft + paddingRight) * scale
                                 : own.height - (paddingTop + paddingBottom) * scale);
    // The cursor walks down from the top (vertical) or right from the left (horizontal);
    // reversed, it walks up from the bottom or left from the right.
    float cursor = vertical_ ? (reverseArrangement ? own.y + paddingBottom * scale
                                                   : own.YMax() - paddingTop * scale)
                             : (reverseArrangement ? own.XMax() - paddingRight * scale
                                                   : own.x + paddingLeft * scale);
    for (const RectTransform* child : children) {
        const float extent = ChildExtent(child) * scale;
        UiRect r;
        // A rectangle's y is its bottom edge, so walking down subtracts the extent before placing.
        // In a group spanning y 0 to 100 with spacing 5 and no padding, children of 30 and 20 at
        // scale 1 get y 70 and y 45.
        if (vertical_) {
            const float y = reverseArrangement ? cursor : cursor - extent;
            r = {crossStart, y, crossSize, extent};
            cursor = reverseArrangement ? cursor + extent + spacing * scale
                                        : cursor - extent - spacing * scale;
        } else {
            const float x = reverseArrangement ? cursor - extent : cursor;
            r = {x, crossStart, extent, crossSize};
            cursor = reverseArrangement ? cursor - extent - spacing * scale
                                        : cursor + extent + spacing * scale;
        }
        out.push_back(r);
    }
    return out;
}

UiRect LayoutGroup::Fit(const UiRect& own, const std::vector<const RectTransform*>& children,
                        float scale) const {
    if (!fitContent) return own;
    const float extent = ContentExtent(children) * scale;
    UiRect fitted = own;
    if (vertical_) {
        // Growth goes downwards because the top edge is held: y 100 and height 50 with an extent
        // of 80 become y 70 and height 80. The row case leaves x alone, which holds the left edge.
        fitted.y = own.YMax() - extent;
        fitted.height = extent;
    } else {
        fitted.width = extent;
    }
    return fitted;
}

}  // namespace tess
