/*
 * Translates controller buttons to their binding names and names back to buttons and axes, through
 * tables indexed by enum value.
 */
#include "platform/input/controller.h"

namespace tess {

namespace {

// Entries must keep the order of ControllerButton, because the index is the enum value: "west" at
// index 2 is ControllerButton::West. Reordering only one of the two would rebind controls without
// an error.
constexpr std::array<std::string_view, kControllerButtonCount> kButtonNames = {
    "south",         "east",   "west",           "north",           "back",
    "guide",         "start",  "leftstickpress", "rightstickpress", "leftshoulder",
    "rightshoulder", "dpadup", "dpaddown",       "dpadleft",        "dpadright"};
constexpr std::array<std::string_view, kControllerAxisCount> kAxisNames = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

}  // namespace

std::string_view ControllerButtonName(ControllerButton button) {
    const int index = static_cast<int>(button);
    // Count and out-of-range casts give an empty view instead of an index past the table.
    return (index >= 0 && index < kControllerButtonCount)
               ? kButtonNames[static_cast<std::size_t>(index)]
               : std::string_view{};
}

bool ControllerButtonFromName(std::string_view name, ControllerButton& out) {
    // The match is exact and case-sensitive; when nothing matches, out keeps its old value.
    for (int i = 0; i < kControllerButtonCount; ++i) {
        if (kButtonNames[static_cast<std::size_t>(i)] == name) {
            out = static_cast<ControllerButton>(i);
            return true;
        }
    }
    return false;
}

bool ControllerAxisFromName(std::string_view name, ControllerAxis& out) {
    for (int i = 0; i < kControllerAxisCount; ++i) {
        if (kAxisNames[static_cast<std::size_t>(i)] == name) {
            out = static_cast<ControllerAxis>(i);
            return true;
        }
    }
    return false;
}

}  // namespace tess
