/*
 * Turns one SDL event at a time into the input layer's own event, or into nothing when the layer
 * has no use for it. The translator switches on the event type and hands keys, buttons, axes and
 * fingers to small mapping helpers, some of which can reject the event themselves. Positions and
 * mouse movement are flipped from SDL's y-down to y-up on the way. No state is kept between calls,
 * so the result depends only on the event and the window size passed in.
 */
#include "platform/window/sdl_input_translator.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tess {

namespace {

// Keys that do not belong to one of the consecutive runs handled by arithmetic in KeyFromScancode.
// The top-row 0 is here because SDL places it after 9, outside the 1..9 run. The array size must
// follow the rows: too small fails to compile, too large adds zeroed pairs.
constexpr std::array<std::pair<SDL_Scancode, KeyCode>, 50> kNamedKeys{{
    {SDL_SCANCODE_KP_0, KeyCode::Keypad0},
    {SDL_SCANCODE_KP_1, KeyCode::Keypad1},
    {SDL_SCANCODE_KP_2, KeyCode::Keypad2},
    {SDL_SCANCODE_KP_3, KeyCode::Keypad3},
    {SDL_SCANCODE_KP_4, KeyCode::Keypad4},
    {SDL_SCANCODE_KP_5, KeyCode::Keypad5},
    {SDL_SCANCODE_KP_6, KeyCode::Keypad6},
    {SDL_SCANCODE_KP_7, KeyCode::Keypad7},
    {SDL_SCANCODE_KP_8, KeyCode::Keypad8},
    {SDL_SCANCODE_KP_9, KeyCode::Keypad9},
    {SDL_SCANCODE_KP_PLUS, KeyCode::KeypadPlus},
    {SDL_SCANCODE_KP_MINUS, KeyCode::KeypadMinus},
    {SDL_SCANCODE_KP_MULTIPLY, KeyCode::KeypadMultiply},
    {SDL_SCANCODE_KP_DIVIDE, KeyCode::KeypadDivide},
    {SDL_SCANCODE_KP_ENTER, KeyCode::KeypadEnter},
    {SDL_SCANCODE_KP_PERIOD, KeyCode::KeypadPeriod},
    {SDL_SCANCODE_SPACE, KeyCode::Space},
    {SDL_SCANCODE_RETURN, KeyCode::Return},
    {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
    {SDL_SCANCODE_TAB, KeyCode::Tab},
    {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
    {SDL_SCANCODE_DELETE, KeyCode::Delete},
    {SDL_SCANCODE_INSERT, KeyCode::Insert},
    {SDL_SCANCODE_HOME, KeyCode::Home},
    {SDL_SCANCODE_END, KeyCode::End},
    {SDL_SCANCODE_PAGEUP, KeyCode::PageUp},
    {SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
    {SDL_SCANCODE_UP, KeyCode::UpArrow},
    {SDL_SCANCODE_DOWN, KeyCode::DownArrow},
    {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
    {SDL_SCANCODE_RIGHT, KeyCode::RightArrow},
    {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
    {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
    {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
    {SDL_SCANCODE_RCTRL, KeyCode::RightControl},
    {SDL_SCANCODE_LALT, KeyCode::LeftAlt},
    {SDL_SCANCODE_RALT, KeyCode::RightAlt},
    {SDL_SCANCODE_MINUS, KeyCode::Minus},
    {SDL_SCANCODE_EQUALS, KeyCode::Equals},
    {SDL_SCANCODE_LEFTBRACKET, KeyCode::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, KeyCode::RightBracket},
    {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote},
    {SDL_SCANCODE_COMMA, KeyCode::Comma},
    {SDL_SCANCODE_PERIOD, KeyCode::Period},
    {SDL_SCANCODE_SLASH, KeyCode::Slash},
    {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash},
    {SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
    {SDL_SCANCODE_CAPSLOCK, KeyCode::CapsLock},
    {SDL_SCANCODE_0, KeyCode::Alpha0},
}};

// Works only while KeyCode numbers the letters, Alpha1 to Alpha9 and F1 to F12 consecutively, in
// the same order as SDL. Reordering that enum would silently remap keys.
KeyCode Offset(KeyCode first, int steps) {
    return static_cast<KeyCode>(static_cast<int>(first) + steps);
}

// SDL counts mouse buttons from 1 (left, middle, right); the input layer from 0 (left,
// right, middle).
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return kMouseLeft;
        case SDL_BUTTON_RIGHT:
            return kMouseRight;
        case SDL_BUTTON_MIDDLE:
            return kMouseMiddle;
        default:
            // Extra buttons just move down by one, so SDL's button 4 becomes 3. The cap keeps a
            // mouse with many buttons within kMouseButtonCount; those past the end share the last
            // index.
            return std::min<int>(sdlButton - 1, kMouseButtonCount - 1);
    }
}

// Face buttons are named by position: SDL's A is the bottom one, hence South. Buttons without a
// counterpart give nullopt, and TranslateSdlEvent then drops the event.
std::optional<ControllerButton> ButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return ControllerButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return ControllerButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return ControllerButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return ControllerButton::North;
        case SDL_CONTROLLER_BUTTON_BACK:
            return ControllerButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return ControllerButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return ControllerButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return ControllerButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return ControllerButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return ControllerButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return ControllerButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return ControllerButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return ControllerButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return ControllerButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return ControllerButton::DPadRight;
        default:
            return std::nullopt;
    }
}

std::optional<ControllerAxis> AxisFromSdl(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return ControllerAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return ControllerAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return ControllerAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return ControllerAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return ControllerAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return ControllerAxis::RightTrigger;
        default:
            return std::nullopt;
    }
}

// Only y changes: in a window 720 high, a point 100 below the top edge ends up 620 above the
// bottom edge.
Vector2 FromTopLeft(float x, float y, WindowPixels window) {
    return {x, static_cast<float>(window.height) - y};
}

std::optional<InputEvent> Key(const SDL_KeyboardEvent& key, bool down) {
    // SDL sends further key-downs while a key is held; dropping them leaves one KeyDown for each
    // press.
    if (key.repeat) return std::nullopt;
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.key = KeyFromScancode(key.keysym.scancode);
    // Press and release go through the same lookup, so a key without a name produces neither
    // event.
    if (e.key == KeyCode::None) return std::nullopt;
    return e;
}

std::optional<InputEvent> Finger(const SDL_TouchFingerEvent& finger, InputEvent::Kind kind,
                                 WindowPixels window) {
    InputEvent e;
    e.kind = kind;
    // The finger id travels as the device, which lets the down, move and up events of one touch be
    // matched while other fingers are on the screen.
    e.device = static_cast<std::int64_t>(finger.fingerId);
    // SDL gives touches as fractions of the window. At 1280x720, a finger at (0.25, 0.25) becomes
    // x 320 and y 180 from the top, then 540 from the bottom. Clamping keeps a fraction outside
    // 0..1 at the window's edge.
    const float x = Clamp01(finger.x) * static_cast<float>(window.width);
    const float y = Clamp01(finger.y) * static_cast<float>(window.height);
    e.position = FromTopLeft(x, y, window);
    return e;
}

}  // namespace

KeyCode KeyFromScancode(int scancode) {
    // Letters are consecutive in SDL, so the offset from A carries over: C is two steps on and
    // gives KeyCode::A plus 2. Scancodes name physical places, so the result does not follow the
    // user's keyboard layout.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return Offset(KeyCode::A, scancode - SDL_SCANCODE_A);
    }
    // SDL puts 1..9 before 0 on the top row.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return Offset(KeyCode::Alpha1, scancode - SDL_SCANCODE_1);
    }
    // The run stops at F12 because SDL's codes for F13 and above are not adjacent to it.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return Offset(KeyCode::F1, scancode - SDL_SCANCODE_F1);
    }
    for (const auto& [sdl, key] : kNamedKeys) {
        if (sdl == scancode) return key;
    }
    // Callers rely on None to recognise a key without a name; Key() turns it into no event.
    return KeyCode::None;
}

float ControllerAxisValue(ControllerAxis axis, int raw) {
    // Dividing by 32767 makes a full positive push exactly 1. The negative end, -32768, comes out
    // slightly beyond -1, which is why the stick cases clamp again after the division.
    const float v = static_cast<float>(std::clamp(raw, -32768, 32767)) / 32767.0f;
    switch (axis) {
        case ControllerAxis::LeftY:
        case ControllerAxis::RightY:
            return Clamp(-v, -1.0f, 1.0f);  // SDL's +y is pulled back
        case ControllerAxis::LeftTrigger:
        case ControllerAxis::RightTrigger:
            // Triggers rest at 0 and have no negative half, so a negative reading counts as
            // released; a raw 16384 gives about 0.5.
            return Clamp01(v);
        default:
            return Clamp(v, -1.0f, 1.0f);
    }
}

// The window size must be in the units of SDL's mouse coordinates, which are window units and not
// drawable pixels. On a high-density screen the drawable size would put the flipped y in the wrong
// place.
std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& event, WindowPixels window) {
    InputEvent e;
    switch (event.type) {
        case SDL_KEYDOWN:
            return Key(event.key, true);
        case SDL_KEYUP:
            return Key(event.key, false);
        case SDL_TEXTINPUT:
            e.kind = InputEvent::Kind::Text;
            // Text comes separately from key events, as UTF-8 with layout and modifiers already
            // applied. One key press can therefore produce both a KeyDown and a Text event.
            e.text = event.text.text;
            return e;
        case SDL_MOUSEMOTION:
            // SdlGlWindow::Open already turns these events off by hint, but a hint can be
            // overridden from the environment. Without this check a touch could then arrive twice,
            // as a finger and as a mouse.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            e.kind = InputEvent::Kind::MouseMove;
            e.position = FromTopLeft(static_cast<float>(event.motion.x),
                                     static_cast<float>(event.motion.y), window);
            // Relative motion needs only the sign of y changed, not the window height: moving the
            // mouse up by 5 gives yrel -5 and a delta of +5.
            e.delta = {static_cast<float>(event.motion.xrel),
                       -static_cast<float>(event.motion.yrel)};
            return e;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            e.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseButtonDown
                                                       : InputEvent::Kind::MouseButtonUp;
            e.button = MouseButton(event.button.button);
            e.position = FromTopLeft(static_cast<float>(event.button.x),
                                     static_cast<float>(event.button.y), window);
            return e;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            // With a flipped wheel SDL reports the opposite signs, so multiplying by -1 restores
            // the usual direction. The precise values keep the fractions of a notch that smooth
            // wheels and touchpads send.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.kind = InputEvent::Kind::MouseWheel;
            e.delta = {event.wheel.preciseX * flip, event.wheel.preciseY * flip};
            return e;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            e.kind = InputEvent::Kind::ControllerRemoved;
            // For a removal this is the joystick's instance id, the same number that axis and
            // button events carry.
            e.device = event.cdevice.which;
            return e;
        case SDL_CONTROLLERAXISMOTION: {
            const auto axis = AxisFromSdl(event.caxis.axis);
            if (!axis) return std::nullopt;
            e.kind = InputEvent::Kind::ControllerAxis;
            e.device = event.caxis.which;
            // Axis events reuse the button field for the axis number, so a reader must check the
            // kind before interpreting it.
            e.button = static_cast<int>(*axis);
            e.value = ControllerAxisValue(*axis, event.caxis.value);
            return e;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const auto button = ButtonFromSdl(event.cbutton.button);
            if (!button) return std::nullopt;
            e.kind = event.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Kind::ControllerButtonDown
                                                            : InputEvent::Kind::ControllerButtonUp;
            e.device = event.cbutton.which;
            e.button = static_cast<int>(*button);
            return e;
        }
        case SDL_FINGERDOWN:
            return Finger(event.tfinger, InputEvent::Kind::TouchDown, window);
        case SDL_FINGERMOTION:
            return Finger(event.tfinger, InputEvent::Kind::TouchMove, window);
        case SDL_FINGERUP:
            return Finger(event.tfinger, InputEvent::Kind::TouchUp, window);
        case SDL_WINDOWEVENT:
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return std::nullopt;
            e.kind = InputEvent::Kind::FocusLost;
            return e;
        default:
            return std::nullopt;
    }
}

}  // namespace tess
