#include "app/runner/stop_request.h"

#include <pthread.h>
#include <time.h>

namespace tess {

StopRequest::StopRequest() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGINT);
    // Threads started from here on inherit the mask, so the signal stays pending for the
    // check below instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
}

StopRequest::~StopRequest() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool StopRequest::Requested() {
    const timespec now{0, 0};
    while (!requested_ && sigtimedwait(&signals_, nullptr, &now) > 0) requested_ = true;
    return requested_;
}

}  // namespace tess
