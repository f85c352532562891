/*
 * Computes small tiling RGBA images from integer-hashed noise. MakeTexture visits every pixel,
 * Sample turns its position into a colour for the requested kind, and Byte packs each channel. The
 * noise wraps its lattice at a whole number of cells, which is what makes opposite edges meet.
 * Nothing is stored between calls and the seeds are fixed, so a kind gives the same image each
 * time.
 */
#include "platform/render/texture_synth.h"

#include <cmath>

#include "platform/core/math.h"

namespace tess {

namespace {

// The finest noise used has 64 cells across, which leaves 128 / 64 = 2 pixels per cell.
constexpr int kTextureSize = 128;

// Unsigned arithmetic lets the products wrap, where signed overflow would be undefined.
std::uint32_t HashCell(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Folds the high bits into the low 16, the ones CellValue keeps.
    return h ^ (h >> 16);
}

// The second modulo handles negative cells: with period 4, -1 becomes 3, and 4 becomes 0. The
// period must be positive.
float CellValue(int x, int y, int period, std::uint32_t seed) {
    const int wx = ((x % period) + period) % period;
    const int wy = ((y % period) + period) % period;
    return static_cast<float>(HashCell(wx, wy, seed) & 0xffffu) / 65535.0f;
}

// Value noise that wraps every `period` cells, so the image tiles without a seam.
float TileNoise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Smoothstep weights level off at cell borders, hiding the lattice. For u = 0.9 and period 4,
    // x is 3.6, fx 0.6 and sx 0.648, blending cell 3 with cell 4, which wraps to 0.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = CellValue(x0, y0, period, seed), b = CellValue(x0 + 1, y0, period, seed);
    const float c = CellValue(x0, y0 + 1, period, seed),
                d = CellValue(x0 + 1, y0 + 1, period, seed);
    return LerpUnclamped(LerpUnclamped(a, b, sx), LerpUnclamped(c, d, sx), sy);
}

// The weights add up to 1, keeping the result in 0..1.
float Fractal(float u, float v, std::uint32_t seed) {
    return 0.5f * TileNoise(u, v, 4, seed) + 0.3f * TileNoise(u, v, 8, seed + 1) +
           0.2f * TileNoise(u, v, 32, seed + 2);
}

// Clamping first keeps the cast from wrapping.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

// The value at (u, v) in 0..1 per channel for a kind of texture.
Color Sample(TextureKind kind, float u, float v) {
    switch (kind) {
        case TextureKind::Flat:
            return {1, 1, 1, 1};
        case TextureKind::Noise: {
            const float n = 0.55f + 0.45f * Fractal(u, v, 7);
            return {n, n, n, 1};
        }
        case TextureKind::Grass: {
            const float n = Fractal(u, v, 11);
            const float blades = TileNoise(u, v, 64, 5);
            return {0.55f + 0.35f * n, 0.6f + 0.4f * (0.6f * n + 0.4f * blades), 0.5f + 0.3f * n,
                    1};
        }
        case TextureKind::Tiles: {
            // Four whole tiles fit the image, 32 pixels each. The joint covers pixels 0 and 1 of a
            // tile (1/32 is below 0.04, 2/32 is not).
            const float fu = u * 4 - std::floor(u * 4), fv = v * 4 - std::floor(v * 4);
            const bool joint = fu < 0.04f || fv < 0.04f;
            const float n = 0.8f + 0.2f * Fractal(u, v, 3);
            const float shade = joint ? 0.6f : n;
            return {shade, shade, shade, 1};
        }
        case TextureKind::Ripples: {
            // Red and green carry a slope for the cheap water's normal; blue is brightness.
            const float a = TileNoise(u, v, 8, 21), b = TileNoise(u + 0.37f, v + 0.11f, 16, 22);
            return {a, b, 0.75f + 0.25f * (a * 0.5f + b * 0.5f), 1};
        }
        case TextureKind::Count:
            break;
    }
    return {1, 1, 1, 1};
}

}  // namespace

Image MakeTexture(TextureKind kind) {
    Image image;
    image.width = image.height = kTextureSize;
    image.pixels.resize(static_cast<std::size_t>(kTextureSize * kTextureSize * 4));
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // Dividing by the size stops u at 127/128. Reaching 1 would repeat the first column at
            // the seam.
            const Color c = Sample(kind, static_cast<float>(x) / kTextureSize,
                                   static_cast<float>(y) / kTextureSize);
            const std::size_t i = static_cast<std::size_t>((y * kTextureSize + x) * 4);
            image.pixels[i] = Byte(c.r);
            image.pixels[i + 1] = Byte(c.g);
            image.pixels[i + 2] = Byte(c.b);
            image.pixels[i + 3] = Byte(c.a);
        }
    }
    return image;
}

}  // namespace tess
