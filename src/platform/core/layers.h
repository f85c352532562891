#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tess {

// The 32 physics and render layers. Names are what content and masks use; the numbers
// are fixed because camera cull tables and ragdoll code address some layers by number.
namespace layer {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int Player = 8;
inline constexpr int Bullet = 9;
inline constexpr int Bones = 10;  // ragdolled character models
inline constexpr int Cash = 11;
inline constexpr int Vehicle = 12;  // vehicles while they move
inline constexpr int PlayerClient = 13;  // remote copies of characters
inline constexpr int SmallProps = 14;
inline constexpr int MediumProps = 15;
inline constexpr int LargeProps = 16;
inline constexpr int PlayerTrigger = 17;
inline constexpr int TriggerCollider = 18;
inline constexpr int Waypoints = 19;
inline constexpr int ParkingSpot = 20;
inline constexpr int Count = 32;
}  // namespace layer

inline constexpr std::array<std::string_view, layer::Count> kLayerNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
    "Player", "Bullet", "Bones", "Cash", "Vehicle", "PlayerClient", "SmallProps", "MediumProps",
    "LargeProps", "PlayerTrigger", "TriggerCollider", "Waypoints", "ParkingSpot", "", "", "",
    "", "", "", "", "", "", "", ""};

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
// Ray casts skip "Ignore Raycast" unless a mask names it.
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << layer::IgnoreRaycast);

// -1 for a name that is not in the table.
constexpr int NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < layer::Count; ++i) {
        if (kLayerNames[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

constexpr std::string_view LayerToName(int index) {
    return (index >= 0 && index < layer::Count) ? kLayerNames[static_cast<std::size_t>(index)]
                                                : std::string_view{};
}

// Mask of the named layers; unknown names add nothing.
constexpr std::uint32_t LayerMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        const int index = NameToLayer(name);
        if (index >= 0) mask |= 1u << index;
    }
    return mask;
}

constexpr bool MaskHasLayer(std::uint32_t mask, int layerIndex) {
    return layerIndex >= 0 && layerIndex < layer::Count && (mask & (1u << layerIndex)) != 0;
}

}  // namespace tess
