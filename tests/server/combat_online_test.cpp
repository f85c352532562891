// Combat between headless games in one online room on a real room server: a kill seen by
// three members, and a duel fought with the guns' own shots.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "match/world.h"
#include "platform/core/game_object.h"
#include "platform/network/network_view.h"
#include "player/kill_feed.h"
#include "player/player.h"
#include "server/room_server.h"
#include "online_games_fixture.h"
#include "server_test_support.h"
#include "weapons/collectible.h"
#include "weapons/item.h"

namespace tess {
namespace {

class CombatOnlineTest : public OnlineGamesTest {
protected:
    // A member in the room of `mode`, its character in the match and started.
    GameFixture& Join(const std::string& nickname, const char* mode, WorldType world,
                      std::vector<Vector3> spawns, GameFixture::WorldBuilder extra = {}) {
        games_.push_back(std::make_unique<GameFixture>());
        GameFixture& game = *games_.back();
        game.SetWorld(world, std::move(spawns), std::move(extra));
        game.GetPrefs().SetString("TheName", nickname);
        NetworkSession& session = game.Session();
        session.SetOfflineMode(false);
        NetSettings settings;
        settings.server_port = server_->Port();
        settings.nickname = nickname;
        EXPECT_TRUE(session.ConnectUsingSettings(settings));
        EXPECT_TRUE(PumpUntil([&] { return session.IsConnectedAndReady(); })) << nickname;
        EXPECT_TRUE(game.StartMatch(mode, GameFixture::MatchScripts::Held));
        EXPECT_TRUE(session.JoinOrCreateRoom(mode));
        EXPECT_TRUE(PumpUntil([&] { return session.InRoom(); })) << nickname;
        EXPECT_TRUE(PumpUntil([&] { return game.LocalPlayer() != nullptr; })) << nickname;
        Player* local = game.LocalPlayer();
        if (local) {
            // Where it spawned: no relocation from the spawn island.
            local->RelocateDone = true;
            local->OfflineGameStartSetUp();
        }
        return game;
    }

    // Every member has a named copy of every other member's character.
    bool AllSeeEachOther() {
        for (auto& a : games_) {
            for (auto& b : games_) {
                if (a == b) continue;
                const Player* copy = CopyOf(*a, *b->LocalPlayer());
                if (!copy || copy->TheName != b->LocalPlayer()->TheName) return false;
            }
        }
        return true;
    }

    static int KillLines(const GameFixture& game, const std::string& line) {
        const auto& feed = game.Hub()->KillFeed;
        return static_cast<int>(std::count(feed.begin(), feed.end(), line));
    }

};

TEST_F(CombatOnlineTest, AKillIsCreditedOnceOnEveryMemberAndTheFeedLineReachesAll) {
    const std::vector<Vector3> spawns{{0, 1, 0}, {20, 1, 0}, {40, 1, 0}};
    GameFixture& ann = Join("Ann", "OnlineFreePlay", WorldType::OnlineWorld, spawns);
    GameFixture& bob = Join("Bob", "OnlineFreePlay", WorldType::OnlineWorld, spawns);
    GameFixture& cy = Join("Cy", "OnlineFreePlay", WorldType::OnlineWorld, spawns);
    ASSERT_TRUE(PumpUntil([&] { return AllSeeEachOther(); }));
    Player& annPlayer = *ann.LocalPlayer();
    Player& bobPlayer = *bob.LocalPlayer();

    // Bob's gun decides on his member: the damage goes to Ann's view for every member.
    Player& annOnBob = *CopyOf(bob, annPlayer);
    annOnBob.RpcDamage(250.0f, true, bobPlayer.NetworkId(), "Shot",
                       bobPlayer.GetTransform().Position());
    ASSERT_TRUE(PumpUntil([&] {
        return annPlayer.HealthAmount <= 0.0f && CopyOf(cy, annPlayer)->HealthAmount <= 0.0f;
    }));
    ASSERT_TRUE(PumpUntil([&] {
        return bobPlayer.Kills == 1 && CopyOf(ann, bobPlayer)->Kills == 1 &&
               CopyOf(cy, bobPlayer)->Kills == 1;
    }));
    // Later shots at the dead and the details resent meanwhile credit nobody again.
    annOnBob.RpcDamage(50.0f, true, bobPlayer.NetworkId(), "Shot", Vector3{});
    PumpFrames(60);
    EXPECT_EQ(bobPlayer.Kills, 1);
    EXPECT_EQ(CopyOf(ann, bobPlayer)->Kills, 1);
    EXPECT_EQ(CopyOf(cy, bobPlayer)->Kills, 1);
    EXPECT_EQ(annPlayer.Killed, 1);
    EXPECT_EQ(CopyOf(bob, annPlayer)->Killed, 1);
    EXPECT_EQ(CopyOf(cy, annPlayer)->Killed, 1);

    EXPECT_EQ(KillLines(ann, KilledYouLine("Bob", "Shot")), 1);
    EXPECT_EQ(KillLines(bob, OthersFeedLine("Bob", "Bob", "Shot", "Ann")), 1);
    EXPECT_EQ(KillLines(cy, OthersFeedLine("Bob", "Cy", "Shot", "Ann")), 1);
    EXPECT_EQ(bob.Hub()->KillFeed.size(), 1u);
    EXPECT_EQ(cy.Hub()->KillFeed.size(), 1u);
}

// The copy, in `game`, of the pickup with view id `id`, or none.
Collectible* PickupIn(GameFixture& game, int id) {
    NetworkView* view = game.Session().FindView(id);
    return view ? view->GetComponent<Collectible>() : nullptr;
}

TEST_F(CombatOnlineTest, APickupTouchedByTwoMembersAtOncePaysOnceAndGoesForEveryone) {
    const std::vector<Vector3> spawns{{0, 1, 0}, {20, 1, 0}, {40, 1, 0}};
    GameFixture& ann = Join("Ann", "OnlineFreePlay", WorldType::OnlineWorld, spawns);
    GameFixture& bob = Join("Bob", "OnlineFreePlay", WorldType::OnlineWorld, spawns);
    GameFixture& cy = Join("Cy", "OnlineFreePlay", WorldType::OnlineWorld, spawns);
    ASSERT_TRUE(PumpUntil([&] { return AllSeeEachOther(); }));
    // Bob asks for a drop far from everyone; the master makes it.
    bob.LocalPlayer()->CreateCollectible("Scar", {100, 0, 100}, true, 7, false);
    int id = 0;
    ASSERT_TRUE(PumpUntil([&] {
        if (ann.Hub()->TheCollectibles.empty()) return false;
        id = ann.Hub()->TheCollectibles.back()->GetComponent<NetworkView>()->ViewId();
        const Collectible* onBob = PickupIn(bob, id);
        const Collectible* onCy = PickupIn(cy, id);
        return onBob && onCy && onBob->ItemName == "Scar" && onCy->ItemName == "Scar";
    }));
    PumpFrames(70);  // takeable one second after it appears
    // Both touch it in the same frame, before either hears of the other.
    PickupIn(bob, id)->Collected(*bob.LocalPlayer());
    PickupIn(cy, id)->Collected(*cy.LocalPlayer());
    ASSERT_TRUE(PumpUntil([&] {
        return PickupIn(ann, id)->Taken() && PickupIn(bob, id)->Taken() &&
               PickupIn(cy, id)->Taken();
    }));
    PumpFrames(30);
    const int bobScars = bob.LocalPlayer()->GetItemInt("Scar") > 0 ? 1 : 0;
    const int cyScars = cy.LocalPlayer()->GetItemInt("Scar") > 0 ? 1 : 0;
    EXPECT_EQ(bobScars + cyScars, 1);
    for (GameFixture* game : {&ann, &bob, &cy})
        EXPECT_FALSE(PickupIn(*game, id)->Holder->ActiveSelf());
    // The one who got it has the rounds that were left in it.
    Player& taker = bobScars ? *bob.LocalPlayer() : *cy.LocalPlayer();
    EXPECT_EQ(taker.SlotItem(taker.GetItemInt("Scar"))->Bullets, 7);
    // Removed once, for everyone.
    ASSERT_TRUE(
        PumpUntil([&] { return !PickupIn(ann, id) && !PickupIn(bob, id) && !PickupIn(cy, id); }));
}

TEST_F(CombatOnlineTest, ADuelInTheTestYardEndsWithOneDeathOneCreditTheFeedAndARespawn) {
    const Vector3 hospital{30, 1, 30};
    const auto withHospital = [hospital](EngineContext& context, World& world) {
        GameObject& point = context.CreateObject("Hospital", &world.GetTransform());
        point.GetTransform().SetPosition(hospital);
        world.HospitalPos.emplace_back(&point.GetTransform());
    };
    const std::vector<Vector3> spawns{{0, 1, 0}, {0, 1, 10}};
    GameFixture& ann = Join("Ann", "Test", WorldType::TestWorld, spawns, withHospital);
    GameFixture& bob = Join("Bob", "Test", WorldType::TestWorld, spawns, withHospital);
    ASSERT_TRUE(PumpUntil([&] { return AllSeeEachOther(); }));
    Player& annPlayer = *ann.LocalPlayer();
    Player& bobPlayer = *bob.LocalPlayer();
    // Face to face, shots along the characters' facing (no camera rig).
    ann.Hub()->Cam.Reset();
    bob.Hub()->Cam.Reset();
    annPlayer.GetTransform().SetRotation(Quaternion::Identity());
    bobPlayer.GetTransform().SetRotation(Quaternion::Euler(0, 180, 0));

    // Ann takes a rifle into her hands; Bob's copy of her rebuilds it from her slot list.
    annPlayer.AddToItems("Ak47", nullptr, false, 0);
    ann.Hub()->PressBtn(annPlayer.GetItemInt("Ak47"));
    ASSERT_NE(annPlayer.TheActiveItem.Get(), nullptr);
    ASSERT_EQ(annPlayer.TheActiveItem->TheName, "Ak47");
    ASSERT_TRUE(PumpUntil([&] {
        const Player* copy = CopyOf(bob, annPlayer);
        return copy && copy->TheActiveItem && copy->TheActiveItem->TheName == "Ak47";
    }));

    // She aims and holds the trigger until Bob falls.
    ann.Hub()->AimPressed = true;
    ann.Hub()->ShootPressed = true;
    ASSERT_TRUE(PumpUntil([&] { return bobPlayer.HealthAmount <= 0.0f; }));
    ann.Hub()->AimPressed = false;
    ann.Hub()->ShootPressed = false;
    ASSERT_TRUE(
        PumpUntil([&] { return annPlayer.Kills == 1 && CopyOf(bob, annPlayer)->Kills == 1; }));
    EXPECT_EQ(bobPlayer.Killed, 1);
    EXPECT_EQ(annPlayer.Killed, 0);
    EXPECT_EQ(KillLines(bob, KilledYouLine("Ann", "Shot")), 1);
    ASSERT_TRUE(PumpUntil(
        [&] { return KillLines(ann, OthersFeedLine("Ann", "Ann", "Shot", "Bob")) == 1; }));

    // More than three seconds later Bob is back, at the hospital, whole.
    ASSERT_TRUE(PumpUntil([&] { return bobPlayer.HealthAmount > 0.0f; }));
    EXPECT_FLOAT_EQ(bobPlayer.HealthAmount, 100.0f);
    EXPECT_FLOAT_EQ(bobPlayer.ShieldAmount, 100.0f);
    EXPECT_LT(Vector3::Distance(bobPlayer.GetTransform().Position(), hospital), 1.5f);
    PumpFrames(30);
    EXPECT_EQ(bobPlayer.Killed, 1);
    EXPECT_EQ(annPlayer.Kills, 1);
}

}  // namespace
}  // namespace tess
