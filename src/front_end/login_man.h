#pragma once

#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/ui/ui_event.h"

namespace tess {

class Button;
class Check_Game;
class GameObject;
class Text;

// The boot scene's sign-in panels and status line. At its first frame it starts the boot
// sequence and disables itself, so the boot runs while the sign-in does.
class Login_Man final : public Behaviour, public UiCallReceiver {
public:
    struct LogInPart {
        Ref<GameObject> Holder;
        void VisitFields(FieldVisitor& v);
    };
    struct LoggedInPart {
        Ref<GameObject> Holder;
        Ref<Text> Name_Text;
        void VisitFields(FieldVisitor& v);
    };

    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    // The display name after a sign-in: cut to 10 characters for the guest profile, shown,
    // stored as "TheName", and the boot sequence started.
    void UpdateLoginName(std::string_view _Name);
    void DebugMessage(std::string_view _Message);
    void CloseGame();
    void ClearRandGuestNumber();

    LogInPart _LogInPart;
    LoggedInPart _LoggedInPart;
    Ref<Text> DebugText;
    Ref<Check_Game> checkGame;
    Ref<GameObject> QuitBtn;
    Ref<Button> GuestBtn;
    Ref<GameObject> GuestLogInProgressObj;
};

}  // namespace tess
