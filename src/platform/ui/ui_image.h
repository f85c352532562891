#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/ui/graphic.h"

namespace tess {

// A coloured panel (the widget; render/image.h holds pixel images). `sprite` names the picture it
// stands for (drawn as its colour until textures exist). A Filled image shows `fillAmount` of
// itself: from the left or bottom (origin 0) or the right or top (origin 1), or as a clockwise pie
// from the top.
class UiImage final : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    void VisitFields(FieldVisitor& v) override;
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;

    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    float rounding = 0.0f;  // corner radius, canvas units
    bool circle = false;    // drawn as the circle inscribed in the rectangle

    // NaN and out-of-range amounts are clamped (NaN reads as 0).
    void SetFillAmount(float amount);
};

template <>
struct EnumNames<UiImage::Type> {
    static constexpr std::array<std::string_view, 2> Names = {"Simple", "Filled"};
};
template <>
struct EnumNames<UiImage::FillMethod> {
    static constexpr std::array<std::string_view, 3> Names = {"Horizontal", "Vertical",
                                                              "Radial360"};
};

}  // namespace tess
