#pragma once

#include <array>
#include <string_view>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace tess {

// A bar between `minValue` and `maxValue`: a background, the filled part up to the value and,
// when `showHandle`, a round handle that a pointer drags. Read-outs (health) hide the handle
// and set `interactable` false.
class Slider final : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    void VisitFields(FieldVisitor& v) override;
    void Awake() override { SetValueWithoutNotify(value_); }
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const UiPointerEvent& event) override;
    void OnDrag(const UiPointerEvent& event) override;

    float Value() const { return value_; }
    // Clamped to the range (and rounded with `wholeNumbers`); NaN and infinities are refused
    // and leave the value as it was. Sends onValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at minValue, 1 at maxValue (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    bool showHandle = true;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 0.7f};
    Color fillColor{0.25f, 0.6f, 0.95f, 1.0f};
    Color handleColor{0.95f, 0.95f, 0.95f, 1.0f};
    UiEvent onValueChanged;

private:
    float Constrain(float value) const;
    void SetFromPointer(const UiPointerEvent& event);

    float value_ = 0.0f;
};

template <>
struct EnumNames<Slider::Direction> {
    static constexpr std::array<std::string_view, 4> Names = {"LeftToRight", "RightToLeft",
                                                              "BottomToTop", "TopToBottom"};
};

}  // namespace tess
