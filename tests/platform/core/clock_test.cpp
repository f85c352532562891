#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// Frames of the fixed step, given as the float the frame loop passes.
void RunSteps(Clock& clock, int steps) {
    for (int i = 0; i < steps; ++i) {
        clock.BeginFrame(clock.FixedDeltaTime() / clock.TimeScale());
        clock.TakeFixedSteps();
    }
}

TEST(Clock, FiftyFixedStepsAreExactlyOneSecond) {
    Clock clock;
    RunSteps(clock, 50);
    EXPECT_EQ(clock.Time(), 1.0);
    RunSteps(clock, 50 * 3600);
    EXPECT_EQ(clock.Time(), 3601.0);  // no drift over an hour
}

// A deadline of `interval` seconds is reached on the step that reaches it, not one later,
// whether the interval is a float field or a double constant and wherever the clock stands.
TEST(Clock, ADeadlineIsReachedOnItsStep) {
    struct Case {
        double interval;
        int steps;
    };
    const Case cases[] = {{0.1f, 5}, {0.12f, 6}, {0.3f, 15}, {0.9f, 45}, {2.0f, 100}, {0.1, 5}};
    for (const Case& c : cases) {
        for (int start : {0, 7, 1234}) {
            SCOPED_TRACE(testing::Message() << c.interval << " from step " << start);
            Clock clock;
            RunSteps(clock, start);
            const double deadline = clock.After(c.interval);
            RunSteps(clock, c.steps - 1);
            EXPECT_LT(clock.Time(), deadline);
            RunSteps(clock, 1);
            EXPECT_GE(clock.Time(), deadline);
        }
    }
}

TEST(Clock, ASlowedClockStillStepsExactly) {
    Clock clock;
    clock.SetTimeScale(0.3f);
    int steps = 0;
    for (int i = 0; i < 50; ++i) {
        clock.BeginFrame(clock.FixedDeltaTime() / clock.TimeScale());
        steps += clock.TakeFixedSteps();
    }
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(clock.Time(), 1.0);
}

}  // namespace
}  // namespace tess
