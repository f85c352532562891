/*
 * Draws a panel by cutting its laid-out rectangle down to the filled share, then emitting one pie,
 * circle or rectangle in the tinted colour.
 */
#include "platform/ui/ui_image.h"

#include "platform/ui/ui_draw_list.h"

namespace tess {

void UiImage::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v.Field("sprite", sprite);
    v.Field("type", type);
    v.Field("fillMethod", fillMethod);
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillAmount", fillAmount);
    v.Field("rounding", rounding);
    v.Field("circle", circle);
}

void UiImage::SetFillAmount(float amount) {
    fillAmount = IsFinite(amount) ? Clamp01(amount) : 0.0f;
}

void UiImage::Paint(const UiNode& node, UiDrawList& out, double /*realTime*/) const {
    const Color tinted = TintedColor();
    // The field is public and can be set without SetFillAmount, so it is clamped again here.
    const float amount = IsFinite(fillAmount) ? Clamp01(fillAmount) : 0.0f;
    UiRect r = node.rect;
    if (type == Type::Filled) {
        if (fillMethod == FillMethod::Radial360) {
            out.AddPie(r, tinted, amount);
            return;
        }
        if (fillMethod == FillMethod::Horizontal) {
            const float w = r.width * amount;
            // Moves the left edge so the right one stays put: x 10, width 200 and amount 0.25 give
            // w 50 and x 160.
            if (fillOrigin == 1) r.x = r.XMax() - w;
            r.width = w;
        } else {
            const float h = r.height * amount;
            if (fillOrigin == 1) r.y = r.YMax() - h;
            r.height = h;
        }
    }
    if (circle)
        out.AddCircle(r, tinted);
    else
        out.AddRect(r, tinted, rounding * node.scale);
}

}  // namespace tess
