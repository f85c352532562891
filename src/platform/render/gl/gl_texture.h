#pragma once

#include "platform/render/image.h"

namespace tess {

// A repeating, mipmapped colour texture. Needs a current GL context for its whole life.
class GlTexture {
public:
    explicit GlTexture(const Image& image);
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    void Bind(int unit) const;

private:
    unsigned id_ = 0;
};

// Where a camera draws: the screen (id 0) or a frame buffer with a colour texture and a
// depth buffer. The depth-only variant is the sun's shadow map.
class GlFramebuffer {
public:
    enum class Kind { Colour, ShadowDepth };
    GlFramebuffer(Kind kind, int width, int height);
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    bool Complete() const { return complete_; }
    void Bind() const;
    void BindTexture(int unit) const;
    unsigned Texture() const { return texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    unsigned framebuffer_ = 0, texture_ = 0, depth_ = 0;
    int width_, height_;
    bool complete_ = false;
};

}  // namespace tess
