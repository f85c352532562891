#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tess {

// Game controller elements in the standard layout (face buttons by position: South is the
// bottom face button).
enum class ControllerAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class ControllerButton {
    South,
    East,
    West,
    North,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};

inline constexpr int kControllerAxisCount = static_cast<int>(ControllerAxis::Count);
inline constexpr int kControllerButtonCount = static_cast<int>(ControllerButton::Count);

// Sticks inside this radius read as centred; outside it they are rescaled to 0..1 again so
// that a small push still gives a small value.
inline constexpr float kStickDeadZone = 0.19f;
inline constexpr float kTriggerDeadZone = 0.05f;

// Binding names: "south", "east", "west", "north", "back", "guide", "start",
// "leftstickpress", "rightstickpress", "leftshoulder", "rightshoulder", "dpadup",
// "dpaddown", "dpadleft", "dpadright"; axes "leftx", "lefty", "rightx", "righty",
// "lefttrigger", "righttrigger".
std::string_view ControllerButtonName(ControllerButton button);
bool ControllerButtonFromName(std::string_view name, ControllerButton& out);
bool ControllerAxisFromName(std::string_view name, ControllerAxis& out);

// The state of one connected controller, as the input service keeps it.
struct ControllerState {
    int deviceId = 0;  // the device layer's instance id
    std::string name;
    // Raw values: sticks -1..1 with +y up (pushed forward), triggers 0..1.
    std::array<float, kControllerAxisCount> axes{};
    std::array<bool, kControllerButtonCount> held{};
    std::array<bool, kControllerButtonCount> down{};
    std::array<bool, kControllerButtonCount> up{};
};

}  // namespace tess
