#pragma once

#include <signal.h>

namespace tess {

// SIGTERM and SIGINT end a run after the frame in progress, so that it still writes its
// report (a test driver, or Ctrl-C on a headless run). The signals are held for the life of
// this object and taken with a non-blocking check once a frame; no handler runs.
class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // True once either signal arrived.
    bool Requested();

private:
    sigset_t signals_;
    sigset_t previous_;
    bool requested_ = false;
};

}  // namespace tess
