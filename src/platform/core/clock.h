#pragma once

#include <cstdint>

namespace tess {

// Game time for one engine context. The frame loop advances it; behaviours read it.
// While the physics step runs, DeltaTime() is the fixed step, as physics code expects.
class Clock {
public:
    // Fixed physics step: 50 steps per second.
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    // A long stall (a breakpoint, a slow load) never turns into a burst of physics steps.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    double Time() const { return time_; }
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    double UnscaledTime() const { return unscaledTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step > 0.0001f ? step : 0.0001f; }
    double FixedTime() const { return fixedTime_; }
    std::int64_t FrameCount() const { return frameCount_; }
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool InFixedStep() const { return inFixedStep_; }

    // Frame loop side.
    void BeginFrame(float unscaledDelta);
    // Number of fixed steps due this frame; the caller runs them one by one.
    int TakeFixedSteps();
    void SetInFixedStep(bool inStep) { inFixedStep_ = inStep; }
    void AdvanceFixedTime() { fixedTime_ += fixedDeltaTime_; }

private:
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    float fixedDeltaTime_ = kDefaultFixedDeltaTime;
    std::int64_t frameCount_ = 0;
    int targetFrameRate_ = 60;
    bool inFixedStep_ = false;
};

}  // namespace tess
