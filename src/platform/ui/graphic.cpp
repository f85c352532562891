/*
 * Holds a drawable's colour and pointer flag, and multiplies the colour by the tint of a
 * Selectable on the same object, if there is one.
 */
#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_draw_list.h"

namespace tess {

void Graphic::VisitFields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

Color Graphic::TintedColor() const {
    if (const Selectable* selectable = GetComponent<Selectable>())
        return Multiply(color, selectable->CurrentTint());
    return color;
}

}  // namespace tess
