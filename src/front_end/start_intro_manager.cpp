/*
 * Drives the first-start scene as a chain of steps, each showing one panel and aiming the camera
 * to match. Buttons reach the steps by name through OnUiCall, while a picked character arrives
 * through PlayerPicked. Update and NameEntered both judge the name through TypedName, so the OK
 * button and the final check agree on what is long enough.
 */
#include "front_end/start_intro_manager.h"

#include "front_end/front_end_services.h"
#include "front_end/mug_shot_camera.h"
#include "front_end/mug_shot_player.h"
#include "front_end/ui_call_table.h"
#include "platform/core/game_object.h"
#include "platform/ui/input_field.h"
#include "platform/ui/utf8_text.h"

namespace tess {

void StartIntroManager::VisitFields(FieldVisitor& v) {
    v.Field("_TheCam", _TheCam);
    v.Field("StartCamPos", StartCamPos);
    v.Field("EndCamPos", EndCamPos);
    v.Field("EntranceUI", EntranceUI);
    v.Field("PickCharacterUI", PickCharacterUI);
    v.Field("PickNameUI", PickNameUI);
    v.Field("NameInput", NameInput);
    v.Field("NameOkBtn", NameOkBtn);
    v.Field("NameLengthLimit", NameLengthLimit);
}

void StartIntroManager::Start() {
    // The field starts empty with its limit set; TypedName applies the same limit again to
    // whatever the field holds.
    if (InputField* field = NameInput.Get()) {
        field->characterLimit = NameLengthLimit;
        field->SetText("");
    }
    Entrance();
}

// Shows the OK button only while the cleaned name has at least two code points. Counting code
// points rather than bytes keeps one accented letter, two bytes in UTF-8, from passing as two
// characters.
void StartIntroManager::Update() {
    if (GameObject* ok = NameOkBtn.Get())
        ok->SetActive(CountCodePoints(TypedName()) >= kShortestName);
}

std::string StartIntroManager::TypedName() const {
    const InputField* field = NameInput.Get();
    return field ? SanitizePlayerName(field->GetText(), NameLengthLimit) : std::string();
}

// Passing null hides all three panels, because a live panel never equals null.
void StartIntroManager::ShowOnly(GameObject* panel) const {
    for (const Ref<GameObject>* each : {&EntranceUI, &PickCharacterUI, &PickNameUI}) {
        if (GameObject* object = each->Get()) object->SetActive(object == panel);
    }
}

bool StartIntroManager::Shown(const Ref<GameObject>& panel) const {
    const GameObject* object = panel.Get();
    return object && object->ActiveSelf();
}

void StartIntroManager::Entrance() {
    ShowOnly(EntranceUI.Get());
    if (MugShotCamera* cam = _TheCam.Get())
        cam->SetTarget(StartCamPos.Get(), cam->DefaultPivot.Get());
}

void StartIntroManager::PickCharacter() {
    ShowOnly(PickCharacterUI.Get());
    if (MugShotCamera* cam = _TheCam.Get())
        cam->SetTarget(StartCamPos.Get(), cam->DefaultPivot.Get());
}

void StartIntroManager::PickNickName() {
    ShowOnly(PickNameUI.Get());
    MugShotCamera* cam = _TheCam.Get();
    MugShotPlayer* chosen = activePlayer.Get();
    if (!cam || !chosen) return;
    // A character without a LookHelper is framed by its own transform.
    Transform* look = chosen->LookHelper ? chosen->LookHelper.Get() : &chosen->GetTransform();
    cam->SetTarget(look, cam->CloseUpPivot.Get());
}

void StartIntroManager::PlayerPicked(MugShotPlayer& Which) {
    // Picks count only while the character or name panel is up, so the player may change the
    // choice while naming, but not during the entrance or once NameEntered has hidden everything.
    if (!Shown(PickCharacterUI) && !Shown(PickNameUI)) return;
    activePlayer = Which;
    PickNickName();
}

void StartIntroManager::EnterName(std::string_view Name) {
    if (InputField* field = NameInput.Get()) field->SetText(Name);
}

void StartIntroManager::NameEntered() {
    // The name is read once, so both keys get the same text.
    const std::string name = TypedName();
    if (CountCodePoints(name) < kShortestName) return;
    ShowOnly(nullptr);
    if (Prefs* prefs = PrefsOf(Context())) {
        prefs->SetString("TheName", name);
        prefs->SetString("Nickname", name);
    }
    StartRoutine(LoadLobbySoon());
}

Routine StartIntroManager::LoadLobbySoon() {
    // The routine gives up control here and resumes after one second to load the lobby.
    co_await WaitSeconds{1.0f};
    Context().LoadScene(kLobbySceneIndex);
}

bool StartIntroManager::OnUiCall(std::string_view method, std::string_view argument,
                                 const UiValue&) {
    // Only EnterName receives the call's text; the other three ignore it.
    static constexpr UiCallEntry<StartIntroManager> kCalls[] = {
        {"NameEntered", &StartIntroManager::NameEntered},
        {"EnterName", &StartIntroManager::EnterName},
        {"PickCharacter", &StartIntroManager::PickCharacter},
        {"Entrance", &StartIntroManager::Entrance}};
    return RunUiCall<StartIntroManager>(*this, kCalls, method, argument);
}

}  // namespace tess
