#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/ui/ui_event.h"

namespace tess {

class GameObject;

// Lets buttons open and close a panel: the calls "Show", "Hide" and "Toggle" act on `Target`.
class PanelSwitch final : public Behaviour, public UiCallReceiver {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    void Show();
    void Hide();
    void Toggle();

    Ref<GameObject> Target;
};

}  // namespace tess
