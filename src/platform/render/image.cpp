/*
 * Turns an image upside down in place by swapping rows from the outside in; invalid images are
 * left alone.
 */
#include "platform/render/image.h"

#include <algorithm>

namespace tess {

void FlipRows(Image& image) {
    if (!image.Valid()) return;
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // Height 5 swaps rows 0 and 4, then 1 and 3; row 2 stays.
    for (int y = 0; y < image.height / 2; ++y) {
        auto top =
            image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row);
        auto bottom =
            image.pixels.begin() +
            static_cast<std::ptrdiff_t>(static_cast<std::size_t>(image.height - 1 - y) * row);
        std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(row), bottom);
    }
}

}  // namespace tess
