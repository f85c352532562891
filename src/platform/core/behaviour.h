#pragma once

#include <cstddef>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace tess {

class Collider;
struct Collision;
struct ControllerColliderHit;

// A component with frame callbacks. The context calls them in a fixed order
// (see docs/architecture.md): Awake once when its object first becomes active,
// OnEnable/OnDisable as it goes live or not, Start once before its first update,
// FixedUpdate each physics step, Update and LateUpdate each frame, OnDestroy last.
class Behaviour : public Component {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an active object, and awake: the state in which callbacks run.
    bool IsActiveAndEnabled() const { return live_; }
    // Engine components that only need the lifecycle callbacks (colliders, rigid bodies)
    // return false and stay out of the per-frame lists.
    virtual bool UsesFrameCallbacks() const { return true; }
    Behaviour* AsBehaviour() final { return this; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit&) {}

    // Routines run on the frame loop after Update; they stop when this behaviour is
    // destroyed or its object is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

private:
    friend class EngineContext;
    friend class GameObject;

    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    // OnDestroy ran. Separate from the pending flag of Destroy(), which must not skip it.
    bool destroyCalled_ = false;
    // Set by the first StartRoutine: the others need no search of the routines to stop.
    bool routinesStarted_ = false;
    // Position in the context's behaviour list, so removal needs no search.
    std::size_t slot_ = 0;
    // Position in the context's list of behaviours that get frame callbacks.
    std::size_t runSlot_ = 0;
};

}  // namespace tess
