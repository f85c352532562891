// The hub's control schemes: the scheme switch, the cursor lock, the per-frame input step and
// the press operations of the readers. Declared in match/game_manager.h.
#include <memory>

#include "camera_input_hud/control_source.h"
#include "camera_input_hud/control_test_keys.h"
#include "camera_input_hud/input_key_poll.h"
#include "camera_input_hud/play_controler_input.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/input/input_service.h"
#include "platform/ui/ui_service.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/inventory_buttons.h"

namespace tess {

namespace {

constexpr float kWalkLimit = 0.5f;

// Only the first of the scheme keys that went down this frame counts. The scheme keys are
// F1 to F3, so that the top-row digits stay the fixed inventory's slot keys.
void SwitchSchemeByKey(GameManager& hub, const InputService& input) {
    using T = GameManager::InputType;
    if (input.GetKeyDown(KeyCode::F2)) {
        hub.ChangeInput(T::Controller);
    } else if (input.GetKeyDown(KeyCode::F3)) {
        hub.ChangeInput(T::Touch);
    } else if (input.GetKeyDown(KeyCode::F1)) {
        hub.ChangeInput(T::KBM);
    }
}

void ClampWalk(GameManager& hub, const InputService& input) {
    if (hub._InputType != GameManager::InputType::KBM || !input.GetKey(KeyCode::LeftShift)) return;
    hub.X = Clamp(hub.X, -kWalkLimit, kWalkLimit);
    hub.V = Clamp(hub.V, -kWalkLimit, kWalkLimit);
}

}  // namespace

void GameManager::StartControls() {
    if (InputService* input = InputOf(Context())) {
        deviceKeys_ = std::make_shared<InputKeyPoll>(*input);
        input->SetCursorVisible(false);
        input->SetCursorLockState(CursorLockMode::Locked);
    }
    // The settings screen restores the stored scheme once it exists; until then the device's.
    ChangeInput(IsMobile ? InputType::Touch : InputType::KBM);
}

void GameManager::ChangeInput(InputType Type) {
    _InputType = Type;
    const bool touch = Type == InputType::Touch;
    if (GameObject* holder = MobileControlHolder.Get()) holder->SetActive(touch);
    const InputService* input = InputOf(Context());
    if (touch && input && input->CursorLockState() == CursorLockMode::Locked) ToggleCursor();
}

void GameManager::ToggleCursor() {
    InputService* input = InputOf(Context());
    if (!input) return;
    if (input->CursorLockState() == CursorLockMode::Locked) {
        input->SetCursorVisible(true);
        input->SetCursorLockState(CursorLockMode::Confined);
    } else {
        input->SetCursorVisible(false);
        input->SetCursorLockState(CursorLockMode::Locked);
    }
}

bool GameManager::IsPointerOverUIObject() const {
    const UiService* ui = Context().Service<UiService>();
    return ui && ui->IsPointerOverUi();
}

bool GameManager::IsPointerOverUIObjectPos(Vector2 ThePos) const {
    const UiService* ui = Context().Service<UiService>();
    return ui && ui->IsPointerOverUi(ThePos);
}

void GameManager::InputMan() {
    InputService* input = InputOf(Context());
    if (input) {
        SwitchSchemeByKey(*this, *input);
        if (input->GetKeyDown(KeyCode::G)) ToggleCursor();
    }
    // A desktop build in touch mode keeps its on-screen controls shown and the cursor free.
    if (_InputType == InputType::Touch && !IsMobile) ChangeInput(InputType::Touch);
    if (PlayControlerInput* reader = ControlerInput.Get(); reader && reader->IsActiveAndEnabled()) {
        reader->ManualUpdate();
    }
    if (const std::shared_ptr<const ControlSource> script = controlSource_.lock()) {
        script->WriteControls(*this);
    }
    if (!input) return;
    ClampWalk(*this, *input);
    RunTestKeys(*this, *input);
}

void GameManager::PressBtn(int Which) {
    PressInventoryButton(*this, Which);
}

void GameManager::ActivateBtn(int Which) {
    ActivateInventoryButton(*this, Which);
}

void GameManager::_JumpPress() {
    Player* local = LocalCharacter();
    if (!local) return;
    // A launched character toggles its parachute instead, once the parachute step exists.
    if (local->_ParachutePart.IsLaunched) return;
    local->Jump();
}

void GameManager::HornPress() {
    const Player* local = LocalCharacter();
    if (VehicleManager* vehicle = local ? local->TheVehicle.Get() : nullptr) vehicle->PressHorn();
}

}  // namespace tess
