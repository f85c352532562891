#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/ui/ui_event.h"

namespace tess {

// An intro that goes on to the lobby after `_Time` seconds once Load is called.
class PlayIntro final : public Behaviour, public UiCallReceiver {
public:
    void VisitFields(FieldVisitor& v) override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    void Load();

    float _Time = 3.0f;

private:
    Routine LoadLater();
};

}  // namespace tess
