#pragma once

namespace tess {

// Holds frames to a target rate when the display's vsync does not (Xvfb, a driver that
// ignores the swap interval, vsync off): after each frame it says how long to wait so that
// frames start on an even beat. A frame that ran late starts the beat again from now
// rather than rushing to catch up with short frames.
class FramePacer {
public:
    explicit FramePacer(double targetFps = 60.0) { SetTargetFps(targetFps); }

    // 0 or less: no pacing.
    void SetTargetFps(double fps) { period_ = fps > 0.0 ? 1.0 / fps : 0.0; }
    double Period() const { return period_; }

    // Called with the clock (seconds) when a frame has been presented; returns the seconds
    // to wait before the next frame starts.
    double WaitAfterFrame(double now);
    // Seconds between the last two frame starts: the next frame's delta time.
    double LastFrameSeconds() const { return lastFrame_; }

private:
    double period_ = 0.0;
    double scheduled_ = -1.0;  // when the next frame should start
    double previousStart_ = -1.0;
    double lastFrame_ = 0.0;
};

}  // namespace tess
