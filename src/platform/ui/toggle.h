#pragma once

#include "platform/core/engine_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace tess {

class GameObject;

// An on/off switch. `graphic` (the check mark object) is shown exactly while it is on;
// without one the toggle draws a box with a mark at its left.
class Toggle final : public Selectable {
public:
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;
    void OnPointerClick(const UiPointerEvent& event) override;

    bool IsOn() const { return isOn_; }
    // Sends onValueChanged with the new state when it changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // Flips the state as a tap would; false when not interactable.
    bool Press();

    Ref<GameObject> graphic;
    UiEvent onValueChanged;

private:
    void ShowGraphic() const;

    bool isOn_ = true;
};

}  // namespace tess
