#pragma once

#include "platform/ui/ui_behaviour.h"
#include "platform/ui/ui_event.h"

namespace tess {

// Reports a press beginning and ending on its object (hold-to-fire and hold-to-drive touch
// buttons): onPointerDown when a pointer goes down on it, onPointerUp when that pointer lifts
// anywhere or is cancelled. Several fingers may hold several triggers at once.
class PointerTrigger final : public UiBehaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void OnDisable() override;
    bool BlocksPointer() const override { return true; }
    bool HandlesPointer() const override { return true; }
    // Holding a trigger never turns into scrolling.
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const UiPointerEvent& event) override;
    void OnPointerUp(const UiPointerEvent& event, bool cancelled) override;

    bool IsHeld() const { return holders_ > 0; }

    UiEvent onPointerDown;
    UiEvent onPointerUp;

private:
    int holders_ = 0;
};

}  // namespace tess
