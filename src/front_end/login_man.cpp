/*
 * Keeps the sign-in panel in step with the stored nickname and hands a finished sign-in on to the
 * boot sequence. Start and UpdateLoginName both call StartCheck, so the sequence can be asked to
 * start more than once. The name goes out through the "TheName" preference, which the lobby reads
 * for its own label.
 */
#include "front_end/login_man.h"

#include "front_end/check_game.h"
#include "front_end/front_end_services.h"
#include "front_end/player_name.h"
#include "front_end/ui_call_table.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace tess {

void Login_Man::LogInPart::VisitFields(FieldVisitor& v) {
    v.Field("Holder", Holder);
}

void Login_Man::LoggedInPart::VisitFields(FieldVisitor& v) {
    v.Field("Holder", Holder);
    v.Field("Name_Text", Name_Text);
}

void Login_Man::VisitFields(FieldVisitor& v) {
    v.Field("_LogInPart", _LogInPart);
    v.Field("_LoggedInPart", _LoggedInPart);
    v.Field("DebugText", DebugText);
    v.Field("checkGame", checkGame);
    v.Field("QuitBtn", QuitBtn);
    v.Field("GuestBtn", GuestBtn);
    v.Field("GuestLogInProgressObj", GuestLogInProgressObj);
}

void Login_Man::Start() {
    if (Check_Game* boot = checkGame.Get()) boot->StartCheck();
    // Update then rests until something enables the component again.
    SetEnabled(false);
}

void Login_Man::Update() {
    const Prefs* prefs = PrefsOf(Context());
    // A missing preference store counts as no nickname. The guest button works only in that state;
    // otherwise the progress object is shown.
    const bool noNickname = !prefs || prefs->GetString("Nickname", "").empty();
    if (Button* guest = GuestBtn.Get()) guest->interactable = noNickname;
    if (GameObject* progress = GuestLogInProgressObj.Get()) progress->SetActive(!noNickname);
    if (GameObject* quit = QuitBtn.Get()) {
        const Text* name = _LoggedInPart.Name_Text.Get();
        // The label's text acts as the state here: the match is exact, so changing that wording
        // where it is set also hides this button.
        quit->SetActive(name && name->GetText() == "RESTART GAME");
    }
}

void Login_Man::UpdateLoginName(std::string_view _Name) {
    std::string name(_Name);
    const AuthenticationService* auth = AuthenticationOf(Context());
    // Names under other profiles, or with no account service, keep their full length.
    if (auth && auth->Profile() == "default") {
        name = Trunfcate(name, 10);
        Context().GetLog().Info(name);
    }
    if (Text* label = _LoggedInPart.Name_Text.Get()) label->SetText(name);
    // Stored after the cut, so the lobby shows the same name as this label.
    if (Prefs* prefs = PrefsOf(Context())) prefs->SetString("TheName", name);
    if (Check_Game* boot = checkGame.Get()) boot->StartCheck();
}

void Login_Man::DebugMessage(std::string_view _Message) {
    if (Text* debug = DebugText.Get()) debug->SetText(std::string(_Message));
}

void Login_Man::CloseGame() {
    QuitApplication(Context());
}

void Login_Man::ClearRandGuestNumber() {
    if (Prefs* prefs = PrefsOf(Context())) prefs->SetInt("RandGuestNumber", 0);
}

bool Login_Man::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    static constexpr UiCallEntry<Login_Man> kCalls[] = {
        {"CloseGame", &Login_Man::CloseGame},
        {"ClearRandGuestNumber", &Login_Man::ClearRandGuestNumber}};
    return RunUiCall<Login_Man>(*this, kCalls, method, argument);
}

}  // namespace tess
