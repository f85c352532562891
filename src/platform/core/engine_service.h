#pragma once

namespace tess {

// An engine service (physics, input, networking, rendering, preferences) owned by the
// context and called by the frame loop at fixed points; see docs/architecture.md.
class EngineService {
public:
    virtual ~EngineService() = default;
    // Frame start, before physics: input polling, network receive.
    virtual void EarlyUpdate() {}
    // Once per physics step, after the behaviours' FixedUpdate.
    virtual void FixedStep(float /*dt*/) {}
    // After Update and the routines, before LateUpdate: animation.
    virtual void AfterUpdate() {}
    // After LateUpdate and deferred destruction: drawing, network send, preference commit.
    virtual void EndOfFrame() {}
};

}  // namespace tess
