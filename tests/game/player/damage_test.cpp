/*
 * Runs damage, death and respawn in a simulated match: a test starts a CombatFixture, calls
 * RpcDamage or RpcVehicleHit on a player, advances game time where a delay matters, then reads
 * health, counters, feed lines or pickups. Tests that loop over variants build a fresh fixture per
 * pass, since deaths and feed lines would otherwise add up. The lengths of the waits matter,
 * because they decide which side of a time limit is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/weapons/combat_fixture.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "match/world.h"
#include "platform/core/game_object.h"
#include "player/kill_feed.h"
#include "player/player.h"
#include "weapons/collectible.h"
#include "weapons/item.h"

namespace tess {
namespace {

const Vector3 kSpawn{0, 1, 0};
const Vector3 kHospital{50, 1, 50};

class DamageTest : public ::testing::Test {
protected:
    Player& Start(const char* lobby = "Test") {
        // The callback adds a hospital to the world; its entry in HospitalPos is where the
        // hospital respawn case expects the player.
        return combat.Start(lobby, false, kSpawn, [](EngineContext& context, World& world) {
            GameObject& hospital = context.CreateObject("Hospital", &world.GetTransform());
            hospital.GetTransform().SetPosition(kHospital);
            world.HospitalPos.emplace_back(&hospital.GetTransform());
        });
    }
    double Now() { return combat.game.Context().Time().Time(); }

    CombatFixture combat;
};

TEST_F(DamageTest, KillByAnotherCharacterIsCreditedOnceWithTheFeedLineAndTheWastedScreen) {
    Player& local = Start();
    Player& attacker = combat.Spawn({5, 1, 0});
    // 250 is more than the 100 shield and 100 health together, so 50 are left over; health must
    // still read 0 and not -50.
    local.RpcDamage(250.0f, true, attacker.NetworkId(), "Shot", attacker.GetTransform().Position());
    EXPECT_FLOAT_EQ(local.HealthAmount, 0.0f);
    EXPECT_FLOAT_EQ(local.ShieldAmount, 0.0f);
    EXPECT_EQ(combat.FeedCount(KilledYouLine("Random Citizen", "Shot")), 1);
    EXPECT_EQ(attacker.Kills, 1);
    EXPECT_EQ(local.Killed, 1);
    EXPECT_TRUE(combat.game.Hub()->WastedUi->ActiveSelf());
    // More damage to the dead changes nothing and credits nobody again.
    local.RpcDamage(50.0f, true, attacker.NetworkId(), "Shot", Vector3{});
    combat.game.RunSeconds(0.5);
    EXPECT_EQ(attacker.Kills, 1);
    EXPECT_EQ(local.Killed, 1);
    EXPECT_EQ(combat.FeedCount(KilledYouLine("Random Citizen", "Shot")), 1);
}

TEST_F(DamageTest, DeathByItselfOrByNobodyIsSelfSabotage) {
    // Id 0 stands for nobody. Both ways the death counts in Killed but not in Kills.
    for (const bool byItself : {true, false}) {
        CombatFixture fresh;
        Player& local = fresh.Start("Test", false, kSpawn);
        local.RpcDamage(500.0f, true, byItself ? local.NetworkId() : 0, "Exploded", Vector3{});
        EXPECT_FLOAT_EQ(local.HealthAmount, 0.0f);
        EXPECT_EQ(fresh.FeedCount(SelfSabotageLine("self sabotaged")), 1) << byItself;
        EXPECT_EQ(local.Kills, 0) << byItself;
        EXPECT_EQ(local.Killed, 1) << byItself;
    }
}

TEST_F(DamageTest, BeforeTheMatchStartsTheOwnCharacterIsHurtButLosesNothing) {
    Player& local = Start();
    local.IsGameStarted = false;
    local.RpcDamage(50.0f, false, 0, "Shot", Vector3{});
    local.RpcVehicleHit(50.0f, 10.0f, Vector3{}, Vector3::Forward(), 0, "Ran Over", 1.0f);
    // The two hits add up to 100, enough to kill, yet health stays full; the regeneration wait and
    // the hurt screen still react.
    EXPECT_FLOAT_EQ(local.HealthAmount, 100.0f);
    EXPECT_GT(local.RegenerativeWaitTimestamp, Now() + 4.0);
    EXPECT_TRUE(combat.game.Hub()->HurtUi->ActiveSelf());
}

TEST_F(DamageTest, VehicleHitsHurtAtMostOnceInTwoSecondsButAlwaysKnockBack) {
    Player& local = Start();
    local.RpcVehicleHit(30.0f, 12.0f, Vector3{}, Vector3::Forward(), 0, "Ran Over", 1.0f);
    EXPECT_FLOAT_EQ(local.HealthAmount, 70.0f);
    EXPECT_FLOAT_EQ(local.ShieldAmount, 100.0f);
    combat.game.RunSeconds(1.0);
    // One second after the first hit, health stays at 70, but the new speed of 8 is taken over.
    local.RpcVehicleHit(30.0f, 8.0f, Vector3{}, Vector3::Right(), 0, "Ran Over", 1.0f);
    EXPECT_FLOAT_EQ(local.HealthAmount, 70.0f);
    EXPECT_FLOAT_EQ(local.HitVelocity, 8.0f);
    EXPECT_GT(local.VehicleHitTimestamp, Now());
    combat.game.RunSeconds(1.1);
    // This comes 2.1 seconds after the first hit and 1.1 after the second. Damage lands, so the
    // harmless second hit did not restart the wait; 80 is more than the remaining 70 and kills.
    local.RpcVehicleHit(80.0f, 8.0f, Vector3{}, Vector3::Right(), 0, "Ran Over", 1.0f);
    EXPECT_FLOAT_EQ(local.HealthAmount, 0.0f);
    EXPECT_EQ(combat.FeedCount(SelfSabotageLine("Self Sabotaged")), 1);
    EXPECT_EQ(local.Killed, 1);
}

TEST_F(DamageTest, RunOverByAnotherCharacterCreditsTheDriver) {
    Player& local = Start();
    Player& driver = combat.Spawn({5, 1, 0});
    // 150 kills although health and shield make 200, because vehicle damage goes past the shield.
    local.RpcVehicleHit(150.0f, 15.0f, Vector3{}, Vector3::Forward(), driver.NetworkId(),
                        "Ran Over", 1.0f);
    EXPECT_EQ(combat.FeedCount(KilledYouLine("Random Citizen", "Ran Over")), 1);
    EXPECT_EQ(driver.Kills, 1);
    EXPECT_EQ(local.Killed, 1);
}

struct RespawnCase {
    // Becomes the suffix of the test's name, so it must be unique and hold just letters, digits or
    // underscores.
    std::string name;
    bool hospital;
    Vector3 expected;
};

// DamageTest already derives from testing::Test, so the parameter interface is added alone;
// TestWithParam would bring in a second Test base.
class RespawnTest : public DamageTest, public ::testing::WithParamInterface<RespawnCase> {};

TEST_P(RespawnTest, AfterThreeSecondsDeadAtTheModesPlace) {
    Player& local = Start();
    combat.game.Hub()->ActiveMode->CanRelocateToHospital = GetParam().hospital;
    // Far from both the hospital and the spawn, so a player who merely revived on the spot would
    // fail the position checks.
    local.GetTransform().SetPosition({-30, 1, -30});
    combat.game.RunSeconds(0.3);
    local.RpcDamage(500.0f, true, 0, "Fell", Vector3{});
    // Still dead after 2.5 seconds and alive at most 2 later, which brackets the respawn delay
    // between 2.5 and 4.5.
    combat.game.RunSeconds(2.5);
    EXPECT_FLOAT_EQ(local.HealthAmount, 0.0f);
    ASSERT_TRUE(combat.game.RunUntil([&] { return local.HealthAmount > 0.0f; }, 2.0));
    EXPECT_FLOAT_EQ(local.HealthAmount, 100.0f);
    EXPECT_FLOAT_EQ(local.ShieldAmount, 100.0f);
    EXPECT_FLOAT_EQ(combat.game.Context().Time().TimeScale(), 1.0f);
    const Vector3 at = local.GetTransform().Position();
    EXPECT_NEAR(at.x, GetParam().expected.x, 0.5f);
    EXPECT_NEAR(at.z, GetParam().expected.z, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Table, RespawnTest,
                         ::testing::Values(RespawnCase{"AtTheHospital", true, kHospital},
                                           RespawnCase{"AtASpawnPosition", false, kSpawn}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DamageTest, AModeWithoutRespawnLeavesTheDeadDead) {
    Player& local = Start();
    combat.game.Hub()->ActiveMode->CanRespawn = false;
    local.RpcDamage(500.0f, true, 0, "Fell", Vector3{});
    // Longer than the 4.5 seconds the respawn test allows, so a respawn would have shown by now.
    combat.game.RunSeconds(5.0);
    EXPECT_FLOAT_EQ(local.HealthAmount, 0.0f);
}

// Counts pickups by name and exact remaining count, skipping empty references and objects without
// a Collectible.
int CountPickups(GameManager& hub, const std::string& name, int remaining) {
    return static_cast<int>(std::count_if(
        hub.TheCollectibles.begin(), hub.TheCollectibles.end(), [&](const Ref<GameObject>& g) {
            const Collectible* c = g ? g->GetComponent<Collectible>() : nullptr;
            return c && c->ItemName == name && c->RemainingCount == remaining;
        }));
}

TEST_F(DamageTest, APedestrianDropsItsGunAndAMagazineWhoeverKillsIt) {
    for (const bool byPlayer : {true, false}) {
        CombatFixture fresh;
        Player& local = fresh.Start("Test", false, kSpawn);
        Player& npc = fresh.Spawn({4, 1, 0});
        ASSERT_NE(fresh.GiveAndSelect(npc, "Ak47"), nullptr);
        npc.RpcDamage(500.0f, true, byPlayer ? local.NetworkId() : 0, "Shot", Vector3{});
        fresh.game.RunSeconds(0.1);
        GameManager& hub = *fresh.game.Hub();
        EXPECT_EQ(CountPickups(hub, "Ak47", 0), 1) << byPlayer;
        EXPECT_EQ(CountPickups(hub, "ARAmmo", 30), 1) << byPlayer;
        EXPECT_EQ(npc.ActiveItem, 0) << byPlayer;
        EXPECT_EQ(fresh.FeedCount(YouKilledLine("Shot", npc.TheName)), byPlayer ? 1 : 0);
        // A pedestrian's death is not a kill credit of the player's own score.
        EXPECT_EQ(local.Kills, 0);
    }
}

TEST_F(DamageTest, OfflineDeathTakesBackWhatWasNotBoughtOrFree) {
    Player& local = Start();
    ASSERT_NE(combat.GiveAndSelect(local, "Ak47"), nullptr);
    // Without this check, the 0 below could also mean that the gun was never counted.
    ASSERT_GT(local.GetItemInt("Ak47"), 0);
    local.RpcDamage(500.0f, true, 0, "Fell", Vector3{});
    // 0.2 seconds is well before the respawn, so the items change with the death and not on
    // revival.
    combat.game.RunSeconds(0.2);
    EXPECT_EQ(local.GetItemInt("Ak47"), 0);
    EXPECT_GT(local.GetItemInt("Handgun"), 0);  // free items come back
    EXPECT_EQ(local.ActiveItem, 0);
}

}  // namespace
}  // namespace tess
