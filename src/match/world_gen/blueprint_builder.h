#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "match/world_gen/world_blueprint.h"

namespace tess {

// Turns a world layout (docs/worlds.md) into a blueprint. `seed` overrides the layout's own
// "seed" when given. Roads, spawn points, hospital points, reserved lots and paths follow
// from the layout alone; the seed varies only details such as building heights, colours,
// roof units, trees and scattered cover. False, with every problem found listed in
// `error`, when the layout is malformed or a spawn point has no ground or no headroom.
bool BuildBlueprint(const nlohmann::json& layout, std::optional<std::uint64_t> seed,
                    WorldBlueprint& out, std::string& error);

// Room a spawn point must leave free: an upright character of this radius and height.
inline constexpr float kSpawnClearRadius = 0.4f;
inline constexpr float kSpawnClearHeight = 2.0f;

}  // namespace tess
