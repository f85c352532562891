#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace tess {

class EngineContext;

// What a headless run reports about the local character.
struct PlayerReadout {
    Vector3 position;
    Vector3 euler;  // degrees, each in [0, 360)
    bool grounded = false;
    bool crouching = false;
    float health = 0.0f;
    float shield = 0.0f;
    bool IsGameStarted = false;
};

// A snapshot of the match for reports: the chosen mode and world, whether the set-up has
// finished, the local character, the character list and the info feed (newest last).
struct MatchReadout {
    std::string mode;
    std::string world;
    bool setUp = false;
    std::optional<PlayerReadout> localPlayer;
    int players = 0;  // entries of the hub's ThePlayers
    std::vector<std::string> infoFeed;
};

// Empty values when the context has no match hub.
MatchReadout ReadMatch(const EngineContext& context);

}  // namespace tess
