#include "platform/core/clock.h"

#include <algorithm>

namespace tess {

void Clock::BeginFrame(float unscaledDelta) {
    unscaledDelta = std::clamp(unscaledDelta, 0.0f, kMaximumDeltaTime);
    unscaledDeltaTime_ = unscaledDelta;
    unscaledTime_ += unscaledDelta;
    deltaTime_ = unscaledDelta * timeScale_;
    time_ += deltaTime_;
    fixedAccumulator_ += deltaTime_;
    ++frameCount_;
}

int Clock::TakeFixedSteps() {
    // A small tolerance keeps a frame time equal to the step from alternating 0 and 2 steps
    // through rounding.
    const double step = fixedDeltaTime_;
    int steps = 0;
    while (fixedAccumulator_ + 1e-7 >= step) {
        fixedAccumulator_ -= step;
        ++steps;
    }
    if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
    return steps;
}

}  // namespace tess
