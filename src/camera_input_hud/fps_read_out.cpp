/*
 * Counts frames and unscaled seconds in step, and shows their rounded quotient whenever half a
 * second has built up.
 */
#include "camera_input_hud/fps_read_out.h"

#include <cmath>
#include <string>

#include "platform/core/engine_context.h"
#include "platform/ui/text.h"

namespace tess {

namespace {

constexpr double kCountSeconds = 0.5;

}  // namespace

void FpsReadOut::VisitFields(FieldVisitor& v) {
    v.Field("FpsText", FpsText);
}

void FpsReadOut::Update() {
    ++frames_;
    elapsed_ += Context().Time().UnscaledDeltaTime();
    if (elapsed_ < kCountSeconds) return;
    // Divides by the time really counted, which may overshoot: 33 frames in 0.55 s show 60.
    ShowText(FpsText, std::to_string(std::lround(frames_ / elapsed_)));
    frames_ = 0;
    elapsed_ = 0.0;
}

}  // namespace tess
