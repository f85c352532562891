#pragma once

#include "platform/core/fields.h"
#include "platform/ui/ui_behaviour.h"

namespace tess {

// The on-screen floating joystick: a press anywhere in its rectangle puts the stick's base
// there (or at the centre when not `floating`), dragging moves the handle up to `radius`
// canvas units away, and the direction is that offset over the radius (each axis -1..1,
// length at most 1; inside `deadZone` it reads zero). Releasing recentres it.
class Joystick final : public UiBehaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void OnDisable() override { Release(); }
    bool BlocksPointer() const override { return true; }
    bool HandlesPointer() const override { return true; }
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const UiPointerEvent& event) override;
    void OnDrag(const UiPointerEvent& event) override;
    void OnPointerUp(const UiPointerEvent& event, bool cancelled) override;
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;

    Vector2 Direction() const { return direction_; }
    float Horizontal() const { return direction_.x; }
    float Vertical() const { return direction_.y; }
    bool IsHeld() const { return held_; }

    bool floating = true;
    float radius = 75.0f;
    float deadZone = 0.0f;
    Color baseColor{1, 1, 1, 0.25f};
    Color handleColor{1, 1, 1, 0.6f};

private:
    void Follow(Vector2 position, float scale);
    void Release();

    bool held_ = false;
    Vector2 base_;  // pixels
    Vector2 direction_;
};

}  // namespace tess
