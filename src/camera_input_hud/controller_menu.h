#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/input/input_action.h"

namespace tess {

class Button;
class GameObject;
class InputField;
class ScrollView;

// Marks the button a menu panel selects first.
class ControllerDefaultBtn final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
};

// Marks a highlight frame of the controller selection.
class ControllerHighlight final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
};

class ControllerIput;

// One menu panel that a controller can walk: its buttons and input fields, collected 0.5 s
// after it is shown and again whenever the number of buttons under it changes.
class ControllerBtns final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The panel's buttons, then the extra ones, then its input fields.
    std::vector<GameObject*> GetTargets() const;
    void Refresh();

    bool UseDpad = false;
    std::vector<Ref<Button>> Btns;
    std::vector<Ref<Button>> ExtraBtns;
    std::vector<Ref<InputField>> InputFieleds;
    bool isrefresh = false;

private:
    Routine RefreshLater();
    std::size_t CountButtons() const;
    std::size_t seenButtons_ = 0;
};

// Moves a highlight frame over the targets of the open menu panel with the direction pad or
// a stick, and clicks the highlighted one on the confirm press, while a gamepad is connected.
class ControllerIput final : public Behaviour {
public:
    static constexpr double kRepeatSeconds = 0.3;
    static constexpr double kFreezeSeconds = 1.0;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void UpdateController(ControllerBtns& Which);
    void Reset_();
    void ChangeActive(GameObject* Which, Vector2 __Dir);
    GameObject* ClosestTarget(Vector2 _Dir) const;
    void ScrollRectUpdate(ScrollView& Which, Vector2 __Dir);
    void ButtonPress();

    std::vector<Ref<GameObject>> Targets;
    InputAction _ButtonPress{"Confirm", InputActionType::Button, {"pad:south"}};
    InputAction Joystick{"Navigate", InputActionType::Vector2, {"pad:leftstick"}};
    InputAction Dpad{"NavigatePad", InputActionType::Vector2, {"pad:dpad"}};
    Vector2 Dir;
    Ref<GameObject> ActiveTarget;
    std::vector<Ref<GameObject>> SelectHighlight;
    double timestamp = 0.0;
    double changetimesamp = 0.0;
    Ref<ControllerBtns> _Controllerbtn;
    bool HighlightOn = false;

private:
    void ShowHighlights(bool shown);
    void FollowSelection();
    // Screen centre of a UI object; false when it is not laid out.
    bool CentreOf(const GameObject& object, Vector2& out) const;
    double Now() const;
};

}  // namespace tess
