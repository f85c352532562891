/*
 * Loads the lobby scene after a delay. Load itself returns without waiting: it starts a routine
 * that sleeps for _Time seconds and then asks the context for the scene.
 */
#include "front_end/play_intro.h"

#include "front_end/front_end_services.h"
#include "front_end/ui_call_table.h"

namespace tess {

void PlayIntro::VisitFields(FieldVisitor& v) {
    v.Field("_Time", _Time);
}

void PlayIntro::Load() {
    StartRoutine(LoadLater());
}

Routine PlayIntro::LoadLater() {
    co_await WaitSeconds{_Time};
    Context().LoadScene(kLobbySceneIndex);
}

bool PlayIntro::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    static constexpr UiCallEntry<PlayIntro> kCalls[] = {{"Load", &PlayIntro::Load}};
    return RunUiCall<PlayIntro>(*this, kCalls, method, argument);
}

}  // namespace tess
