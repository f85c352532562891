#include "app/runner/real_time_pacer.h"

#include <thread>

namespace tess {

RealTimePacer::RealTimePacer(double stepSeconds) : step_(stepSeconds) {}

void RealTimePacer::BeforeFrame(bool paced) {
    if (!paced) {
        next_.reset();
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!next_) {
        next_ = now;
    } else if (*next_ > now) {
        std::this_thread::sleep_until(*next_);
    } else if (now - *next_ > step_) {
        // Behind by more than a frame (a slow load): start counting from here.
        next_ = now;
    }
    *next_ += std::chrono::duration_cast<Clock::duration>(step_);
}

}  // namespace tess
