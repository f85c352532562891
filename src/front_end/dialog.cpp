/*
 * Shows one message box for several questions and notices, with the meaning of OK chosen by the
 * stored kind. The methods for the single cases pass their texts to ShowdDialog, which fills the
 * box, records ActiveDiag and makes it visible; Ok later switches on that value. Ok then leaves
 * the match through the hub, quits, signs out or just hides the box.
 */
#include "front_end/dialog.h"

#include "front_end/front_end_services.h"
#include "front_end/notification_sound.h"
#include "front_end/ui_call_table.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"

namespace tess {

void Dialog::VisitFields(FieldVisitor& v) {
    v.Field("Header", Header);
    v.Field("Description", Description);
    v.Field("DialogHolder", DialogHolder);
    v.Field("ActiveDiag", ActiveDiag);
    v.Field("TheSoundMan", TheSoundMan);
    v.Field("TheMan", TheMan);
}

void Dialog::ShowdDialog(std::string_view DescriptionT, std::string_view TheHeader,
                         std::string_view TheSound, TheDialogs kind) {
    if (NotificationSound* sounds = TheSoundMan.Get()) sounds->PlaySound(TheSound);
    if (Text* header = Header.Get()) header->SetText(std::string(TheHeader));
    ActiveDiag = kind;
    if (Text* description = Description.Get()) description->SetText(std::string(DescriptionT));
    // Ok and Close can switch off both the holder and this object, so both are switched on again,
    // after the texts are in place.
    if (GameObject* holder = DialogHolder.Get()) holder->SetActive(true);
    Object().SetActive(true);
}

void Dialog::ShowQuit() {
    ShowdDialog("Quit", "Do you really want to quit?", "Error", TheDialogs::Quit);
}

void Dialog::GoToLobby() {
    ShowdDialog("Do you really want to go to Lobby?", "Exit", "Error", TheDialogs::GoToLobby);
}

void Dialog::SignOut() {
    ShowdDialog("Do you really want to signout?", "Sign Out", "Error", TheDialogs::SignOut);
}

void Dialog::ShowConnectionLost(std::string_view server) {
    // The address is escaped so that markup characters in it show as text.
    ShowdDialog("The connection to the server at " + EscapeRichText(server) +
                    " was lost. Your cash, items and settings are kept.",
                "Connection lost", "Error", TheDialogs::ConnectionLost);
}

void Dialog::SendTempHeader01(std::string_view Message) {
    // Nothing is shown yet: the header waits for SendTempMessageType02. It is not cleared after
    // use, so a message sent without a new header shows the previous one.
    TempHeader = std::string(Message);
}

void Dialog::SendTempMessageType02(std::string_view Message) {
    TempMessageType = std::string(Message);
    ShowdDialog(EscapeRichText(Message), EscapeRichText(TempHeader), "Notification",
                TheDialogs::None);
}

GameManager* Dialog::Hub() const {
    if (GameManager* hub = TheMan.Get()) return hub;
    return GameManager::Instance(Context());
}

void Dialog::Ok() {
    GameObject* holder = DialogHolder.Get();
    switch (ActiveDiag) {
        case TheDialogs::None:
            if (holder) holder->SetActive(false);
            break;
        case TheDialogs::Quit:
            QuitApplication(Context());
            if (holder) holder->SetActive(false);
            break;
        case TheDialogs::GoToLobby:
        case TheDialogs::ConnectionLost:
            // Without a hub the box just closes.
            if (GameManager* hub = Hub()) hub->ExitGame();
            break;
        case TheDialogs::SignOut:
            // The scene change takes the dialog away with the scene.
            ConfirmSignOut();
            return;
    }
    Object().SetActive(false);
}

void Dialog::Close() {
    // Cancel must not leave the player in a match without its room, so it takes the same path as
    // OK.
    if (ActiveDiag == TheDialogs::ConnectionLost) {
        Ok();
        return;
    }
    if (GameObject* holder = DialogHolder.Get()) holder->SetActive(false);
    Object().SetActive(false);
}

void Dialog::ConfirmSignOut() {
    if (Prefs* prefs = PrefsOf(Context())) {
        // Unless they are filled in again, the empty names make the next boot skip the automatic
        // guest sign-in and choose the first-start scene; the flag tells Authentication_Man to
        // sign out where the service is still signed in.
        prefs->SetString("Nickname", "");
        prefs->SetString("TheName", "");
        prefs->SetInt("SignOut", 1);
    }
    Context().GetLog().Info("SignedOut");
    Context().LoadScene(kFirstStartScene);
}

bool Dialog::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    static constexpr UiCallEntry<Dialog> kCalls[] = {
        {"Ok", &Dialog::Ok},
        {"Close", &Dialog::Close},
        {"ShowQuit", &Dialog::ShowQuit},
        {"GoToLobby", &Dialog::GoToLobby},
        {"SignOut", &Dialog::SignOut},
        {"SendTempHeader01", &Dialog::SendTempHeader01},
        {"SendTempMessageType02", &Dialog::SendTempMessageType02}};
    return RunUiCall<Dialog>(*this, kCalls, method, argument);
}

}  // namespace tess
