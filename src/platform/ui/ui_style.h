#pragma once

#include "platform/core/math.h"

namespace tess {

// The look of widgets that content leaves undecorated.
inline constexpr Color kUiBoxColor{0.16f, 0.18f, 0.22f, 0.85f};
inline constexpr Color kUiFieldColor{0.08f, 0.09f, 0.11f, 0.9f};
inline constexpr Color kUiAccentColor{0.25f, 0.6f, 0.95f, 1.0f};
inline constexpr Color kUiTextColor{0.95f, 0.95f, 0.95f, 1.0f};
inline constexpr Color kUiPlaceholderColor{0.6f, 0.6f, 0.6f, 0.8f};
inline constexpr float kUiRounding = 4.0f;  // canvas units

}  // namespace tess
