/*
 * Converts between keys, their text names and typed characters. The names sit in one table indexed
 * by the KeyCode value, which KeyName reads directly and KeyFromName searches, so both directions
 * agree; KeyFromChar works by enum arithmetic instead.
 */
#include "platform/input/key_code.h"

#include <array>
#include <cctype>

namespace tess {

namespace {

// The order must match KeyCode entry by entry: "a" is at index 1 as KeyCode::A is 1. A key added
// in the middle of the enum needs its name at the same place, or all later names shift.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "none",       "a",           "b",         "c",
    "d",          "e",           "f",         "g",
    "h",          "i",           "j",         "k",
    "l",          "m",           "n",         "o",
    "p",          "q",           "r",         "s",
    "t",          "u",           "v",         "w",
    "x",          "y",           "z",         "0",
    "1",          "2",           "3",         "4",
    "5",          "6",           "7",         "8",
    "9",          "keypad 0",    "keypad 1",  "keypad 2",
    "keypad 3",   "keypad 4",    "keypad 5",  "keypad 6",
    "keypad 7",   "keypad 8",    "keypad 9",  "keypad +",
    "keypad -",   "keypad *",    "keypad /",  "keypad enter",
    "keypad .",   "f1",          "f2",        "f3",
    "f4",         "f5",          "f6",        "f7",
    "f8",         "f9",          "f10",       "f11",
    "f12",        "space",       "return",    "escape",
    "tab",        "backspace",   "delete",    "insert",
    "home",       "end",         "page up",   "page down",
    "up",         "down",        "left",      "right",
    "left shift", "right shift", "left ctrl", "right ctrl",
    "left alt",   "right alt",   "-",         "=",
    "[",          "]",           ";",         "'",
    ",",          ".",           "/",         "\\",
    "`",          "caps lock",
};

}  // namespace

std::string_view KeyName(KeyCode key) {
    const int index = static_cast<int>(key);
    if (index < 0 || index >= kKeyCount) return "none";
    return kNames[static_cast<std::size_t>(index)];
}

KeyCode KeyFromName(std::string_view name) {
    // Starts after "none", which falls through to None anyway. The match is exact, so "A" is not
    // found.
    for (int i = 1; i < kKeyCount; ++i) {
        if (kNames[static_cast<std::size_t>(i)] == name) return static_cast<KeyCode>(i);
    }
    return KeyCode::None;
}

KeyCode KeyFromChar(char c) {
    // The cast matters because std::tolower is undefined for negative values other than EOF.
    const int lower = std::tolower(static_cast<unsigned char>(c));
    // Relies on A to Z, and Alpha0 to Alpha9 below, being consecutive in the enum: 'd' gives 1 +
    // 3, which is KeyCode::D.
    if (lower >= 'a' && lower <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (lower - 'a'));
    if (c >= '0' && c <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    return KeyCode::None;
}

}  // namespace tess
