/*
 * Shows one game mode and lets the player choose it. Setup fills the entry; from then on the
 * entries are tied together only by the "LobbyType" preference. A tap writes the entry's name
 * there, and each entry compares it with its own name every frame, so choosing one clears the mark
 * on the others.
 */
#include "front_end/mode_btn.h"

#include "front_end/front_end_services.h"
#include "front_end/lobby.h"
#include "front_end/ui_call_table.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"

namespace tess {

void ModeBtn::VisitFields(FieldVisitor& v) {
    v.Field("WhichMode", WhichMode);
    v.Field("ActiveShow", ActiveShow);
    v.Field("NameText", NameText);
    v.Field("PlayerNoText", PlayerNoText);
    v.Field("IconImg", IconImg);
}

void ModeBtn::Setup(std::string_view _theName, std::string_view _TheIcon, int _PlayerNo) {
    // Select stores this text as "LobbyType", so it must be the mode's catalogue name and not a
    // free title.
    WhichMode = std::string(_theName);
    if (Text* name = NameText.Get()) name->SetText(WhichMode);
    if (UiImage* icon = IconImg.Get()) icon->sprite = std::string(_TheIcon);
    if (Text* players = PlayerNoText.Get())
        players->SetText(std::to_string(_PlayerNo) + " Players");
}

void ModeBtn::Update() {
    const Prefs* prefs = PrefsOf(Context());
    const bool selected = prefs && prefs->GetString("LobbyType", "") == WhichMode;
    if (GameObject* mark = ActiveShow.Get()) mark->SetActive(selected);
}

void ModeBtn::Select() {
    // The sound needs the lobby link, but the choice below is stored without it.
    if (Lobby* lobby = TheLobby.Get()) lobby->PlaySound("Select");
    if (Prefs* prefs = PrefsOf(Context())) prefs->SetString("LobbyType", WhichMode);
}

bool ModeBtn::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    static constexpr UiCallEntry<ModeBtn> kCalls[] = {{"Select", &ModeBtn::Select}};
    return RunUiCall<ModeBtn>(*this, kCalls, method, argument);
}

}  // namespace tess
