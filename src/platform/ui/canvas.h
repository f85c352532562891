#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

// The root of a UI tree drawn over the screen. Canvases draw in ascending `sortingOrder`
// (ties in the order they came live), each tree parent before child and siblings in order. A canvas
// below another canvas belongs to the outer tree (its order is not used) but keeps its own
// raycaster switch and, when disabled, hides its subtree.
class Canvas final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;
    // Live canvases are known to the UI service, so laying out never searches the scenes.
    void OnEnable() override;
    void OnDisable() override;

    int sortingOrder = 0;
    // The input raycaster: off, nothing on this canvas takes the pointer or counts as "the
    // pointer is over the UI", but it is still drawn.
    bool raycasterEnabled = true;
    // Layout units: the canvas is `referenceResolution` units large at that screen size and
    // scales with the screen, following its width (0), its height (1) or a blend.
    Vector2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 1.0f;

    // Pixels per canvas unit on a screen of `screen` pixels.
    float ScaleFactor(Vector2 screen) const;
};

}  // namespace tess
