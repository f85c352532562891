#include "front_end/loading_screen.h"

#include <cmath>

#include "front_end/front_end_services.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace tess {

void LoadingScreen::VisitFields(FieldVisitor& v) {
    v.Field("LoadingSlider", LoadingSlider);
    v.Field("LoadingText", LoadingText);
}

void LoadingScreen::Start() {
    // The engine keeps no asset cache, so there is nothing unreferenced to release here.
    SetValues(0.0f);
}

void LoadingScreen::Update() {
    // Between loads the package reports a finished load (1); the bar keeps what it showed.
    const NetworkSession* session = SessionOf(Context());
    if (session && session->IsLevelLoading()) SetValues(session->LevelLoadingProgress());
}

void LoadingScreen::SetValues(float Progress) {
    const float progress = std::isfinite(Progress) ? Clamp01(Progress) : 0.0f;
    Object().SetActive(true);
    if (Slider* slider = LoadingSlider.Get()) slider->SetValue(progress);
    if (Text* text = LoadingText.Get()) text->SetText(FormatFixed(progress * 100.0, 2) + "%");
}

bool ShowLoadingScreen(EngineContext& context) {
    LoadingScreen* screen = context.FindObjectOfType<LoadingScreen>(true);
    if (!screen) return false;
    screen->SetValues(0.0f);
    return true;
}

}  // namespace tess
