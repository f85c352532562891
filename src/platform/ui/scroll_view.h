#pragma once

#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/ui/ui_behaviour.h"

namespace tess {

class RectTransform;

// A viewport (its own rectangle) onto a larger `content` child, which it moves by the
// normalized position: x 0 shows the content's left edge, 1 its right; y 1 shows the top,
// 0 the bottom. Content smaller than the viewport sits at the top left. Children are cut to
// the viewport. Drags and the mouse wheel scroll it.
class ScrollView final : public UiBehaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    bool BlocksPointer() const override { return true; }
    bool HandlesPointer() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    void OnDrag(const UiPointerEvent& event) override;
    void OnScroll(Vector2 steps, const UiNode& node) override;
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;

    Vector2 NormalizedPosition() const { return normalizedPosition_; }
    // Each axis clamped to 0..1; NaN leaves that axis alone.
    void SetNormalizedPosition(Vector2 position);
    float HorizontalNormalizedPosition() const { return normalizedPosition_.x; }
    float VerticalNormalizedPosition() const { return normalizedPosition_.y; }
    void SetHorizontalNormalizedPosition(float x) {
        SetNormalizedPosition({x, normalizedPosition_.y});
    }
    void SetVerticalNormalizedPosition(float y) {
        SetNormalizedPosition({normalizedPosition_.x, y});
    }

    // Where the content goes inside `viewport` given its laid-out rectangle; the layout pass
    // calls this and remembers both sizes for scrolling.
    UiRect PlaceContent(const UiRect& viewport, const UiRect& contentRect) const;

    Ref<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 30.0f;  // canvas units per wheel step
    Color backgroundColor{0, 0, 0, 0};

private:
    // Content size beyond the viewport, in pixels, from the last layout.
    Vector2 Overflow() const;

    Vector2 normalizedPosition_{0.0f, 1.0f};
    mutable Vector2 contentSize_;
    mutable Vector2 viewportSize_;
};

}  // namespace tess
