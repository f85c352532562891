#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Slider;
class Text;

// A health or shield bar of the HUD: the current value, a trailing bar that catches up with
// it (so a hit shows how much was lost) and a label of the value out of 100.
class HealthSlider final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    // The current bar; a value that is not a finite number is ignored.
    void SetValue(float Value);
    float CurrentValue() const { return value_; }

    Ref<Slider> TheHealthSlider;
    Ref<Slider> DiffSlider;
    float DiffSpeed = 5.0f;
    Ref<Text> TextSlider;

private:
    float value_ = 100.0f;
};

}  // namespace tess
