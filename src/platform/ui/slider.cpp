/*
 * Holds a number within a range, lets a pointer set it by position, and draws it as a partly
 * filled bar. Pointer input becomes a fraction of the bar, then a value, and passes through
 * Constrain before it is stored; painting goes the other way, from value to fraction to rectangle.
 * Listeners hear only of changes made through SetValue, which the pointer path uses too.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_style.h"

namespace tess {

void Slider::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("wholeNumbers", wholeNumbers);
    // The visitor can write value_ past the clamp, so Awake puts it through SetValueWithoutNotify.
    v.Field("value", value_);
    v.Field("direction", direction);
    v.Field("showHandle", showHandle);
    v.Field("backgroundColor", backgroundColor);
    v.Field("fillColor", fillColor);
    v.Field("handleColor", handleColor);
    v.Field("onValueChanged", onValueChanged.calls);
}

float Slider::Constrain(float value) const {
    // Ordering the bounds lets a reversed range, such as minValue 10 and maxValue 0, still clamp
    // properly.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    float v = Clamp(value, lo, hi);
    if (wholeNumbers) v = std::nearbyint(v);
    return v;
}

void Slider::SetValueWithoutNotify(float value) {
    if (!IsFinite(value)) return;
    value_ = Constrain(value);
}

void Slider::SetValue(float value) {
    const float before = value_;
    SetValueWithoutNotify(value);
    // Compared after constraining, so dragging on past the end of the bar, or within one
    // whole-number step, sends nothing.
    if (value_ != before) onValueChanged.Invoke(UiValue{value_}, ContextLog());
}

float Slider::NormalizedValue() const {
    const float range = maxValue - minValue;
    // An empty range would divide by zero. A reversed one works because both signs cancel: from 10
    // to 0, value 7.5 gives -2.5 / -10 = 0.25.
    if (range == 0.0f || !IsFinite(range)) return 0.0f;
    return Clamp01((value_ - minValue) / range);
}

void Slider::SetNormalizedValue(float normalized) {
    if (!IsFinite(normalized)) return;
    SetValue(minValue + (maxValue - minValue) * Clamp01(normalized));
}

void Slider::OnPointerDown(const UiPointerEvent& event) {
    Selectable::OnPointerDown(event);
    // The value jumps to the pressed point at once, without waiting for a drag.
    SetFromPointer(event);
}

void Slider::OnDrag(const UiPointerEvent& event) {
    SetFromPointer(event);
}

void Slider::SetFromPointer(const UiPointerEvent& event) {
    // Checked on every move, so a slider made non-interactable in mid-drag stops following the
    // pointer.
    if (!IsInteractable()) return;
    const UiRect& r = event.node.rect;
    float t = 0.0f;
    switch (direction) {
        case Direction::LeftToRight:
            t = r.width > 0.0f ? (event.position.x - r.x) / r.width : 0.0f;
            break;
        case Direction::RightToLeft:
            // Measured back from the right edge: with x 100 and width 200, a pointer at 250 gives
            // (300 - 250) / 200 = 0.25. A bar without extent yields 0 instead of dividing by zero.
            t = r.width > 0.0f ? (r.XMax() - event.position.x) / r.width : 0.0f;
            break;
        case Direction::BottomToTop:
            t = r.height > 0.0f ? (event.position.y - r.y) / r.height : 0.0f;
            break;
        case Direction::TopToBottom:
            t = r.height > 0.0f ? (r.YMax() - event.position.y) / r.height : 0.0f;
            break;
    }
    // A pointer beyond the bar gives t below 0 or above 1, which is clamped there.
    SetNormalizedValue(t);
}

void Slider::Paint(const UiNode& node, UiDrawList& out, double /*realTime*/) const {
    const Color tint = CurrentTint();
    const UiRect& r = node.rect;
    const float rounding = kUiRounding * node.scale;
    out.AddRect(r, Multiply(backgroundColor, tint), rounding);
    const float t = NormalizedValue();
    UiRect fill = r;
    Vector2 handleAt;
    switch (direction) {
        case Direction::LeftToRight:
            fill.width = r.width * t;
            handleAt = {fill.XMax(), r.Center().y};
            break;
        case Direction::RightToLeft:
            fill.width = r.width * t;
            // The fill stays anchored to the right edge and grows leftwards; the handle sits on
            // its moving left end.
            fill.x = r.XMax() - fill.width;
            handleAt = {fill.x, r.Center().y};
            break;
        case Direction::BottomToTop:
            fill.height = r.height * t;
            handleAt = {r.Center().x, fill.YMax()};
            break;
        case Direction::TopToBottom:
            fill.height = r.height * t;
            fill.y = r.YMax() - fill.height;
            handleAt = {r.Center().x, fill.y};
            break;
    }
    out.AddRect(fill, Multiply(fillColor, tint), rounding);
    if (!showHandle) return;
    const bool horizontal =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    // The handle is wider than the bar is thick: a bar 20 pixels high gets a 28 pixel circle, 4
    // pixels over on each side.
    const float d = (horizontal ? r.height : r.width) * 1.4f;
    out.AddCircle({handleAt.x - d * 0.5f, handleAt.y - d * 0.5f, d, d},
                  Multiply(handleColor, tint));
}

}  // namespace tess
