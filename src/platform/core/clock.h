#pragma once

#include <cstdint>

namespace tess {

// Game time for one engine context. The frame loop advances it; behaviours read it.
// While the physics step runs, DeltaTime() is the fixed step, as physics code expects.
//
// Time is counted in whole microseconds, so that the fixed step is exact: fifty steps of
// 0.02 s are one second, not a float step's 0.99999998. A timer that waits `s` seconds sets
// its deadline with After(s), on the same grid, so the frame that reaches it compares equal
// (`Time() + 0.1f` would lie a hair past the fifth step and fire one frame late).
class Clock {
public:
    // Fixed physics step: 50 steps per second.
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    // A long stall (a breakpoint, a slow load) never turns into a burst of physics steps.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    double Time() const { return Seconds(time_); }
    // The game time `seconds` from now, on the clock's grid: deadlines of timers.
    double After(double seconds) const { return Seconds(time_ + Microseconds(seconds)); }
    float DeltaTime() const { return inFixedStep_ ? FixedDeltaTime() : deltaTime_; }
    double UnscaledTime() const { return Seconds(unscaledTime_); }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    float FixedDeltaTime() const { return static_cast<float>(Seconds(fixedStep_)); }
    void SetFixedDeltaTime(float step);
    double FixedTime() const { return Seconds(fixedTime_); }
    std::int64_t FrameCount() const { return frameCount_; }
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool InFixedStep() const { return inFixedStep_; }

    // Frame loop side. The frame time is taken to the nearest microsecond, so a frame of
    // FixedDeltaTime() (a float) is exactly one step.
    void BeginFrame(float unscaledDelta);
    // Number of fixed steps due this frame; the caller runs them one by one.
    int TakeFixedSteps();
    void SetInFixedStep(bool inStep) { inFixedStep_ = inStep; }
    void AdvanceFixedTime() { fixedTime_ += fixedStep_; }

private:
    static std::int64_t Microseconds(double seconds);
    static double Seconds(std::int64_t microseconds) {
        return static_cast<double>(microseconds) / 1e6;
    }

    std::int64_t time_ = 0;
    std::int64_t unscaledTime_ = 0;
    std::int64_t fixedTime_ = 0;
    std::int64_t fixedAccumulator_ = 0;
    std::int64_t fixedStep_ = 20000;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    std::int64_t frameCount_ = 0;
    int targetFrameRate_ = 60;
    bool inFixedStep_ = false;
};

}  // namespace tess
