#pragma once

#include <vector>

#include "platform/core/fields.h"
#include "platform/ui/ui_behaviour.h"

namespace tess {

class RectTransform;

// Stacks the active children of its object in a column (or a row), in sibling order, from
// the top (or the left), or from the bottom (right) with `reverseArrangement`. Each child
// keeps its own height (width) from its RectTransform; across the stack it spans the group
// minus the padding. With `fitContent` the group's own height (width) becomes what its
// children need, measured from its top (left) edge, so a scroll view's content grows with its
// list. Units are canvas units.
class LayoutGroup : public UiBehaviour {
public:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}
    void VisitFields(FieldVisitor& v) override;

    float spacing = 0.0f;
    float paddingLeft = 0.0f;
    float paddingRight = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    bool reverseArrangement = false;
    bool fitContent = false;
    float defaultSize = 30.0f;

    bool Vertical() const { return vertical_; }
    // The rectangles of `children` inside `own`, at `scale` pixels per unit; a null entry
    // (a child without a RectTransform) is `defaultSize` thick.
    std::vector<UiRect> Arrange(const UiRect& own,
                                const std::vector<const RectTransform*>& children,
                                float scale) const;
    // `own` grown or shrunk to fit the children when `fitContent` is set.
    UiRect Fit(const UiRect& own, const std::vector<const RectTransform*>& children,
               float scale) const;

private:
    float ChildExtent(const RectTransform* child) const;
    float ContentExtent(const std::vector<const RectTransform*>& children) const;

    bool vertical_;
};

class VerticalLayoutGroup final : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

class HorizontalLayoutGroup final : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

}  // namespace tess
