/*
 * Turns a pointer click into an onClick event, going through the same interactable check as a
 * press from code.
 */
#include "platform/ui/button.h"

#include "platform/core/game_object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_style.h"

namespace tess {

void Button::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("onClick", onClick.calls);
}

void Button::Paint(const UiNode& node, UiDrawList& out, double /*realTime*/) const {
    // The image on the same object is the button's look, so the plain box would be drawn in
    // addition to it.
    if (GetComponent<UiImage>()) return;
    out.AddRect(node.rect, Multiply(kUiBoxColor, CurrentTint()), kUiRounding * node.scale);
}

void Button::OnPointerClick(const UiPointerEvent& /*event*/) {
    Press();
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke(UiValue{}, ContextLog());
    return true;
}

}  // namespace tess
