#pragma once

#include "platform/ui/ui_behaviour.h"

namespace tess {

// Makes its object's rectangle the screen's safe area (the part no notch or rounded corner
// covers), whatever its RectTransform says; HUD pieces placed below it stay visible.
class SafeArea final : public UiBehaviour {};

}  // namespace tess
