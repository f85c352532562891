#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/ui/ui_event.h"

namespace tess {

class GameManager;
class GameObject;
class NotificationSound;
class Text;

// What the dialog's OK does. ConnectionLost goes back to the lobby on either button: the
// match has nothing left to play without its room.
enum class TheDialogs { None, Quit, GoToLobby, SignOut, ConnectionLost };

template <>
struct EnumNames<TheDialogs> {
    static constexpr std::array<std::string_view, 5> Names = {"None", "Quit", "GoToLobby",
                                                              "SignOut", "ConnectionLost"};
};

// The modal message box of the lobby and the match scene, with one OK action that depends on
// its kind. Its object is hidden while no dialog is shown.
class Dialog final : public Behaviour, public UiCallReceiver {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    void ShowdDialog(std::string_view DescriptionT, std::string_view TheHeader,
                     std::string_view TheSound, TheDialogs kind);
    void ShowQuit();
    void GoToLobby();
    void SignOut();
    // The room's server went away in a match; `server` is its "host:port".
    void ShowConnectionLost(std::string_view server);
    void Ok();
    // The cancel button: the dialog goes away and nothing else happens.
    void Close();
    // A message from outside the game, header first, then the text; shown literally.
    void SendTempHeader01(std::string_view Message);
    void SendTempMessageType02(std::string_view Message);

    Ref<Text> Header;
    Ref<Text> Description;
    Ref<GameObject> DialogHolder;
    TheDialogs ActiveDiag = TheDialogs::None;
    std::string TempHeader;
    std::string TempMessageType;
    Ref<NotificationSound> TheSoundMan;
    Ref<GameManager> TheMan;

private:
    void ConfirmSignOut();
    GameManager* Hub() const;
};

}  // namespace tess
