#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/ui/ui_event.h"

namespace tess {

class GameObject;
class Slider;
class Text;

// The boot sequence: the version, a progress bar, and after `_Time` seconds of the loading
// step, once the sign-in has its outcome, the first-start scene (no player name yet) or the
// lobby.
class Check_Game final : public Behaviour, public UiCallReceiver {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    void StartCheck() { IsStart = true; }
    void QuitGame();
    void ResetThis() { QuitGame(); }

    float _Time = 3.0f;
    Ref<Text> InfoText;
    Ref<Slider> ProgressSlider;
    Ref<Text> ProgressText;
    float WhichStep = 0.0f;
    float TargetValue = 0.0f;
    bool GameLoaded = false;
    bool IsStart = false;
    Ref<GameObject> Holder;
    Ref<Text> VersionText;

private:
    static constexpr float kLoadingStep = 1.0f;

    void LoadingStep();
    void MoveBar();
    bool SignInSettled() const;
    Routine LoadNextScene();
};

}  // namespace tess
