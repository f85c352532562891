/*
 * Converts a 0..1 position on each axis into a content offset, and drags and wheel steps back into
 * that position. Placing the content records its size and the viewport's; dragging, wheel
 * scrolling and painting then derive the overflow from those sizes, so they work from the latest
 * placement.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw_list.h"

namespace tess {

void ScrollView::VisitFields(FieldVisitor& v) {
    v.Field("content", content);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    v.Field("normalizedPosition", normalizedPosition_);
    v.Field("scrollSensitivity", scrollSensitivity);
    v.Field("backgroundColor", backgroundColor);
}

// Infinities are skipped as well as NaN, and each axis is judged alone, so one bad value does not
// block the other.
void ScrollView::SetNormalizedPosition(Vector2 position) {
    if (IsFinite(position.x)) normalizedPosition_.x = Clamp01(position.x);
    if (IsFinite(position.y)) normalizedPosition_.y = Clamp01(position.y);
}

Vector2 ScrollView::Overflow() const {
    return {std::max(0.0f, contentSize_.x - viewportSize_.x),
            std::max(0.0f, contentSize_.y - viewportSize_.y)};
}

UiRect ScrollView::PlaceContent(const UiRect& viewport, const UiRect& contentRect) const {
    contentSize_ = contentRect.Size();
    viewportSize_ = viewport.Size();
    const Vector2 overflow = Overflow();
    UiRect placed = contentRect;
    placed.x = viewport.x - overflow.x * normalizedPosition_.x;
    // With a viewport 100 high at y 0 and content 300 high, position 1 gives y -200, where the top
    // edges meet, and position 0 gives y 0, where the bottoms meet. Without overflow the top edges
    // meet at any position.
    placed.y = viewport.YMax() - contentRect.height + overflow.y * (1.0f - normalizedPosition_.y);
    return placed;
}

void ScrollView::OnDrag(const UiPointerEvent& event) {
    const Vector2 overflow = Overflow();
    Vector2 next = normalizedPosition_;
    // Dragging the content left shows more of its right side; dragging it up, more of its
    // bottom.
    if (horizontal && overflow.x > 0.0f) next.x -= event.delta.x / overflow.x;
    // Dividing by the overflow makes the content follow the pointer: with 200 pixels of overflow,
    // dragging up 50 lowers the position by 0.25, which moves the content up 50.
    if (vertical && overflow.y > 0.0f) next.y -= event.delta.y / overflow.y;
    SetNormalizedPosition(next);
}

void ScrollView::OnScroll(Vector2 steps, const UiNode& node) {
    const Vector2 overflow = Overflow();
    const float pixels = scrollSensitivity * node.scale;
    Vector2 next = normalizedPosition_;
    // A positive step moves towards the top. At sensitivity 30, scale 2 and 600 pixels of
    // overflow, one step changes the position by 0.1.
    if (vertical && overflow.y > 0.0f) next.y += steps.y * pixels / overflow.y;
    if (horizontal && overflow.x > 0.0f) next.x -= steps.x * pixels / overflow.x;
    SetNormalizedPosition(next);
}

void ScrollView::Paint(const UiNode& node, UiDrawList& out, double /*realTime*/) const {
    out.AddRect(node.rect, backgroundColor);
    const Vector2 overflow = Overflow();
    if (!vertical || overflow.y <= 0.0f || contentSize_.y <= 0.0f) return;
    // A thin bar at the right edge shows where the view is.
    const UiRect& r = node.rect;
    const float barWidth = 4.0f * node.scale;
    // The thumb takes the visible share of the height: a view of 100 onto content of 400 gives 25,
    // leaving 75 of travel, all of it below the thumb at position 1.
    const float thumb = r.height * (viewportSize_.y / contentSize_.y);
    const float y = r.y + (r.height - thumb) * normalizedPosition_.y;
    out.AddRect({r.XMax() - barWidth, y, barWidth, thumb}, Color{1, 1, 1, 0.35f}, barWidth * 0.5f);
}

}  // namespace tess
