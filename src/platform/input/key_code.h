#pragma once

#include <string_view>

namespace tess {

// Keyboard keys by position on a US layout (the top-row digits and the keypad are apart),
// independent of the device layer.
enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPlus,
    KeypadMinus,
    KeypadMultiply,
    KeypadDivide,
    KeypadEnter,
    KeypadPeriod,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Semicolon,
    Quote,
    Comma,
    Period,
    Slash,
    Backslash,
    BackQuote,
    CapsLock,
    Count
};

inline constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

// Lower-case names used by bindings and axis tables: "a", "1" (top row), "keypad 1",
// "keypad +", "f11", "space", "return", "left shift", "page up", "up" (arrow), ...
std::string_view KeyName(KeyCode key);
// KeyCode::None for an unknown name.
KeyCode KeyFromName(std::string_view name);
// Letters (either case) and top-row digits; KeyCode::None for anything else.
KeyCode KeyFromChar(char c);

// Mouse buttons as numbered by the input API.
inline constexpr int kMouseLeft = 0;
inline constexpr int kMouseRight = 1;
inline constexpr int kMouseMiddle = 2;
inline constexpr int kMouseButtonCount = 5;

}  // namespace tess
