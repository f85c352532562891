#pragma once

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/ui/ui_behaviour.h"

namespace tess {

class Log;

// Tints of an interactive widget by state, multiplied over its colours.
struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    void VisitFields(FieldVisitor& v);
};

// Base of the widgets a player operates. A widget that is not interactable still stops the
// pointer (it is part of the UI) but ignores it; read-outs that should let the pointer
// through (a health bar) clear `raycastTarget`.
class Selectable : public UiBehaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    bool BlocksPointer() const override { return raycastTarget; }
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const UiPointerEvent& event) override;
    void OnPointerUp(const UiPointerEvent& event, bool cancelled) override;
    void OnHover(bool hovered) override { hovered_ = hovered; }
    void OnDisable() override;

    bool IsInteractable() const { return interactable && Enabled(); }
    bool IsPressed() const { return pressed_; }
    Color CurrentTint() const;

    bool interactable = true;
    bool raycastTarget = true;
    ColorBlock colors;

protected:
    Log* ContextLog() const;

private:
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace tess
