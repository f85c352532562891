/*
 * Maps material names to fixed surface descriptions held in a compile-time table. MaterialFor
 * searches the table and IsTransparent sorts the resulting kinds into opaque and not. There is no
 * mutable state, so lookups can be made in any order.
 */
#include "platform/render/material_library.h"

#include <array>
#include <utility>

namespace tess {

namespace {

using P = SurfacePattern;
using K = MaterialKind;
using T = TextureKind;

// Built purely from the member initialisers of MaterialDesc, so changing those changes the look of
// every unlisted name. The rows below fill the members by position: kind, pattern, texture,
// tiling, specular, textureStrength. Reordering the struct therefore reorders their meaning, and
// adding a row means raising the array's count.
constexpr MaterialDesc kDefault{};

// The world generator's material names (docs/worlds.md) and the layouts' own.
constexpr std::array<std::pair<std::string_view, MaterialDesc>, 29> kMaterials{{
    {"Asphalt", {K::Opaque, P::Road, T::Noise, 0.5f, 0.05f, 0.25f}},
    {"Pavement", {K::Opaque, P::Tiles, T::Tiles, 0.5f, 0.05f, 0.25f}},
    {"Building", {K::Opaque, P::Windows, T::Noise, 0.25f, 0.15f, 0.2f}},
    {"Hospital", {K::Opaque, P::Windows, T::Noise, 0.25f, 0.2f, 0.1f}},
    {"Glass", {K::Opaque, P::GlassWindows, T::Flat, 1.0f, 0.9f, 0.0f}},
    {"RoofUnit", {K::Opaque, P::Corrugated, T::Noise, 1.0f, 0.3f, 0.2f}},
    {"Grass", {K::Opaque, P::None, T::Grass, 0.2f, 0.02f, 0.45f}},
    {"IslandGrass", {K::Opaque, P::None, T::Grass, 0.2f, 0.02f, 0.45f}},
    {"Foliage", {K::Opaque, P::None, T::Grass, 0.6f, 0.02f, 0.5f}},
    {"Bark", {K::Opaque, P::None, T::Noise, 2.0f, 0.02f, 0.5f}},
    {"Sand", {K::Opaque, P::None, T::Noise, 1.0f, 0.02f, 0.2f}},
    {"Seabed", {K::Opaque, P::None, T::Noise, 0.5f, 0.02f, 0.3f}},
    {"Mud", {K::Opaque, P::None, T::Noise, 0.5f, 0.1f, 0.5f}},
    {"Rock", {K::Opaque, P::None, T::Noise, 0.3f, 0.1f, 0.5f}},
    {"Quay", {K::Opaque, P::Tiles, T::Noise, 0.25f, 0.05f, 0.3f}},
    {"Breakwater", {K::Opaque, P::None, T::Noise, 0.5f, 0.05f, 0.4f}},
    {"BoundaryWall", {K::Opaque, P::None, T::Noise, 0.5f, 0.05f, 0.35f}},
    {"YardConcrete", {K::Opaque, P::Tiles, T::Noise, 0.25f, 0.05f, 0.3f}},
    {"ArenaFloor", {K::Opaque, P::Tiles, T::Tiles, 0.25f, 0.1f, 0.3f}},
    {"PenFloor", {K::Opaque, P::Tiles, T::Tiles, 0.5f, 0.05f, 0.3f}},
    {"Marble", {K::Opaque, P::Tiles, T::Tiles, 0.25f, 0.5f, 0.15f}},
    {"StoneBridge", {K::Opaque, P::None, T::Noise, 0.5f, 0.1f, 0.35f}},
    {"Pier", {K::Opaque, P::Corrugated, T::Noise, 1.0f, 0.4f, 0.2f}},
    {"MetalDeck", {K::Opaque, P::Corrugated, T::Noise, 1.0f, 0.4f, 0.2f}},
    {"Container", {K::Opaque, P::Corrugated, T::Noise, 1.0f, 0.3f, 0.15f}},
    {"Crate", {K::Opaque, P::None, T::Noise, 1.0f, 0.05f, 0.4f}},
    {"WaterPerformant", {K::WaterPerformant, P::None, T::Ripples, 0.08f, 0.6f, 0.5f}},
    {"WaterBeautiful", {K::WaterBeautiful, P::None, T::Ripples, 0.05f, 1.0f, 0.3f}},
    {"Transparent", {K::Transparent, P::None, T::Flat, 1.0f, 0.3f, 0.0f}},
}};

}  // namespace

// A linear scan with exact, case-sensitive matching: "Asphalt" finds its row, "asphalt" gets the
// default. The reference points at static data, so callers may keep it for the life of the
// program.
const MaterialDesc& MaterialFor(std::string_view name) {
    for (const auto& [key, desc] : kMaterials) {
        if (key == name) return desc;
    }
    return kDefault;
}

// Both water kinds count as transparent along with Transparent itself, and so would any kind added
// to the enum later.
bool IsTransparent(const MaterialDesc& material) {
    return material.kind != MaterialKind::Opaque;
}

}  // namespace tess
