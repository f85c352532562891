#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class GameObject;
class MeshRenderer;

// What one brake light event does: objects shown and hidden, lamp renderers given a glow.
struct LightEvent {
    std::vector<Ref<GameObject>> Show;
    std::vector<Ref<GameObject>> Hide;
    std::vector<Ref<MeshRenderer>> Lamps;
    bool Glow = false;
    Color GlowColor{1.0f, 0.1f, 0.05f, 1.0f};
    void VisitFields(FieldVisitor& v);
    void Fire() const;
};

// A brake lamp; the vehicle fires the "on" reactions when braking starts and the "off" ones
// when it stops.
class BrakeLight final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;
    void BrakeOn() { _LightOn.Fire(); }
    void BrakeOff() { _LightOff.Fire(); }

    LightEvent _LightOff;
    LightEvent _LightOn;
};

}  // namespace tess
