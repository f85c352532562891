#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_fixture.h"
#include "match/actual_game_mode.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "match/timed_match_mode.h"
#include "match/world.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "player/player.h"

namespace tess {
namespace {

// The spawn position of `world` nearest to `at`, and how far it is.
float NearestSpawn(const World& world, const Vector3& at) {
    float nearest = 1e9f;
    for (const Ref<Transform>& spawn : world.SpawnPos) {
        if (const Transform* t = spawn.Get())
            nearest = std::min(nearest, Vector3::Distance(t->Position(), at));
    }
    return nearest;
}

// When a timed match starts, the character stands on a spawn position of the mode's own
// world (not of the waiting world it leaves) and is still standing a few seconds later.
TEST(TimedModePlacement, TheMatchStartsInTheModesOwnWorld) {
    for (const char* modeName : {"DeathMatch", "BattleRoyale", "TankWars"}) {
        SCOPED_TRACE(modeName);
        GameFixture game;
        ASSERT_TRUE(game.StartMatch(modeName));
        ASSERT_TRUE(game.RunUntilSetUp());
        game.RunSeconds(0.1);
        GameManager& hub = *game.Hub();
        auto* mode = hub.TheActiveMode ? hub.TheActiveMode->Object().GetComponent<TimedMatchMode>()
                                       : nullptr;
        ASSERT_NE(mode, nullptr);
        mode->TheTime = 0.1f;  // the wait is over at once
        ASSERT_TRUE(game.RunUntil(
            [&] {
                return !mode->shouldsetup && game.LocalPlayer() &&
                       game.LocalPlayer()->IsGameStarted;
            },
            20.0));
        const World* world = hub.ActiveWorld.Get();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->TheWorld, hub.ActiveMode->TheWorld);
        const Player& local = *game.LocalPlayer();
        EXPECT_LT(NearestSpawn(*world, local.GetTransform().Position()), 1.0f);
        game.RunSeconds(4.0);
        EXPECT_GT(local.HealthAmount, 0.0f);
        EXPECT_LT(NearestSpawn(*world, local.GetTransform().Position()), 5.0f);
    }
}

}  // namespace
}  // namespace tess
