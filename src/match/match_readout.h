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
    // The held item ("" for an empty slot), its magazine and the three reserves.
    std::string heldItem;
    int bullets = 0;
    int ARAmmo = 0;
    int ShotGunAmmo = 0;
    int RocketAmmo = 0;
};

// Every character of the match: who it is and its score.
struct CharacterReadout {
    std::string name;
    std::string type;  // a Player::Type name
    bool local = false;
    int kills = 0;
    int deaths = 0;
    float health = 0.0f;
    std::string heldItem;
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
    // Every kill-feed line of the match (the info feed forgets them after a few seconds).
    std::vector<std::string> killFeed;
    std::vector<CharacterReadout> characters;
};

// Empty values when the context has no match hub.
MatchReadout ReadMatch(const EngineContext& context);

}  // namespace tess
