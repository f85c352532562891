#pragma once

#include "platform/render/image.h"
#include "platform/render/material_library.h"

namespace tess {

// The seamless images behind the materials (no texture files yet).
Image MakeTexture(TextureKind kind);

}  // namespace tess
