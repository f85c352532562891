#pragma once

#include <chrono>
#include <optional>

namespace tess {

// Holds fixed-step frames to the wall clock while real time matters (a server connection,
// --realtime): each paced frame ends no earlier than one step after the last one. Frames
// run unpaced step as fast as they can; pacing that starts again counts from then, so a
// fast stretch is never paid back by a burst of waiting, and a slow frame is not caught up
// by later short ones beyond one step.
class RealTimePacer {
public:
    explicit RealTimePacer(double stepSeconds);

    // Called before each frame: waits for the frame's start when `paced`.
    void BeforeFrame(bool paced);

private:
    using Clock = std::chrono::steady_clock;

    std::chrono::duration<double> step_;
    std::optional<Clock::time_point> next_;
};

}  // namespace tess
