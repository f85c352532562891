#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace tess {

class Canvas;
class GameObject;
class UiDrawList;

// One laid-out UI object of the current frame: its rectangle and clip in screen pixels, the
// pixels per canvas unit, and whether its canvas's raycaster is on.
struct UiNode {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    UiRect rect;
    UiRect clip;
    float scale = 1.0f;
    bool raycast = true;
};

// A press, drag or release of one pointer (the mouse is pointer -1, fingers their ids).
struct UiPointerEvent {
    int pointerId = -1;
    Vector2 position;       // pixels from the bottom-left corner
    Vector2 pressPosition;  // where this press began
    Vector2 delta;          // motion since the last event of this press
    UiNode node;            // the receiving widget as laid out this frame
};

// Base of the UI components: they draw into a UiDrawList and may take pointer input. None
// needs the per-frame callbacks; the UI service lays them out and routes input each frame.
class UiBehaviour : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }

    // Whether a ray cast at this object stops here (the pointer is "over the UI").
    virtual bool BlocksPointer() const { return false; }
    virtual void Paint(const UiNode& /*node*/, UiDrawList& /*out*/, double /*realTime*/) const {}

    // Pointer handling. The press goes to the first handler found from the hit object up
    // through its parents; a handler that does not take drags gives a dragged press up to a
    // scroll view above it.
    virtual bool HandlesPointer() const { return false; }
    virtual bool HandlesDrag() const { return false; }
    virtual void OnPointerDown(const UiPointerEvent& /*event*/) {}
    virtual void OnDrag(const UiPointerEvent& /*event*/) {}
    // `cancelled`: the press was taken over or the finger was cancelled; no click follows.
    virtual void OnPointerUp(const UiPointerEvent& /*event*/, bool /*cancelled*/) {}
    virtual void OnPointerClick(const UiPointerEvent& /*event*/) {}
    virtual void OnHover(bool /*hovered*/) {}
    virtual bool HandlesScroll() const { return false; }
    virtual void OnScroll(Vector2 /*steps*/, const UiNode& /*node*/) {}
};

}  // namespace tess
