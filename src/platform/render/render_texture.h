#pragma once

#include <cstdint>
#include <memory>

namespace tess {

// An off-screen image a camera draws into (its `targetTexture`). Plain data owned by
// whoever made it; the renderer attaches its GPU side on first use and drops it when
// the texture goes away. `NativeTexture()` lets the UI show the image (0 until drawn).
class RenderTexture {
public:
    RenderTexture(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changing the size makes the renderer rebuild its GPU side.
    void Resize(int width, int height);

    std::uint32_t NativeTexture() const { return nativeTexture_; }

    // For the renderer only.
    void AttachGpu(std::shared_ptr<void> gpu, std::uint32_t nativeTexture) {
        gpu_ = std::move(gpu);
        nativeTexture_ = nativeTexture;
    }
    void* Gpu() const { return gpu_.get(); }

private:
    int width_;
    int height_;
    std::shared_ptr<void> gpu_;
    std::uint32_t nativeTexture_ = 0;
};

}  // namespace tess
