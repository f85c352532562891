/*
 * Turns a press and the drags after it into a direction vector, and draws the stick from that
 * state. A press fixes the base and measures at once, later drags measure from the same base, and
 * release clears the held flag and the direction together.
 */
#include "platform/ui/joystick.h"

#include "platform/ui/ui_draw_list.h"

namespace tess {

void Joystick::VisitFields(FieldVisitor& v) {
    v.Field("floating", floating);
    v.Field("radius", radius);
    v.Field("deadZone", deadZone);
    v.Field("baseColor", baseColor);
    v.Field("handleColor", handleColor);
}

void Joystick::OnPointerDown(const UiPointerEvent& event) {
    held_ = true;
    base_ = floating ? event.position : event.node.rect.Center();
    Follow(event.position, event.node.scale);
}

void Joystick::OnDrag(const UiPointerEvent& event) {
    if (held_) Follow(event.position, event.node.scale);
}

void Joystick::OnPointerUp(const UiPointerEvent& /*event*/, bool /*cancelled*/) {
    Release();
}

void Joystick::Release() {
    held_ = false;
    direction_ = {};
}

void Joystick::Follow(Vector2 position, float scale) {
    const float r = radius * scale;
    // The negated test also catches a NaN radius, which would otherwise reach the division.
    if (!(r > 0.0f)) {
        direction_ = {};
        return;
    }
    Vector2 d = (position - base_) * (1.0f / r);
    const float length = d.Magnitude();
    if (length > 1.0f) d = d * (1.0f / length);
    // The dead zone cuts without rescaling: at 0.2, a length of 0.2 reads zero while 0.21 reads
    // 0.21.
    direction_ = length <= deadZone ? Vector2{} : d;
}

void Joystick::Paint(const UiNode& node, UiDrawList& out, double /*realTime*/) const {
    const float r = radius * node.scale;
    const Vector2 centre = held_ ? base_ : node.rect.Center();
    out.AddCircle({centre.x - r, centre.y - r, 2 * r, 2 * r}, baseColor);
    const Vector2 handle = centre + direction_ * r;
    const float h = r * 0.45f;
    out.AddCircle({handle.x - h, handle.y - h, 2 * h, 2 * h}, handleColor);
}

}  // namespace tess
