/*
 * Turns the time a frame was presented into the wait until the next beat, and records the
 * start-to-start time.
 */
#include "platform/window/frame_pacer.h"

namespace tess {

double FramePacer::WaitAfterFrame(double now) {
    double start = now;
    if (period_ > 0.0 && scheduled_ >= 0.0 && now < scheduled_) start = scheduled_;
    if (period_ > 0.0) scheduled_ = start + period_;
    lastFrame_ = previousStart_ >= 0.0 ? start - previousStart_ : period_;
    previousStart_ = start;
    return start - now;
}

}  // namespace tess
