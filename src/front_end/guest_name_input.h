#pragma once

#include "front_end/player_name.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/ui/ui_event.h"

namespace tess {

class GameObject;
class InputField;

// The boot scene's nickname entry on the sign-in panel (its own object is the panel).
class GuestNameInput final : public Behaviour, public UiCallReceiver {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    // Stores the typed nickname (cleaned the way every typed name is) and hides the panel.
    void EnterName();

    Ref<InputField> NameInput;
    Ref<GameObject> ConfirmBtn;
    int NameLengthLimit = kDefaultNameLengthLimit;

private:
    std::string TypedName() const;
};

}  // namespace tess
