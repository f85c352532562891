#pragma once

#include <optional>

#include "platform/input/input_service.h"

union SDL_Event;

namespace tess {

// The window's size in pixels, to turn SDL's top-left positions (and touches' 0..1
// fractions) into the input layer's pixels from the bottom-left corner.
struct WindowPixels {
    int width = 1;
    int height = 1;
};

// One SDL event in the input layer's terms; nothing for events the input layer does not
// take (window events other than focus loss, key repeats, mouse events SDL made up from
// touches, controllers being added: the window opens those itself).
std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& event, WindowPixels window);
// The key at a physical position; KeyCode::None for keys the game has no name for.
KeyCode KeyFromScancode(int scancode);
// A raw SDL axis value (-32768..32767) as -1..1 with +y up for sticks and 0..1 for triggers.
float ControllerAxisValue(ControllerAxis axis, int raw);

}  // namespace tess
