/*
 * Feeds the hub and the local player from input actions and the mouse. Held values such as
 * movement, aim, fire and look are polled by ManualUpdate and written to the hub, while single
 * presses run handlers that act on the hub, the player or a panel. OnEnable has to come first,
 * since it enables the actions and binds the handlers; OnDisable undoes both. In ManualUpdate all
 * actions are updated before one is read, and in the touch scheme the work stops there. The hub
 * and the player are looked up on each use, so every path copes with their absence.
 */
#include "camera_input_hud/play_controler_input.h"

#include <cmath>

#include "camera_input_hud/camera_vehicle_hooks.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/input/input_service.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/normal_inventory.h"

namespace tess {

namespace {

constexpr float kMouseLookStep = 0.02f;

// False on foot too, as without a vehicle there is no view to ask.
bool InAircraft(const Player& player) {
    const std::optional<VehicleView> vehicle = VehicleViewOf(player.TheVehicle.Get());
    return vehicle && vehicle->IsAircraft;
}

}  // namespace

void PlayControlerInput::VisitFields(FieldVisitor& v) {
    v.Field("MoveDir", MoveDir);
    v.Field("Throttle", Throttle);
    v.Field("HandBrake", HandBrake);
    v.Field("MouseDir", MouseDir);
    v.Field("InteractPress", InteractPress);
    v.Field("JumpPress", JumpPress);
    v.Field("CrouchPress", CrouchPress);
    v.Field("AimPress", AimPress);
    v.Field("ShootPress", ShootPress);
    v.Field("OptionsPress", OptionsPress);
    v.Field("PhonePress", PhonePress);
    v.Field("SwitchSeatPress", SwitchSeatPress);
    v.Field("EmotePress", EmotePress);
    v.Field("VehicleWeaponChange", VehicleWeaponChange);
    v.Field("Secondary_AimPress", Secondary_AimPress);
    v.Field("Secondary_ShootPress", Secondary_ShootPress);
    v.Field("HornPress", HornPress);
    v.Field("DisengageTrailerPress", DisengageTrailerPress);
    v.Field("CycleItemsRightPress", CycleItemsRightPress);
    v.Field("CycleItemsLeftPress", CycleItemsLeftPress);
    v.Field("SettingsHolder", SettingsHolder);
    v.Field("EmoteWheel", EmoteWheel);
}

// The one list that enabling, disabling and the per-frame update walk through. A new action must
// be added here or it is neither enabled nor updated, and the array size must match: a size too
// large leaves null pointers at the end, which those loops would dereference.
std::array<InputAction*, 20> PlayControlerInput::Actions() {
    return {&MoveDir,
            &Throttle,
            &HandBrake,
            &MouseDir,
            &InteractPress,
            &JumpPress,
            &CrouchPress,
            &AimPress,
            &ShootPress,
            &OptionsPress,
            &PhonePress,
            &SwitchSeatPress,
            &EmotePress,
            &VehicleWeaponChange,
            &Secondary_AimPress,
            &Secondary_ShootPress,
            &HornPress,
            &DisengageTrailerPress,
            &CycleItemsRightPress,
            &CycleItemsLeftPress};
}

void PlayControlerInput::OnEnable() {
    for (InputAction* action : Actions()) action->Enable();
    AttachHandlers();
}

void PlayControlerInput::OnDisable() {
    for (InputAction* action : Actions()) {
        action->Disable();
        action->ClearHandlers();
    }
}

void PlayControlerInput::AttachHandlers() {
    // The handlers capture a reference instead of the bare pointer and resolve it on each press,
    // so a press is dropped if the component can no longer be reached.
    const Ref<PlayControlerInput> self(this);
    const auto bind = [&self](InputAction& action, void (PlayControlerInput::*handler)()) {
        // Clearing first keeps one handler per action: binding again on a later enable replaces
        // the old one, so a press does not run twice.
        action.ClearHandlers();
        action.OnPerformed([self, handler] {
            if (PlayControlerInput* reader = self.Get()) (reader->*handler)();
        });
    };
    // Only single presses are bound. MoveDir, Throttle, HandBrake, MouseDir, AimPress and the two
    // Secondary actions are polled in ManualUpdate instead; ShootPress is both bound and polled.
    bind(InteractPress, &PlayControlerInput::_InteractPress);
    bind(JumpPress, &PlayControlerInput::_JumpPress);
    bind(CrouchPress, &PlayControlerInput::_CrouchPress);
    bind(ShootPress, &PlayControlerInput::_FirePress);
    bind(OptionsPress, &PlayControlerInput::_OptionsPress);
    bind(PhonePress, &PlayControlerInput::_PhoneToggle);
    bind(SwitchSeatPress, &PlayControlerInput::_SwitchSeat);
    bind(EmotePress, &PlayControlerInput::_EmotePress);
    bind(VehicleWeaponChange, &PlayControlerInput::_VehicleWeaponChange);
    bind(HornPress, &PlayControlerInput::_HornPress);
    bind(DisengageTrailerPress, &PlayControlerInput::_DisengageTrailer);
    bind(CycleItemsRightPress, &PlayControlerInput::CycleItemsRight);
    bind(CycleItemsLeftPress, &PlayControlerInput::CycleItemsLeft);
}

GameManager* PlayControlerInput::Hub() const {
    return GameManager::Instance(Context());
}

Player* PlayControlerInput::Local() const {
    const GameManager* hub = Hub();
    return hub ? hub->LocalCharacter() : nullptr;
}

// ---- Per frame -----------------------------------------------------------------------------

void PlayControlerInput::ManualUpdate() {
    const InputService* input = InputOf(Context());
    GameManager* hub = Hub();
    // Without device input the whole frame is skipped: the actions are not updated and the hub
    // keeps its last values.
    if (!input || !hub || !input->HasDeviceInput()) return;
    // Stands before the touch check, so the actions are kept up to date in the touch scheme as
    // well, while the hub's held values are left to the touch controls.
    for (InputAction* action : Actions()) action->Update(*input);
    if (hub->_InputType == GameManager::InputType::Touch) return;
    const Player* local = hub->LocalCharacter();
    WriteMovement(*hub, local);
    WriteButtons(*hub, local);
    WriteLook(*hub, *input);
    CycleByWheel(*hub, *input);
}

void PlayControlerInput::WriteMovement(GameManager& hub, const Player* local) {
    _dir = MoveDir.ReadVector2();
    if (local && local->TheVehicle) {
        // In an aircraft V comes from the move action's y, in other vehicles from the separate
        // Throttle action. The on-foot branch also serves a missing player and does not write
        // HandBrake.
        hub.V = InAircraft(*local) ? _dir.y : Throttle.ReadValue();
        hub.HandBrake = HandBrake.IsPressed();
    } else {
        hub.V = _dir.y;
    }
    hub.X = _dir.x;
}

void PlayControlerInput::WriteButtons(GameManager& hub, const Player* local) {
    // Over a button aim and fire keep their state, so a tap on the UI never shoots.
    if (hub.IsPointerOverUIObject()) return;
    // At the wheel aim and fire move to the Secondary actions, because the plain ones then serve
    // as throttle down and up below.
    const bool driving = local && local->OnDrivingSeat();
    hub.AimPressed = driving ? Secondary_AimPress.IsPressed() : AimPress.IsPressed();
    hub.ShootPressed = driving ? Secondary_ShootPress.IsPressed() : ShootPress.IsPressed();
    hub.ThrottleDownPressed = AimPress.IsPressed();
    hub.ThrottleUpPressed = ShootPress.IsPressed();
}

void PlayControlerInput::WriteLook(GameManager& hub, const InputService& input) {
    // A connected controller takes over the look completely; the mouse axes are read only without
    // one and with the cursor locked.
    if (input.AnyControllerConnected()) {
        const Vector2 look = MouseDir.ReadVector2();
        hub.MouseV = look.y;
        hub.MouseX = look.x;
    } else if (input.CursorLockState() == CursorLockMode::Locked) {
        // The look values are rates that the camera multiplies by the frame time, but the mouse
        // gives a distance: scaled so that a movement turns the same angle at any frame rate
        // as it does at the fixed 0.02 s step.
        const float dt = Context().Time().DeltaTime();
        // A frame of 0.01 s gives a factor of 2 and one of 0.04 s gives 0.5; multiplied by the
        // frame time again, both make 0.02 of the same mouse movement. A frame time of 0 gives no
        // look instead of a division by zero.
        const float toRate = dt > 0.0f ? kMouseLookStep / dt : 0.0f;
        hub.MouseX = input.GetAxis("Mouse X") * toRate;
        hub.MouseV = input.GetAxis("Mouse Y") * toRate;
    } else {
        // With a free cursor the look is zeroed, or the camera would go on turning at the last
        // rate.
        hub.MouseX = 0.0f;
        hub.MouseV = 0.0f;
    }
}

void PlayControlerInput::CycleByWheel(const GameManager& hub, const InputService& input) {
    // Over the UI the wheel scrolls lists instead.
    const float steps = input.MouseScrollDelta().y;
    if (steps == 0.0f || !std::isfinite(steps) || hub.IsPointerOverUIObject()) return;
    // Only the sign of the scroll counts, so -3 moves on by one slot just as -1 does.
    CycleItems(steps < 0.0f ? 1 : -1);
}

// ---- Press handlers ------------------------------------------------------------------------

void PlayControlerInput::_InteractPress() {
    if (GameManager* hub = Hub()) hub->Press_Interact();
}

void PlayControlerInput::_JumpPress() {
    if (MenuHighlightOn()) return;
    if (GameManager* hub = Hub()) hub->_JumpPress();
}

void PlayControlerInput::_CrouchPress() {
    if (Player* local = Local()) local->ToggleCrouch();
}

void PlayControlerInput::_FirePress() {
    // A blow with empty hands (RandomCombat) comes with melee combat: on foot, not over the
    // UI, not launched and without an aimable item.
}

void PlayControlerInput::_OptionsPress() {
    if (GameObject* holder = SettingsHolder.Get()) holder->SetActive(!holder->ActiveSelf());
}

void PlayControlerInput::_PhoneToggle() {
    const GameManager* hub = Hub();
    Player* local = Local();
    if (!hub || !local) return;
    const GameMode* mode = hub->ActiveMode.Get();
    const GameObject* wheel = EmoteWheel.Get();
    const bool wheelOpen = wheel && wheel->ActiveSelf();
    // This only takes the phone out: with OnPhone already set the press does nothing. A missing
    // wheel counts as closed.
    if (mode && mode->UsePhone && !local->OnPhone && !wheelOpen) local->TogglePhone();
}

void PlayControlerInput::_SwitchSeat() {
    Player* local = Local();
    // On foot there is no seat to change, so the press is ignored.
    if (local && local->TheVehicle) local->ChangeSeat();
}

void PlayControlerInput::_EmotePress() {
    const Player* local = Local();
    GameObject* wheel = EmoteWheel.Get();
    // Counterpart of the check in _PhoneToggle: the wheel does not open over the phone, nor the
    // phone over the wheel. An open wheel is left as it is, since this handler does not close it.
    if (!local || !wheel || local->TheVehicle || local->OnPhone || wheel->ActiveSelf()) return;
    wheel->SetActive(true);
}

void PlayControlerInput::_VehicleWeaponChange() {
    const Player* local = Local();
    VehicleManager* vehicle = local ? local->TheVehicle.Get() : nullptr;
    // A non-null vehicle implies a non-null local, so local needs no test of its own. Passengers
    // cannot change the weapon with this action.
    if (vehicle && local->OnDrivingSeat()) vehicle->ChangeWeapon();
}

void PlayControlerInput::_HornPress() {
    if (GameManager* hub = Hub()) hub->HornPress();
}

void PlayControlerInput::_DisengageTrailer() {
    // The trailer panel's Disengage comes with the trailers.
}

void PlayControlerInput::CycleItemsRight() {
    CycleItems(1);
}
void PlayControlerInput::CycleItemsLeft() {
    CycleItems(-1);
}

// Moves the selection by step, 1 or -1, to the next slot that can be taken, wrapping at both ends.
void PlayControlerInput::CycleItems(int step) {
    Player* local = Local();
    if (!local || local->TheItems.empty()) return;
    const int count = static_cast<int>(local->TheItems.size());
    // Empty slots (the fixed inventory's free ones) are passed over; slot 0 is never empty.
    int next = local->ActiveItem;
    // As many tries as slots are enough, because such a round always meets slot 0, where the
    // search stops. With four slots, slot 2 active and slot 3 empty, a step of 1 passes 3 and
    // takes 0.
    for (int tries = 0; tries < count; ++tries) {
        // The remainder of a negative number is negative in C++, so count is added before the
        // second remainder: from slot 0 of 4 with step -1, (-1 + 4) % 4 gives 3.
        next = ((next + step) % count + count) % count;
        if (next == 0 || local->SlotItem(next)) break;
    }
    // Through the inventory's button, so the marks of the slot buttons follow the selection.
    GameManager* hub = Hub();
    if (hub) {
        hub->PressBtn(next);
    } else {
        local->SelectItem(next);
    }
    // The showcase is optional: if the holder or its NormalInventory is missing, only its refresh
    // is left out and the selection made above stands.
    GameObject* holder = hub ? hub->TheNormalInventory.Get() : nullptr;
    if (NormalInventory* inventory = holder ? holder->GetComponent<NormalInventory>() : nullptr) {
        inventory->RefreshShowcase(next, local->TheItems[static_cast<std::size_t>(next)].Get());
    }
}

}  // namespace tess
