/*
 * Rounds each frame's length to whole microseconds and banks the scaled part, which TakeFixedSteps
 * then pays out as physics steps.
 */
#include "platform/core/clock.h"

#include <algorithm>
#include <cmath>

namespace tess {

std::int64_t Clock::Microseconds(double seconds) {
    return std::llround(seconds * 1e6);
}

void Clock::SetFixedDeltaTime(float step) {
    // Without this floor, a zero step would keep the loop in TakeFixedSteps from ending.
    fixedStep_ = std::max<std::int64_t>(Microseconds(step), 100);
}

void Clock::BeginFrame(float unscaledDelta) {
    unscaledDelta = std::clamp(unscaledDelta, 0.0f, kMaximumDeltaTime);
    const std::int64_t unscaled = Microseconds(unscaledDelta);
    const std::int64_t scaled = Microseconds(static_cast<double>(unscaled) / 1e6 * timeScale_);
    unscaledDeltaTime_ = static_cast<float>(Seconds(unscaled));
    unscaledTime_ += unscaled;
    deltaTime_ = static_cast<float>(Seconds(scaled));
    time_ += scaled;
    fixedAccumulator_ += scaled;
    ++frameCount_;
}

int Clock::TakeFixedSteps() {
    int steps = 0;
    // What is left carries over: 50000 banked at a step of 20000 gives 2 steps and keeps 10000.
    while (fixedAccumulator_ >= fixedStep_) {
        fixedAccumulator_ -= fixedStep_;
        ++steps;
    }
    return steps;
}

}  // namespace tess
