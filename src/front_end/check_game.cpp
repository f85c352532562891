/*
 * Runs the boot screen once StartCheck has set IsStart: the bar creeps forward while a single
 * routine waits and then loads the next scene. The bar only shows elapsed time and does not decide
 * when the load happens. That is up to LoadNextScene, which polls the sign-in state of
 * Authentication_Man through SignInSettled.
 */
#include "front_end/check_game.h"

#include "front_end/authentication_man.h"
#include "front_end/front_end_services.h"
#include "front_end/ui_call_table.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace tess {

void Check_Game::VisitFields(FieldVisitor& v) {
    v.Field("_Time", _Time);
    v.Field("InfoText", InfoText);
    v.Field("ProgressSlider", ProgressSlider);
    v.Field("ProgressText", ProgressText);
    v.Field("Holder", Holder);
    v.Field("VersionText", VersionText);
}

void Check_Game::Start() {
    const Application* app = ApplicationOf(Context());
    if (Text* version = VersionText.Get())
        version->SetText("Version " + std::string(app ? app->Version() : TESS_VERSION));
}

void Check_Game::Update() {
    if (GameObject* holder = Holder.Get()) holder->SetActive(IsStart);
    if (!IsStart) return;
    if (const Slider* slider = ProgressSlider.Get()) {
        if (Text* progress = ProgressText.Get())
            progress->SetText(FormatN0(slider->Value() * 100.0) + "%");
    }
    // The first frame after the start only picks the step; loading and the bar begin on the next
    // one.
    if (WhichStep == 0.0f) {
        WhichStep = kLoadingStep;
        return;
    }
    LoadingStep();
    MoveBar();
}

void Check_Game::LoadingStep() {
    if (Text* info = InfoText.Get()) info->SetText("Loading Game");
    // LoadingStep runs every frame from here on, so this flag keeps a second scene-loading routine
    // from starting.
    if (GameLoaded) return;
    GameLoaded = true;
    StartRoutine(LoadNextScene());
}

void Check_Game::MoveBar() {
    TargetValue = 1.0f;
    if (Slider* slider = ProgressSlider.Get()) {
        // A tenth of the bar per second: after 3 seconds a bar that started at 0 stands near 0.3,
        // or 30%.
        const float step = 0.1f * Context().Time().DeltaTime();
        slider->SetValue(MoveTowards(slider->Value(), TargetValue, step));
    }
}

bool Check_Game::SignInSettled() const {
    const Authentication_Man* auth = Context().FindObjectOfType<Authentication_Man>(true);
    if (!auth) return true;
    if (auth->SignInPending()) return false;
    // A failure stays on screen `_Time` seconds before the next scene replaces it.
    const double failedAt = auth->SignInFailedAt();
    // With _Time 3 and a failure at game time 5 this holds from 8 on; a negative failedAt means no
    // failure was recorded and needs no wait.
    return failedAt < 0.0 || Context().Time().Time() >= failedAt + _Time;
}

// The sign-in decides the player name the next scene is chosen by, and its failure must be
// seen: the boot moves on once the sign-in succeeded, failed or gave up on the server.
Routine Check_Game::LoadNextScene() {
    co_await WaitSeconds{_Time};
    co_await WaitUntil{[this] { return SignInSettled(); }};
    const Prefs* prefs = PrefsOf(Context());
    const bool named = prefs && !prefs->GetString("TheName", "").empty();
    Context().LoadScene(named ? kLobbySceneIndex : kFirstStartScene);
}

void Check_Game::QuitGame() {
    QuitApplication(Context());
}

bool Check_Game::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    static constexpr UiCallEntry<Check_Game> kCalls[] = {{"QuitGame", &Check_Game::QuitGame},
                                                         {"ResetThis", &Check_Game::ResetThis}};
    return RunUiCall<Check_Game>(*this, kCalls, method, argument);
}

}  // namespace tess
