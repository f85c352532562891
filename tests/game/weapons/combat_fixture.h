#pragma once

#include <string>

#include "game/game_fixture.h"
#include "match/world_type.h"
#include "platform/core/math.h"
#include "player/player.h"

namespace tess {

class Item;
class Pool;

// A match with the local character standing on flat ground, and helpers to add other
// characters (owned here: pedestrians, cops) and to hand out items.
class CombatFixture {
public:
    // `fixedInventory` switches the mode to the four fixed slots before the set-up.
    Player& Start(const char* lobby = "Test", bool fixedInventory = false,
                  Vector3 spawn = {0, 1, 0}, GameFixture::WorldBuilder extra = {});
    // A character owned here of `type`, at `at` facing `yaw` degrees.
    Player& Spawn(const Vector3& at, float yaw = 0.0f,
                  Player::Type type = Player::Type::Npc_Citizen);
    // Adds the catalogue item and selects its slot; the item, or none.
    Item* GiveAndSelect(Player& player, const std::string& name);
    // Shots go along the character's facing from its muzzle helper: no camera rig.
    void WithoutCameraRig();
    Pool& ThePool();
    void Settle(Player& player);
    int FeedCount(const std::string& line);

    GameFixture game;
};

}  // namespace tess
