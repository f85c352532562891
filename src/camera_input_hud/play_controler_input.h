#pragma once

#include <array>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/input/input_action.h"

namespace tess {

class GameManager;
class InputService;
class Player;

// The keyboard, mouse and controller reader: turns its input actions into the hub's shared
// control values and runs the press handlers. The hub calls ManualUpdate from InputMan, so
// the values are this frame's before the walking clamp and the characters read them. The
// bindings of every action are scene data.
class PlayControlerInput final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void ManualUpdate();

    // ---- Press handlers ----
    void _InteractPress();
    void _JumpPress();
    void _CrouchPress();
    void _FirePress();
    void _OptionsPress();
    void _PhoneToggle();
    void _SwitchSeat();
    void _EmotePress();
    void _VehicleWeaponChange();
    void _HornPress();
    void _DisengageTrailer();
    // Next and previous item of the local player, wrapping at both ends: the cycle presses
    // and the mouse wheel (a step down is the next item).
    void CycleItemsRight();
    void CycleItemsLeft();

    Vector2 _dir;
    InputAction MoveDir;
    InputAction Throttle;
    InputAction HandBrake;
    InputAction MouseDir;
    InputAction InteractPress;
    InputAction JumpPress;
    InputAction CrouchPress;
    InputAction AimPress;
    InputAction ShootPress;
    InputAction OptionsPress;
    InputAction PhonePress;
    InputAction SwitchSeatPress;
    InputAction EmotePress;
    InputAction VehicleWeaponChange;
    InputAction Secondary_AimPress;
    InputAction Secondary_ShootPress;
    InputAction HornPress;
    InputAction DisengageTrailerPress;
    InputAction CycleItemsRightPress;
    InputAction CycleItemsLeftPress;
    // The settings screen's holder (toggled by the options press) and the emote wheel.
    Ref<GameObject> SettingsHolder;
    Ref<GameObject> EmoteWheel;

private:
    std::array<InputAction*, 20> Actions();
    void AttachHandlers();
    void WriteMovement(GameManager& hub, const Player* local);
    void WriteButtons(GameManager& hub, const Player* local);
    void WriteLook(GameManager& hub, const InputService& input);
    void CycleByWheel(const GameManager& hub, const InputService& input);
    GameManager* Hub() const;
    Player* Local() const;
    void CycleItems(int step);
    // The controller menu highlight takes the jump press while it is on; it comes with the
    // controller menu navigation.
    bool MenuHighlightOn() const { return false; }
};

}  // namespace tess
