/*
 * Turns binding text into compiled bindings and reads them against the input service, at most once
 * per frame number. Enable compiles the strings; Update then reads the compiled bindings, keeps
 * the longest value, shapes it by the action's type and gets the down and up flags by comparing
 * with the previous pressed state. Strings changed while the action is enabled take effect only
 * after Disable and a new Enable. Strings that cannot be parsed are set aside and the rest still
 * work.
 */
#include "platform/input/input_action.h"

#include <cmath>

#include "platform/input/controller.h"
#include "platform/input/input_service.h"
#include "platform/input/key_code.h"

namespace tess {

namespace {

// Strips spaces only, at both ends. The result is a view into the caller's text and must not
// outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Reads one "device:part" control. Only the outer ends are trimmed, so "key:left shift" keeps its
// inner space. out is written only on success.
bool ParseControl(std::string_view text, InputControl& out) {
    text = Trim(text);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view device = text.substr(0, colon);
    const std::string_view part = text.substr(colon + 1);
    using K = InputControl::Kind;
    if (device == "key") {
        const KeyCode key = KeyFromName(part);
        // None stands for an unknown name here, so no binding can ask for it.
        if (key == KeyCode::None) return false;
        out = {K::Key, static_cast<int>(key)};
        return true;
    }
    if (device == "mouse") {
        if (part == "left")
            out = {K::MouseButton, kMouseLeft};
        else if (part == "right")
            out = {K::MouseButton, kMouseRight};
        else if (part == "middle")
            out = {K::MouseButton, kMouseMiddle};
        else if (part == "delta")
            out = {K::MouseDelta, 0};
        else if (part == "scroll")
            out = {K::MouseScroll, 0};
        else
            return false;
        return true;
    }
    if (device == "pad") {
        ControllerButton button;
        ControllerAxis axis;
        // The 2-D names are matched first; whatever is left is tried as a button, then as an axis.
        // For sticks the code is 0 for left and 1 for right, which ReadControl relies on.
        if (part == "leftstick")
            out = {K::PadStick, 0};
        else if (part == "rightstick")
            out = {K::PadStick, 1};
        else if (part == "dpad")
            out = {K::PadDPad, 0};
        else if (ControllerButtonFromName(part, button))
            out = {K::PadButton, static_cast<int>(button)};
        else if (ControllerAxisFromName(part, axis))
            out = {K::PadAxis, static_cast<int>(axis)};
        else
            return false;
        return true;
    }
    return false;
}

// Splits "a,b,c" at top-level commas.
std::vector<std::string_view> SplitArgs(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Running up to and including size() closes the last piece, which has no comma after it. Empty
    // text gives one empty piece, which ParseControl then rejects.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ',') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Brings each control to one shape: keys, buttons and single axes fill x and leave y at 0, while
// mouse motion, scroll, sticks and the d-pad fill both.
Vector2 ReadControl(const InputService& in, const InputControl& c) {
    using K = InputControl::Kind;
    switch (c.kind) {
        case K::None:
            return {};
        case K::Key:
            return {in.GetKey(static_cast<KeyCode>(c.code)) ? 1.0f : 0.0f, 0.0f};
        case K::MouseButton:
            return {in.GetMouseButton(c.code) ? 1.0f : 0.0f, 0.0f};
        case K::MouseDelta:
            return in.MouseDelta();
        case K::MouseScroll:
            return in.MouseScrollDelta();
        case K::PadButton:
            return {in.GetControllerButton(static_cast<ControllerButton>(c.code)) ? 1.0f : 0.0f,
                    0.0f};
        case K::PadAxis:
            return {in.GetControllerAxis(static_cast<ControllerAxis>(c.code)), 0.0f};
        case K::PadStick:
            return in.GetControllerStick(c.code == 0);
        case K::PadDPad: {
            const auto held = [&](ControllerButton b) {
                return in.GetControllerButton(b) ? 1.0f : 0.0f;
            };
            // Opposite directions cancel to 0. The result is not shortened: right and up together
            // give (1, 1), about 1.41 long, unlike a "2d(...)" composite.
            return {held(ControllerButton::DPadRight) - held(ControllerButton::DPadLeft),
                    held(ControllerButton::DPadUp) - held(ControllerButton::DPadDown)};
        }
    }
    return {};
}

// Takes x with its sign, so a 2-D control placed inside a composite contributes its horizontal
// part only.
float Magnitude1(const InputService& in, const InputControl& c) {
    return ReadControl(in, c).x;
}

Vector2 ReadBinding(const InputService& in, const InputBinding& b) {
    switch (b.kind) {
        case InputBinding::Kind::Single:
            return ReadControl(in, b.control);
        case InputBinding::Kind::Axis1D:
            // For "1d(key:s,key:w)", W alone gives 1, S alone gives -1 and both together give 0.
            return {Magnitude1(in, b.positive) - Magnitude1(in, b.negative), 0.0f};
        case InputBinding::Kind::Axis2D: {
            Vector2 v{Magnitude1(in, b.right) - Magnitude1(in, b.left),
                      Magnitude1(in, b.up) - Magnitude1(in, b.down)};
            // Diagonals of a key composite are as long as a straight push.
            const float m = v.Magnitude();
            // W and D give (1, 1), which is scaled to about (0.71, 0.71). Shorter values, such as
            // half-pressed triggers, pass unchanged.
            return m > 1.0f ? v * (1.0f / m) : v;
        }
    }
    return {};
}

}  // namespace

// Picks the form by its prefix. out is replaced only after the whole text has parsed, so a failure
// leaves it as it was.
bool ParseInputBinding(std::string_view text, InputBinding& out) {
    text = Trim(text);
    const auto composite = [&](std::string_view prefix,
                               std::size_t count) -> std::vector<InputControl> {
        // back() needs a non-empty text; the empty check below runs before either call of this
        // lambda.
        if (text.substr(0, prefix.size()) != prefix || text.back() != ')') return {};
        // Cuts "key:s,key:w" out of "1d(key:s,key:w)". The length cannot wrap: the prefix ends in
        // '(' and the text in ')', so the text is at least one longer.
        const auto args = SplitArgs(text.substr(prefix.size(), text.size() - prefix.size() - 1));
        // An empty vector means failure. It cannot be mistaken for a result, since the counts
        // asked for are 2 and 4.
        if (args.size() != count) return {};
        std::vector<InputControl> controls(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!ParseControl(args[i], controls[i])) return {};
        }
        return controls;
    };
    if (text.empty()) return false;
    if (text.starts_with("1d(")) {
        const auto c = composite("1d(", 2);
        if (c.empty()) return false;
        out = {};
        out.kind = InputBinding::Kind::Axis1D;
        out.negative = c[0];
        out.positive = c[1];
        return true;
    }
    if (text.starts_with("2d(")) {
        const auto c = composite("2d(", 4);
        if (c.empty()) return false;
        out = {};
        out.kind = InputBinding::Kind::Axis2D;
        out.up = c[0];
        out.down = c[1];
        out.left = c[2];
        out.right = c[3];
        return true;
    }
    InputControl control;
    if (!ParseControl(text, control)) return false;
    out = {};
    out.control = control;
    return true;
}

InputAction::InputAction(std::string actionName, InputActionType actionType,
                         std::vector<std::string> actionBindings)
    : name(std::move(actionName)), type(actionType), bindings(std::move(actionBindings)) {}

void InputAction::VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("type", type);
    v.Field("bindings", bindings);
    v.Field("pressPoint", pressPoint);
}

void InputAction::Enable() {
    // A second Enable does not recompile and keeps the current state.
    if (enabled_) return;
    Compile();
    enabled_ = true;
}

// Clears the value and flags at once, so a button held at this moment ends without a released
// flag. Handlers stay registered.
void InputAction::Disable() {
    enabled_ = false;
    ResetState();
}

void InputAction::Compile() {
    compiled_.clear();
    invalid_.clear();
    for (const std::string& text : bindings) {
        InputBinding b;
        if (ParseInputBinding(text, b))
            compiled_.push_back(b);
        else
            invalid_.push_back(text);
    }
}

void InputAction::ResetState() {
    value_ = {};
    pressed_ = pressedThisFrame_ = releasedThisFrame_ = false;
}

void InputAction::Update(const InputService& input) {
    // A second evaluation in one frame would see the button as already pressed and wipe the down
    // flag. The frame is noted even while disabled, so an action enabled after its Update reads
    // input from the next frame on.
    if (lastFrame_ == input.FrameCount()) return;
    lastFrame_ = input.FrameCount();
    if (!enabled_) {
        ResetState();
        return;
    }
    Vector2 best;
    for (const InputBinding& b : compiled_) {
        const Vector2 v = ReadBinding(input, b);
        // The comparison is strict, so of two equally strong bindings the earlier one in the list
        // wins.
        if (v.Magnitude() > best.Magnitude()) best = v;
    }
    if (type != InputActionType::Vector2) best.y = 0.0f;
    // With the default pressPoint of 0.5, a trigger at 0.6 becomes 1 and one at 0.4 becomes 0. abs
    // lets a stick axis pushed to its negative side press the button too.
    if (type == InputActionType::Button) best.x = std::abs(best.x) >= pressPoint ? 1.0f : 0.0f;
    const bool wasPressed = pressed_;
    value_ = best;
    // A button's value is exactly 0 or 1 by now, so 0.5 splits the two. Other types count as
    // pressed as soon as they leave zero.
    pressed_ = best.Magnitude() >= (type == InputActionType::Button ? 0.5f : 1e-4f);
    pressedThisFrame_ = pressed_ && !wasPressed;
    releasedThisFrame_ = !pressed_ && wasPressed;
    // Fired last, so handlers that query this action already see the new value and flags.
    if (pressedThisFrame_) FirePerformed();
}

void InputAction::FirePerformed() {
    // Handlers may add or clear handlers: run the list as it was, and none after a clear.
    const std::vector<std::function<void()>> handlers = performed_;
    // The copy above still holds the functions after a clear, so only the counter can tell that
    // one happened. A handler added during the run waits for the next press.
    const std::uint64_t clears = clears_;
    for (const auto& handler : handlers) {
        if (clears_ != clears) break;
        handler();
    }
}

}  // namespace tess
