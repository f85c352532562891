/*
 * Keeps the press and hover state of an interactive widget and turns it into a single tint. The
 * pointer callbacks set two flags, and CurrentTint reads them when widgets such as the slider and
 * toggle paint.
 */
#include "platform/ui/selectable.h"

#include "platform/core/engine_context.h"

namespace tess {

void ColorBlock::VisitFields(FieldVisitor& v) {
    v.Field("normalColor", normalColor);
    v.Field("highlightedColor", highlightedColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
}

void Selectable::VisitFields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("raycastTarget", raycastTarget);
    v.Field("colors", colors);
}

void Selectable::OnPointerDown(const UiPointerEvent& /*event*/) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(const UiPointerEvent& /*event*/, bool /*cancelled*/) {
    pressed_ = false;
}

void Selectable::OnDisable() {
    // Dropped here so a widget enabled again does not come back looking pressed or hovered.
    pressed_ = false;
    hovered_ = false;
}

Color Selectable::CurrentTint() const {
    // The order is the precedence: disabled beats a held press, and a press beats a hover.
    if (!IsInteractable()) return colors.disabledColor;
    if (pressed_) return colors.pressedColor;
    if (hovered_) return colors.highlightedColor;
    return colors.normalColor;
}

Log* Selectable::ContextLog() const {
    return &Context().GetLog();
}

}  // namespace tess
