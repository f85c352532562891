#pragma once

#include <cstdint>
#include <vector>

namespace tess {

// RGBA8 pixels, the top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool Valid() const {
        return width > 0 && height > 0 &&
               pixels.size() ==
                   static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

// Flips rows in place: GL reads the bottom row first.
void FlipRows(Image& image);

}  // namespace tess
