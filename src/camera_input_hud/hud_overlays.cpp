/*
 * Runs the timed colour overlays and takes down the death banner. The hub's three Show calls go
 * through one helper, which wakes the overlay's object and restarts its fade; from then on Update
 * moves the colour and switches the object off when its time is up.
 */
#include "camera_input_hud/hud_overlays.h"

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_image.h"
#include "player/player.h"

namespace tess {

namespace {

constexpr double kOverlaySeconds = 3.0;

void ShowOverlay(const Ref<GameObject>& object) {
    GameObject* o = object.Get();
    if (!o) return;
    o->SetActive(true);
    if (HurtUi* overlay = o->GetComponent<HurtUi>()) overlay->ResetValues();
}

}  // namespace

void HurtUi::VisitFields(FieldVisitor& v) {
    v.Field("TransitionSpeed", TransitionSpeed);
    v.Field("StartColor", StartColor);
    v.Field("FinalColor", FinalColor);
}

void HurtUi::Start() {
    CollectImages();
    // ResetValues may have painted while TheImgs was still empty, so the collected images get the
    // current colour now.
    Paint();
}

void HurtUi::CollectImages() {
    std::vector<UiImage*> images;
    Object().GetComponentsInChildren(images, true);
    TheImgs.assign(images.begin(), images.end());
}

void HurtUi::ResetValues() {
    Timestamp = Context().Time().Time() + kOverlaySeconds;
    CurrentColor = StartColor;
    Object().SetActive(true);
    Paint();
}

void HurtUi::Update() {
    // Closes a share of the remaining gap: at speed 5 and 1/60 s about 8%, so alpha goes from 0.45
    // to 0.4125. The steps shrink towards the end, and the clock, not the colour, ends the
    // overlay.
    CurrentColor =
        Color::Lerp(CurrentColor, FinalColor, TransitionSpeed * Context().Time().DeltaTime());
    Paint();
    if (Context().Time().Time() > Timestamp) Object().SetActive(false);
}

void HurtUi::Paint() const {
    for (const Ref<UiImage>& entry : TheImgs) {
        if (UiImage* image = entry.Get()) image->color = CurrentColor;
    }
}

void WastedUI::Update() {
    const GameManager* hub = GameManager::Instance(Context());
    const Player* local = hub ? hub->LocalCharacter() : nullptr;
    const TheCam* rig = GameplayRig(Context());
    // A missing character counts as dead, and a missing character or rig as followed, so the
    // banner stays up when they can't be found.
    const bool dead = !local || local->HealthAmount <= 0.0f;
    const bool followed = !local || !rig || rig->Target.Get() == &local->GetTransform();
    if (!dead || !followed) Object().SetActive(false);
}

// ---- The hub's overlay calls --------------------------------------------------------------

void GameManager::ShowHurtUi() {
    ShowOverlay(HurtUi);
}

void GameManager::ShowHealthRegenerateUi() {
    ShowOverlay(HealthRegenerateUi);
}

void GameManager::ShowShieldRegenerateUi() {
    ShowOverlay(ShieldRegenerateUi);
}

}  // namespace tess
