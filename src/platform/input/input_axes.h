#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input/controller.h"
#include "platform/input/key_code.h"

namespace tess {

class InputService;

// One source of a named axis. Several definitions may share a name; the axis then reads the
// one of largest magnitude (keys or the left stick, whichever is pushed further).
struct AxisDefinition {
    enum class Source { Keys, MouseX, MouseY, MouseWheel, Controller };

    std::string name;
    Source source = Source::Keys;
    KeyCode negative = KeyCode::None;
    KeyCode positive = KeyCode::None;
    KeyCode altNegative = KeyCode::None;
    KeyCode altPositive = KeyCode::None;
    ControllerAxis controllerAxis = ControllerAxis::LeftX;
    // Keys: units per second towards the pressed direction, and back to 0 when released.
    // Mouse: value per pixel (per wheel step) of motion this frame.
    float sensitivity = 3.0f;
    float gravity = 3.0f;
    // Keys: pressing the opposite direction jumps through 0 at once.
    bool snap = true;
    bool invert = false;
};

// The axis table ("Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel" by
// default) with the smoothing state of the key axes.
class AxisTable {
public:
    AxisTable();

    void SetDefinitions(std::vector<AxisDefinition> definitions);
    const std::vector<AxisDefinition>& Definitions() const { return definitions_; }
    // The built-in table: WASD and the arrows with the left stick, and the mouse.
    static std::vector<AxisDefinition> DefaultDefinitions();

    // Advances the key smoothing by one frame of `dt` seconds of real time.
    void Step(const InputService& input, float dt);
    float Value(const InputService& input, std::string_view name, bool raw) const;

private:
    float RawOf(const InputService& input, const AxisDefinition& d) const;

    std::vector<AxisDefinition> definitions_;
    std::vector<float> smoothed_;  // one per definition (keys only)
};

}  // namespace tess
