/*
 * Plays whole matches on a simulated engine and checks what a character does in them: walking,
 * jumping, crouching, falling, regenerating, taking damage RPCs, relocating from its spawn and
 * reading stored preferences. A test first gives the fixture a world and starts a match, then sets
 * input or calls the character, advances simulated time and reads the character's public fields.
 * Time moves only when a test runs frames or seconds, so an effect needing a frame is read after
 * such a call. Tests that need firm ground let the character settle first, because it spawns above
 * the floor.
 */
#include "player/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "match/world.h"
#include "platform/core/game_object.h"
#include "platform/network/network_view.h"
#include "platform/physics/character_controller.h"
#include "player/model.h"

namespace tess {
namespace {

// The transform sits at the middle of the 1.65 m standing controller, so a character standing on
// ground at y = 0 has its position near y = 0.825.
constexpr float kHalfHeight = 1.65f / 2.0f;
// Frame length in seconds that the frame counts below are based on: 100 frames stand for 2 s, and
// 3 s of walking become 150 frames.
constexpr float kDt = 0.02f;

// GoogleTest builds a new object for each test, so every test gets its own match, world and
// preferences.
class PlayerTest : public ::testing::Test {
protected:
    // Starts `lobby` in its world with one spawn point; `extra` adds geometry.
    Player& Start(const char* lobby, WorldType world, Vector3 spawn,
                  GameFixture::WorldBuilder extra = {}) {
        // The world and its single spawn point have to be in place before the match starts, and
        // the character is fetched only after set-up has finished.
        game.SetWorld(world, {spawn}, std::move(extra));
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(game.StartMatch(lobby));
        EXPECT_TRUE(game.RunUntilSetUp());
        game.RunSeconds(0.1);
        Player* player = game.LocalPlayer();
        EXPECT_NE(player, nullptr);
        return *player;
    }
    Player& StartTest(Vector3 spawn, GameFixture::WorldBuilder extra = {}) {
        return Start("Test", WorldType::TestWorld, spawn, std::move(extra));
    }
    // Runs until the character stands on something (after a drop from the spawn height).
    void Settle(Player& player) {
        // Stops waiting after 5 s at the latest. The further 0.2 s let the landing finish before a
        // test takes its first position.
        game.RunUntil([&] { return player.IsGrounded; }, 5.0);
        game.RunSeconds(0.2);
    }
    // The values stay in the hub until the next call, so one call drives a whole walk and also
    // acts during any RunSeconds in between.
    void SetInput(float x, float v) {
        game.Hub()->X = x;
        game.Hub()->V = v;
    }

    GameFixture game;
};

// One row of the walk table. The name becomes part of the test's name, so it must be unique and
// made of letters and digits; speed is the expected horizontal speed in m/s.
struct WalkCase {
    std::string name;
    float x, v;
    bool crouch;
    float speed;
};

class PlayerWalkTest : public PlayerTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PlayerWalkTest, CoversGroundAtTheSpeedOfItsInput) {
    const WalkCase& c = GetParam();
    Player& player = StartTest({0, 1, 0});
    Settle(player);
    if (c.crouch) player.ToggleCrouch();
    SetInput(c.x, c.v);
    // The first 0.2 s are left out so that getting up to speed does not count. The distance over
    // the next full second then equals the speed.
    game.RunSeconds(0.2);
    const Vector3 from = player.GetTransform().Position();
    game.RunSeconds(1.0);
    const Vector3 to = player.GetTransform().Position();
    // Height is ignored, and the tolerance grows with the speed: 0.32 m at 6 m/s and 0.17 m at 3
    // m/s.
    EXPECT_NEAR(std::hypot(to.x - from.x, to.z - from.z), c.speed, 0.05f * c.speed + 0.02f);
    EXPECT_TRUE(player.IsGrounded);
    EXPECT_EQ(player.IsCrouch, c.crouch);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerWalkTest,
                         ::testing::Values(WalkCase{"Run", 0, 1, false, 6.0f},
                                           WalkCase{"RunDiagonal", 1, 1, false, 6.0f},
                                           WalkCase{"KeyboardWalk", 0, 0.5f, false, 3.0f},
                                           WalkCase{"Backward", 0, -0.8f, false, 3.0f},
                                           WalkCase{"Crouch", 0, 1, true, 3.0f}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PlayerTest, JumpRisesAsHighAsJumpSpeedAndGravityAllow) {
    Player& player = StartTest({0, 1, 0});
    Settle(player);
    const float ground = player.GetTransform().Position().y;
    player.Jump();
    float apex = ground;
    // The 100 frames cover 2 s, while a jump at speed 8 under gravity 20 lasts about 2 * 8 / 20 =
    // 0.8 s, so the character has landed again when the loop ends.
    for (int i = 0; i < 100; ++i) {
        game.Context().RunFrames(1);
        apex = std::max(apex, player.GetTransform().Position().y);
    }
    // Speed squared over twice the gravity: 64 / 40 = 1.6 m.
    const float ideal = 8.0f * 8.0f / (2.0f * 20.0f);
    // Moving in whole frames can shift the apex by half a frame of travel at jump speed, 8 * 0.02
    // / 2 = 0.08 m; another 0.03 m is allowed for ground contact.
    EXPECT_NEAR(apex - ground, ideal, 8.0f * kDt / 2.0f + 0.03f);
    EXPECT_TRUE(player.IsGrounded);
    EXPECT_FLOAT_EQ(player.HealthAmount, 100.0f);
}

TEST_F(PlayerTest, JumpRequestWhileAirborneIsDropped) {
    // Spawned at 10 m and not settled, the character is still falling when the jump is asked for.
    // A timestamp of 0 shows that no request is kept for the landing.
    Player& player = StartTest({0, 10, 0});
    player.Jump();
    EXPECT_EQ(player.ShouldJumpTimestamp, 0.0);
}

TEST_F(PlayerTest, KeepsToTheGroundUpAndDownASlopeAndUpAStep) {
    // A 20 degree ramp rising along +z from z = 4 to the top of a plateau 3 m high, and a
    // 0.3 m step on the way back down.
    const float angle = 20.0f;
    // The slope's own length, 3 / sin 20, is about 8.77 m. It covers about 8.24 m along z, so the
    // ramp ends near z = 12.24.
    const float length = 3.0f / std::sin(angle * kDeg2Rad);
    Player& player = StartTest({0, 1, 0}, [&](EngineContext& context, World&) {
        const float run = length * std::cos(angle * kDeg2Rad);
        // Boxes are given by centre and full size. Lowering the centre by half the slab's
        // thickness brings the upper face about level with the foot and the plateau's edge, and
        // the negative pitch raises the +z end.
        AddBox(context, "Ramp", {0, 1.5f - 0.05f, 4 + run / 2}, {6, 0.1f, length}, {-angle, 0, 0});
        AddBox(context, "Plateau", {0, 1.5f, 4 + run + 5}, {6, 3, 10});
        AddBox(context, "Step", {10, 0.15f, 0}, {4, 0.3f, 4});
    });
    Settle(player);
    int airborneFrames = 0;
    float longestAirborne = 0.0f;
    // Looks after every single frame, so that even a short loss of contact is seen. The longest
    // time in the air is kept across all walks and never reset.
    const auto walk = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            game.Context().RunFrames(1);
            if (!player.IsGrounded) ++airborneFrames;
            longestAirborne = std::max(longestAirborne, player.NotGroundedTimestamp);
        }
    };
    SetInput(0, 1);
    // At 6 m/s this covers about 18 m, past the ramp's end and short of the plateau's far edge
    // near z = 22.
    walk(3.0f);
    EXPECT_NEAR(player.GetTransform().Position().y, 3.0f + kHalfHeight, 0.1f) << "on the plateau";
    SetInput(0, -0.8f);  // back down the ramp at half speed
    // About 15 m at 3 m/s, which leads from near z = 18 to just before the ramp's foot at z = 4.
    walk(5.0f);
    EXPECT_NEAR(player.GetTransform().Position().y, kHalfHeight, 0.1f) << "back at the foot";
    // The legs never tuck (that starts after 0.1 s in the air) on the way.
    EXPECT_LE(longestAirborne, 0.1f);

    player.GetTransform().SetPosition({10, kHalfHeight + 0.05f, -4});
    // The backward input still acts here and carries the character about 0.6 m, to near z = -4.6.
    // The 6 m walked next then end near z = 1.4, still on the step, which reaches to z = 2.
    game.RunSeconds(0.2);
    SetInput(0, 0.5f);
    walk(2.0f);
    EXPECT_NEAR(player.GetTransform().Position().y, 0.3f + kHalfHeight, 0.08f) << "up the step";
    EXPECT_TRUE(player.IsGrounded);
    EXPECT_LE(longestAirborne, 0.1f);
}

TEST_F(PlayerTest, CrouchingNeedsRoomAboveToStandUp) {
    Player& player = StartTest({0, 1, 0}, [](EngineContext& context, World&) {
        // The underside is at 1.6 - 0.1 = 1.5 m: room enough for the crouched height of 1.0 m, too
        // little for the standing 1.65 m.
        AddBox(context, "Ceiling", {10, 1.6f, 0}, {4, 0.2f, 4});
    });
    Settle(player);
    player.ToggleCrouch();
    game.RunSeconds(0.1);
    EXPECT_TRUE(player.IsCrouch);
    EXPECT_FLOAT_EQ(player.controller->Height(), 1.0f);
    // Half the crouched height plus 0.05 m, so that the character is put down just above the floor
    // and not inside it.
    player.GetTransform().SetPosition({10, 0.55f, 0});
    game.RunSeconds(0.2);
    player.ToggleCrouch();
    EXPECT_TRUE(player.IsCrouch) << "the ceiling is in the way";
    player.Jump();
    game.RunSeconds(0.1);
    EXPECT_TRUE(player.IsCrouch) << "a jump under the ceiling does not stand up either";
    // In the open the same toggle must work, which shows that the ceiling alone held the character
    // down.
    player.GetTransform().SetPosition({0, 0.55f, 0});
    game.RunSeconds(0.2);
    player.ToggleCrouch();
    EXPECT_FALSE(player.IsCrouch);
    game.RunSeconds(0.1);
    EXPECT_FLOAT_EQ(player.controller->Height(), 1.65f);
}

// Walks off a roof `height` m high and returns the health after landing.
struct FallCase {
    std::string name;
    const char* lobby;
    WorldType world;
    float height;
    bool hurts;
};

class PlayerFallTest : public PlayerTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(PlayerFallTest, LandingAfterMoreThanASecondInTheAirHurtsOnce) {
    const FallCase& c = GetParam();
    Player& player =
        Start(c.lobby, c.world, {0, c.height + 1, 0}, [&](EngineContext& context, World&) {
            // A centre at half the height puts the top at the full height. The roof reaches to z =
            // 2, so the walk forward leaves it after about a third of a second.
            AddBox(context, "Roof", {0, c.height / 2, 0}, {4, c.height, 4});
        });
    Settle(player);
    SetInput(0, 1);
    // Falling time from the roof's edge with gravity 20, and the damage it costs.
    const float fall = std::sqrt(2.0f * c.height / 20.0f);
    std::vector<float> healthSteps;
    float previous = player.HealthAmount;
    for (int i = 0; i < 200; ++i) {
        game.Context().RunFrames(1);
        // Any change is recorded, a gain as a negative step. A landing that hurt twice would
        // therefore show as two entries, even if their sum looked right.
        if (player.HealthAmount != previous) healthSteps.push_back(previous - player.HealthAmount);
        previous = player.HealthAmount;
    }
    EXPECT_NEAR(player.GetTransform().Position().y, kHalfHeight, 0.1f);
    // The shield stays full even where the landing hurts: fall damage goes straight to health.
    EXPECT_FLOAT_EQ(player.ShieldAmount, 100.0f);
    if (!c.hurts) {
        EXPECT_TRUE(healthSteps.empty());
        EXPECT_FLOAT_EQ(player.HealthAmount, 100.0f);
        return;
    }
    ASSERT_EQ(healthSteps.size(), 1u) << "one landing, one damage";
    // From 14 m the fall takes sqrt(28 / 20), about 1.18 s, and costs about 59 health; 0.1 s of
    // leeway is 5 health. From 4 m it takes only about 0.63 s, too short to hurt.
    EXPECT_NEAR(healthSteps[0], fall * 50.0f, 0.1f * 50.0f);
}

// The last row falls as far as the first but in another lobby and must lose nothing, so the height
// alone does not decide.
INSTANTIATE_TEST_SUITE_P(Table, PlayerFallTest,
                         ::testing::Values(FallCase{"HighRoofWithoutRagdolls", "Test",
                                                    WorldType::TestWorld, 14.0f, true},
                                           FallCase{"LowRoofWithoutRagdolls", "Test",
                                                    WorldType::TestWorld, 4.0f, false},
                                           FallCase{"HighRoofWithRagdolls", "SinglePlayer",
                                                    WorldType::OnlineWorld, 14.0f, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PlayerTest, FallingBelowTheFloorOfTheWorldKillsOnceAsSelfSabotage) {
    // Far from the ground: nothing stops the fall.
    Player& player = StartTest({1000, -90, 0});
    const std::string entry =
        "<color=#008000ff>You</color> <color=#ff0000ff>self sabotaged</color>";
    const auto entries = [&] {
        const auto& feed = game.Hub()->InfoFeed();
        return std::count_if(feed.begin(), feed.end(),
                             [&](const auto& e) { return e.Text == entry; });
    };
    // From -90 the character needs about 1 s to fall the 10 m to the limit at -100, well within
    // the 3 s allowed.
    ASSERT_TRUE(game.RunUntil([&] { return player.HealthAmount <= 0.0f; }, 3.0));
    EXPECT_LT(player.GetTransform().Position().y, -100.0f);
    EXPECT_FLOAT_EQ(player.HealthAmount, 0.0f);
    EXPECT_FLOAT_EQ(player.ShieldAmount, 100.0f);
    EXPECT_EQ(entries(), 1);
    EXPECT_TRUE(game.Hub()->WastedUi->ActiveSelf());
    EXPECT_FLOAT_EQ(game.Context().Time().TimeScale(), 0.3f);
    // The dead character stays in the world for another second, which must add neither a second
    // feed entry nor a further change of health.
    game.RunSeconds(1.0);
    EXPECT_EQ(entries(), 1);
    EXPECT_FLOAT_EQ(player.HealthAmount, 0.0f);
}

struct RegenCase {
    std::string name;
    const char* lobby;
    WorldType world;
    float health, shield;
    std::vector<std::pair<float, float>> ticks;  // health and shield after each tick
};

class PlayerRegenTest : public PlayerTest, public ::testing::WithParamInterface<RegenCase> {};

TEST_P(PlayerRegenTest, FivePointsEveryTwoSecondsHealthFirst) {
    const RegenCase& c = GetParam();
    Player& player = Start(c.lobby, c.world, {0, 1, 0});
    Settle(player);
    player.HealthAmount = c.health;
    player.ShieldAmount = c.shield;
    player.RegenerativeWaitTimestamp = 0.0;  // tick on the next frame, then every 2 s
    // Reading starts 1 s after the first tick and goes on every 2 s, so each sample lies midway
    // between two ticks and a frame more or less does not matter.
    game.RunSeconds(1.0);
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
        EXPECT_FLOAT_EQ(player.HealthAmount, c.ticks[i].first) << "tick " << i;
        EXPECT_FLOAT_EQ(player.ShieldAmount, c.ticks[i].second) << "tick " << i;
        game.RunSeconds(2.0);
    }
}

// In the first case health below 100 gets the whole 5 points, so 97 becomes 102 and is not cut.
// Only then does the shield grow, from 90 to 95 to 100, and the repeated last pair shows that both
// stop there.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerRegenTest,
    ::testing::Values(RegenCase{"HealthOvershootsThenShield",
                                "Test",
                                WorldType::TestWorld,
                                92,
                                90,
                                {{97, 90}, {102, 90}, {102, 95}, {102, 100}, {102, 100}}},
                      RegenCase{"NoRegenerationInDeathMatch",
                                "DeathMatch",
                                WorldType::WaitingWorld,
                                50,
                                50,
                                {{50, 50}, {50, 50}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlayerTest, DamageRpcHitsTheShieldFirstWhenItMay) {
    Player& player = StartTest({0, 1, 0});
    NetworkView& view = *player.GetComponent<NetworkView>();
    // Damage without an attacker is the character's own (a fall): its owner sends it.
    const RpcInfo fromOwner{view.OwnerActor(), 0.0};
    struct Case {
        float shield, health, amount;
        bool canDamageShield;
        float shieldAfter, healthAfter;
    };
    // In the first row the shield takes 20 of the 30 and health the other 10. Without leave to hit
    // the shield, health takes all 30. The last row stops at 0 instead of -20, and being lethal it
    // comes after the others.
    for (const Case c : {Case{20, 100, 30, true, 0, 90}, Case{20, 100, 30, false, 20, 70},
                         Case{100, 100, 50, true, 50, 100}, Case{0, 10, 30, true, 0, 0}}) {
        player.ShieldAmount = c.shield;
        player.HealthAmount = c.health;
        ASSERT_TRUE(view.InvokeRpc(
            "Damage", {c.amount, c.canDamageShield, 0, std::string("Shot"), Vector3{}}, fromOwner));
        EXPECT_FLOAT_EQ(player.ShieldAmount, c.shieldAfter) << c.shield << " " << c.amount;
        EXPECT_FLOAT_EQ(player.HealthAmount, c.healthAfter) << c.shield << " " << c.amount;
    }
}

TEST_F(PlayerTest, MalformedDamageFromTheNetworkChangesNothing) {
    Player& player = StartTest({0, 1, 0});
    NetworkView& view = *player.GetComponent<NetworkView>();
    const float nan = std::nanf("");
    // In order: no arguments, one too few, one too many, text for the amount, an amount that is
    // not a number, a vector that is not finite, and a negative amount, which would otherwise
    // heal.
    const std::vector<RpcArgs> malformed = {
        {},
        {30.0f, true, 0, std::string("Shot")},
        {30.0f, true, 0, std::string("Shot"), Vector3{}, 1},
        {std::string("30"), true, 0, std::string("Shot"), Vector3{}},
        {nan, true, 0, std::string("Shot"), Vector3{}},
        {30.0f, true, 0, std::string("Shot"), Vector3{nan, 0, 0}},
        {-50.0f, true, 0, std::string("Shot"), Vector3{}},
    };
    for (const RpcArgs& args : malformed) {
        // The sender is the character's owner, as in the valid calls of the test above, so only
        // the arguments can be the reason for a refusal.
        view.InvokeRpc("Damage", args, RpcInfo{view.OwnerActor(), 0.0});
        EXPECT_FLOAT_EQ(player.ShieldAmount, 100.0f);
        EXPECT_FLOAT_EQ(player.HealthAmount, 100.0f);
    }
}

TEST(PlayerSpawnIsland, StartedCharacterNearTheOriginRelocatesOnceAwayFromPrevAndOtherPlayers) {
    const std::vector<Vector3> spawns = {{0, 1, 0}, {20, 1, 0}, {40, 1, 0}, {60, 1, 0}, {80, 1, 0}};
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        GameFixture game;
        // Seeded before the world and match exist, so that every draw in this run follows from the
        // seed. Eight seeds give the random choice several chances to pick a wrong spawn.
        game.Context().Rng().Seed(seed);
        game.SetWorld(WorldType::TestWorld, spawns);
        ASSERT_TRUE(game.StartMatch("Test", GameFixture::MatchScripts::Held));
        ASSERT_TRUE(game.RunUntilSetUp());
        game.RunSeconds(0.1);
        GameManager& hub = *game.Hub();
        Player& local = *game.LocalPlayer();
        World& world = *hub.ActiveWorld;
        // Marks spawn 0, where the local character stands, as the previous one, which rules it out
        // for the relocation.
        world.Prev = 0;
        // Another member's character stands on spawn 1, a pedestrian on spawn 2: only the
        // player character makes its spawn position unfit.
        const auto place = [&](Player::Type type, const Vector3& at) {
            GameObject& other = game.Context().CreateObject("Other");
            other.SetTag("Player");
            other.GetTransform().SetPosition(at);
            other.AddComponent<Player>().ActiveType = type;
        };
        // Standing 3 m beside spawn 1 must be close enough to count as occupying it.
        place(Player::Type::Player, spawns[1] + Vector3{3, 0, 0});
        place(Player::Type::Npc_Citizen, spawns[2]);
        game.RunSeconds(0.1);
        hub.OfflineRefreshPlayerList();

        // Set last, because the next frame already relocates: the previous spawn, the other
        // characters and the refreshed list must be ready by then.
        local.IsGameStarted = true;
        game.Context().RunFrames(1);
        EXPECT_TRUE(local.RelocateDone);
        // Spawn 0 is the previous one and spawn 1 is taken, which leaves 2, 3 and 4. Spawn 2 stays
        // allowed in spite of the pedestrian on it.
        EXPECT_GE(world.Prev, 2) << "seed " << seed;
        const Vector3 at = local.GetTransform().Position();
        EXPECT_NEAR(at.x, spawns[static_cast<std::size_t>(world.Prev)].x, 0.01f) << "seed " << seed;

        // Back at the origin the character is where it was before the first relocation, yet it
        // must now stay.
        local.GetTransform().SetPosition({0, 1, 0});
        game.RunSeconds(0.2);
        EXPECT_NEAR(local.GetTransform().Position().x, 0.0f, 0.01f) << "relocated once only";
    }
}

TEST_F(PlayerTest, StoredModelBeyondTheListFallsBackToTheFirst) {
    game.GetPrefs().SetInt("PlayerSelected", 9);
    Player& player = StartTest({0, 1, 0});
    // The default of -1 tells a stored 0 from a missing entry: the corrected index has to be
    // written back.
    EXPECT_EQ(game.GetPrefs().GetInt("PlayerSelected", -1), 0);
    EXPECT_EQ(player.ActiveModelInt, 0);
    ASSERT_NE(player.ActiveModel.Get(), nullptr);
    EXPECT_EQ(player.ActiveModel->TheName, player.ModelNames[0]);
    EXPECT_NE(player.Anim.Get(), nullptr);
}

TEST_F(PlayerTest, LocalCharacterAnnouncesItselfAndTakesTheStoredName) {
    // Stored before the match starts, because the character takes its name while it is being set
    // up. The name must then reach the character, the session and the feed.
    game.GetPrefs().SetString("TheName", "Ann");
    Player& player = StartTest({0, 1, 0});
    EXPECT_EQ(player.TheName, "Ann");
    EXPECT_EQ(game.Session().NickName(), "Ann");
    EXPECT_EQ(game.Hub()->LocalPlayer.Get(), &player.Object());
    ASSERT_FALSE(game.Hub()->InfoFeed().empty());
    EXPECT_EQ(game.Hub()->InfoFeed().front().Text, "Ann<color=#008000ff> Joined</color>");
    ASSERT_NE(player.PlayerTriggerChecker.Get(), nullptr);
    EXPECT_TRUE(player.PlayerTriggerChecker->ActiveSelf());
}

}  // namespace
}  // namespace tess
