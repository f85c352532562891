#include "platform/render/render_texture.h"

#include <algorithm>

namespace tess {

namespace {
// Keeps a bad size from asking the driver for nothing or for gigabytes.
constexpr int kMaxSide = 8192;
int ClampSide(int side) {
    return std::clamp(side, 1, kMaxSide);
}
}  // namespace

RenderTexture::RenderTexture(int width, int height)
    : width_(ClampSide(width)), height_(ClampSide(height)) {}

void RenderTexture::Resize(int width, int height) {
    if (ClampSide(width) == width_ && ClampSide(height) == height_) return;
    width_ = ClampSide(width);
    height_ = ClampSide(height);
    gpu_.reset();
    nativeTexture_ = 0;
}

}  // namespace tess
