#include "platform/ui/pointer_trigger.h"

#include "platform/core/engine_context.h"

namespace tess {

void PointerTrigger::VisitFields(FieldVisitor& v) {
    v.Field("onPointerDown", onPointerDown.calls);
    v.Field("onPointerUp", onPointerUp.calls);
}

void PointerTrigger::OnPointerDown(const UiPointerEvent& /*event*/) {
    ++holders_;
    onPointerDown.Invoke(UiValue{}, &Context().GetLog());
}

void PointerTrigger::OnPointerUp(const UiPointerEvent& /*event*/, bool /*cancelled*/) {
    if (holders_ == 0) return;
    --holders_;
    onPointerUp.Invoke(UiValue{}, &Context().GetLog());
}

void PointerTrigger::OnDisable() {
    // A trigger hidden while held must not leave its press stuck down.
    while (holders_ > 0) {
        --holders_;
        onPointerUp.Invoke(UiValue{}, &Context().GetLog());
    }
}

}  // namespace tess
