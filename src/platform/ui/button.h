#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace tess {

// A tap target. Its look is the Image on the same object (tinted by state) or, without one,
// a plain box; its label is usually a Text child.
class Button final : public Selectable {
public:
    void VisitFields(FieldVisitor& v) override;
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;
    void OnPointerClick(const UiPointerEvent& event) override;

    // Clicks the button as a tap would; false (and nothing happens) when not interactable.
    bool Press();

    UiEvent onClick;
};

}  // namespace tess
