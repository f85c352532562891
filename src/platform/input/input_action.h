#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class InputService;

enum class InputActionType { Button, Value, Vector2 };

template <>
struct EnumNames<InputActionType> {
    static constexpr std::array<std::string_view, 3> Names = {"Button", "Value", "Vector2"};
};

// One control of a binding, compiled from its text.
struct InputControl {
    enum class Kind {
        None,
        Key,
        MouseButton,
        MouseDelta,
        MouseScroll,
        PadButton,
        PadAxis,
        PadStick,
        PadDPad
    };
    Kind kind = Kind::None;
    int code = 0;  // key, mouse button, controller button or axis; stick: 0 left, 1 right
};

// A compiled binding: one control, or a composite of buttons read as a 1-D or 2-D value.
struct InputBinding {
    enum class Kind { Single, Axis1D, Axis2D };
    Kind kind = Kind::Single;
    InputControl control;
    InputControl negative, positive;     // Axis1D
    InputControl up, down, left, right;  // Axis2D
};

// Binding text (scene data), one control per string:
//   "key:space", "key:left shift"       a key by its name (key_code.h)
//   "mouse:left" / "right" / "middle"    a mouse button; "mouse:delta", "mouse:scroll" 2-D
//   "pad:south" ... "pad:dpadright"      a controller button (controller.h)
//   "pad:lefttrigger", "pad:leftx" ...   a controller axis; "pad:leftstick", "pad:rightstick",
//                                        "pad:dpad" 2-D
//   "1d(key:s,key:w)"                    negative, positive
//   "2d(key:w,key:s,key:a,key:d)"        up, down, left, right
// Returns false for text it cannot read.
bool ParseInputBinding(std::string_view text, InputBinding& out);

// A device-independent input action (jump, fire, move): a type and a list of bindings.
// The owner calls Update once per frame; it reads every binding, keeps the strongest value,
// and fires the performed handlers when a button action goes down.
class InputAction {
public:
    InputAction() = default;
    InputAction(std::string name, InputActionType type, std::vector<std::string> bindings);

    void VisitFields(FieldVisitor& v);

    void Enable();
    void Disable();
    bool Enabled() const { return enabled_; }

    void Update(const InputService& input);

    float ReadValue() const { return value_.x; }
    Vector2 ReadVector2() const { return value_; }
    bool IsPressed() const { return pressed_; }
    bool WasPressedThisFrame() const { return pressedThisFrame_; }
    bool WasReleasedThisFrame() const { return releasedThisFrame_; }

    // Handlers run from Update in the frame a button action goes down (value actions: the
    // frame their value leaves zero).
    void OnPerformed(std::function<void()> handler) { performed_.push_back(std::move(handler)); }
    void ClearHandlers() {
        performed_.clear();
        ++clears_;
    }

    // Bindings that could not be read (kept so a designer can see the typo).
    const std::vector<std::string>& InvalidBindings() const { return invalid_; }

    std::string name;
    InputActionType type = InputActionType::Button;
    std::vector<std::string> bindings;
    // A button counts as pressed from this magnitude on (triggers, sticks bound to buttons).
    float pressPoint = 0.5f;

private:
    void Compile();
    void ResetState();
    void FirePerformed();

    bool enabled_ = false;
    std::vector<InputBinding> compiled_;
    std::vector<std::string> invalid_;
    std::vector<std::function<void()>> performed_;
    // Counts ClearHandlers calls, so a firing stops once a handler cleared the list.
    std::uint64_t clears_ = 0;
    Vector2 value_;
    bool pressed_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    std::int64_t lastFrame_ = -1;
};

}  // namespace tess
