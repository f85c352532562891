/*
 * Computes named axis values from keys, mouse and controller by way of a table of definitions.
 * Step advances the smoothed value of key axes and is meant to run once per frame; Value then
 * picks the strongest definition sharing the requested name. Both go through RawOf for unsmoothed
 * input, and a parallel array holds the smoothing state by definition index.
 */
#include "platform/input/input_axes.h"

#include <cmath>

#include "platform/core/math.h"
#include "platform/input/input_service.h"

namespace tess {

AxisTable::AxisTable() {
    SetDefinitions(DefaultDefinitions());
}

// Replacing the table resets all smoothing to 0 and keeps smoothed_ the same length as
// definitions_, which Step and Value rely on when indexing both.
void AxisTable::SetDefinitions(std::vector<AxisDefinition> definitions) {
    definitions_ = std::move(definitions);
    smoothed_.assign(definitions_.size(), 0.0f);
}

// Horizontal and Vertical appear twice, once for keys and once for the left stick, and Value
// merges them by name. Mouse sensitivity of 0.1 turns 10 pixels of motion into 1.0.
std::vector<AxisDefinition> AxisTable::DefaultDefinitions() {
    using S = AxisDefinition::Source;
    std::vector<AxisDefinition> d;
    AxisDefinition horizontal{"Horizontal",        S::Keys,    KeyCode::LeftArrow,
                              KeyCode::RightArrow, KeyCode::A, KeyCode::D};
    AxisDefinition vertical{"Vertical",       S::Keys,    KeyCode::DownArrow,
                            KeyCode::UpArrow, KeyCode::S, KeyCode::W};
    d.push_back(horizontal);
    d.push_back(vertical);
    AxisDefinition padX{"Horizontal", S::Controller};
    padX.controllerAxis = ControllerAxis::LeftX;
    AxisDefinition padY{"Vertical", S::Controller};
    padY.controllerAxis = ControllerAxis::LeftY;
    d.push_back(padX);
    d.push_back(padY);
    AxisDefinition mouseX{"Mouse X", S::MouseX};
    mouseX.sensitivity = 0.1f;
    AxisDefinition mouseY{"Mouse Y", S::MouseY};
    mouseY.sensitivity = 0.1f;
    AxisDefinition wheel{"Mouse ScrollWheel", S::MouseWheel};
    wheel.sensitivity = 0.1f;
    d.push_back(mouseX);
    d.push_back(mouseY);
    d.push_back(wheel);
    return d;
}

float AxisTable::RawOf(const InputService& input, const AxisDefinition& d) const {
    float v = 0.0f;
    switch (d.source) {
        case AxisDefinition::Source::Keys: {
            const bool neg = input.GetKey(d.negative) || input.GetKey(d.altNegative);
            const bool pos = input.GetKey(d.positive) || input.GetKey(d.altPositive);
            // Main and alternative keys count as one, so holding both still gives 1; opposite
            // directions cancel to 0.
            v = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
            break;
        }
        case AxisDefinition::Source::MouseX:
            v = input.MouseDelta().x * d.sensitivity;
            break;
        case AxisDefinition::Source::MouseY:
            v = input.MouseDelta().y * d.sensitivity;
            break;
        case AxisDefinition::Source::MouseWheel:
            v = input.MouseScrollDelta().y * d.sensitivity;
            break;
        case AxisDefinition::Source::Controller:
            // Controller axes skip the sensitivity factor, though invert below still applies.
            v = input.GetControllerAxis(d.controllerAxis);
            break;
    }
    return d.invert ? -v : v;
}

void AxisTable::Step(const InputService& input, float dt) {
    for (std::size_t i = 0; i < definitions_.size(); ++i) {
        const AxisDefinition& d = definitions_[i];
        if (d.source != AxisDefinition::Source::Keys) continue;
        const float target = RawOf(input, d);
        float& v = smoothed_[i];
        // A target of 0 also arises when opposite keys are held, so the axis then falls back at
        // the gravity rate too.
        if (target == 0.0f) {
            v = MoveTowards(v, 0.0f, d.gravity * dt);
        } else {
            // With v = 0.8, target -1, sensitivity 3 and dt = 0.1, snap restarts from 0 and
            // reaches -0.3; without it the value would only fall to 0.5.
            if (d.snap && v * target < 0.0f) v = 0.0f;
            v = MoveTowards(v, target, d.sensitivity * dt);
        }
    }
}

// Compares magnitudes but returns the signed value: keys at 0.3 and a stick at -0.6 give -0.6. On
// a tie the earlier definition wins, and an unknown name reads as 0.
float AxisTable::Value(const InputService& input, std::string_view name, bool raw) const {
    float best = 0.0f;
    for (std::size_t i = 0; i < definitions_.size(); ++i) {
        const AxisDefinition& d = definitions_[i];
        if (d.name != name) continue;
        // Only key axes have smoothing state, so raw makes no difference for mouse and controller
        // sources.
        const bool smooth = !raw && d.source == AxisDefinition::Source::Keys;
        const float v = smooth ? smoothed_[i] : RawOf(input, d);
        if (std::abs(v) > std::abs(best)) best = v;
    }
    return best;
}

}  // namespace tess
