/*
 * SetValue moves the main bar at once; Update then eases the second bar towards it and rewrites
 * the label.
 */
#include "camera_input_hud/hud_health_slider.h"

#include <cmath>
#include <string>

#include "platform/core/engine_context.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace tess {

void HealthSlider::VisitFields(FieldVisitor& v) {
    v.Field("TheHealthSlider", TheHealthSlider);
    v.Field("DiffSlider", DiffSlider);
    v.Field("DiffSpeed", DiffSpeed);
    v.Field("TextSlider", TextSlider);
}

void HealthSlider::SetValue(float Value) {
    // A NaN could stick in the trailing bar, whose every step starts from its previous value.
    if (!IsFinite(Value)) return;
    value_ = Value;
    if (Slider* bar = TheHealthSlider.Get()) bar->SetValue(Value);
}

void HealthSlider::Update() {
    // The bar's own value wins; value_ stands in without one.
    const float current = TheHealthSlider ? TheHealthSlider->Value() : value_;
    if (Slider* diff = DiffSlider.Get()) {
        // With DiffSpeed 5 and a 0.02 s frame, t is 0.1, so a gap of 40 shrinks by 4.
        const float t = DiffSpeed * Context().Time().DeltaTime();
        diff->SetValue(Lerp(diff->Value(), current, t));
    }
    if (Text* label = TextSlider.Get()) {
        // Nearest integer, halves to even (37.5 reads 38, 36.5 reads 36).
        const long long shown = std::llrint(current);
        label->SetText(std::to_string(shown) + "/100");
    }
}

}  // namespace tess
