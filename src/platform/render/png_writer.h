#pragma once

#include <string>

#include "platform/render/image.h"

namespace tess {

// Writes a PNG; false (with `error`) when the image is malformed or the file cannot be
// written. The file appears whole or not at all: it is written beside and renamed.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);

}  // namespace tess
