#pragma once

#include <string_view>

namespace tess {

// How the lit shader treats a surface. Patterns are drawn in the fragment shader from the
// piece's own size, so a tower gets more floors of windows than a shop, and a road its
// centre line along its length, without a texture per object.
enum class SurfacePattern { None, Road, Windows, GlassWindows, Tiles, Corrugated };
enum class MaterialKind { Opaque, Transparent, WaterPerformant, WaterBeautiful };
// Images made at start-up (no texture files yet); sampled with one repeat per
// 1 / tiling metres, offset by the renderer's `textureOffset`.
enum class TextureKind { Flat, Noise, Grass, Tiles, Ripples, Count };

struct MaterialDesc {
    MaterialKind kind = MaterialKind::Opaque;
    SurfacePattern pattern = SurfacePattern::None;
    TextureKind texture = TextureKind::Noise;
    float tiling = 0.5f;
    float specular = 0.1f;          // strength of the sun's highlight
    float textureStrength = 0.35f;  // how far the texture darkens the colour, 0..1
};

// The look of a material name; unknown names get the default look.
const MaterialDesc& MaterialFor(std::string_view name);
bool IsTransparent(const MaterialDesc& material);

}  // namespace tess
