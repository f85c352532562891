/*
 * Saves an image as a PNG by writing a neighbouring temporary file and renaming it over the
 * target.
 */
#include "platform/render/png_writer.h"

#include <stb_image_write.h>

#include <filesystem>
#include <system_error>

namespace tess {

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    const auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (!image.Valid()) return fail("the image has no pixels or a wrong size");
    if (path.empty()) return fail("no file name");
    const std::filesystem::path target(path);
    // Staying in the target's directory keeps the rename on one file system.
    const std::filesystem::path partial = target.string() + ".part";
    // Pixels are four bytes each in tightly packed rows, hence the stride of width * 4.
    const int ok = stbi_write_png(partial.c_str(), image.width, image.height, 4,
                                  image.pixels.data(), image.width * 4);
    if (!ok) {
        // A failed clean-up is ignored so that the write error is what gets reported.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return fail("cannot write \"" + path + "\"");
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return fail("cannot move the image into place at \"" + path + "\"");
    }
    return true;
}

}  // namespace tess
