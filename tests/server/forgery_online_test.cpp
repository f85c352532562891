// Messages a member forges against another member's character, and scene loads that would
// take members out of the match, between headless games on one real room server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "online_games_fixture.h"
#include "platform/core/engine_context.h"
#include "platform/network/network_view.h"
#include "player/player.h"

namespace tess {
namespace {

class ForgeryOnlineTest : public OnlineGamesTest {
protected:
    // Ann is the master client, Bob the other member; each sees the other's character.
    void SetUp() override {
        OnlineGamesTest::SetUp();
        const std::vector<Vector3> spawns{{0, 1, 0}, {20, 1, 0}};
        ann = &Join("Ann", "Test", WorldType::TestWorld, spawns);
        bob = &Join("Bob", "Test", WorldType::TestWorld, spawns);
        ASSERT_TRUE(PumpUntil([&] {
            return CopyOf(*ann, *bob->LocalPlayer()) && CopyOf(*bob, *ann->LocalPlayer());
        }));
        ASSERT_TRUE(ann->Session().IsMasterClient());
    }

    static bool Logged(GameFixture& game, const std::string& line) {
        for (const Log::Line& entry : game.Context().GetLog().Lines()) {
            if (entry.text == line) return true;
        }
        return false;
    }

    GameFixture* ann = nullptr;
    GameFixture* bob = nullptr;
};

TEST_F(ForgeryOnlineTest, ADamageInAnotherMembersNameMissesWhileAnHonestShotHurts) {
    Player& annPlayer = *ann->LocalPlayer();
    Player& bobPlayer = *bob->LocalPlayer();
    Player& annOnBob = *CopyOf(*bob, annPlayer);
    NetworkView& view = *annOnBob.GetComponent<NetworkView>();
    // Bob's member sends, as Ann's own character, a blow that no weapon deals.
    view.Rpc("Damage", RpcTarget::All,
             {1e30f, true, annPlayer.NetworkId(), std::string("Shot"), Vector3{}});
    // An honest shot of Bob's follows on the same road; once it has landed, the forgery before
    // it has been through as well.
    annOnBob.RpcDamage(30.0f, true, bobPlayer.NetworkId(), "Shot", Vector3{});
    ASSERT_TRUE(PumpUntil([&] { return annPlayer.ShieldAmount < 100.0f; }));
    EXPECT_FLOAT_EQ(annPlayer.ShieldAmount, 70.0f);
    EXPECT_FLOAT_EQ(annPlayer.HealthAmount, 100.0f);
    EXPECT_EQ(annPlayer.Kills, 0);
    PumpFrames(30);
    EXPECT_GT(annOnBob.HealthAmount, 0.0f);
    EXPECT_EQ(CopyOf(*bob, annPlayer)->Kills, 0);
}

TEST_F(ForgeryOnlineTest, TheMasterLoadsOnlyTheMatchOnOtherMembers) {
    const Ref<GameManager> bobsMatch(bob->Hub());
    // The boot scene would throw Bob out of the game while he stays listed in the room.
    ann->Session().LoadLevel(0);
    ASSERT_TRUE(PumpUntil([&] { return Logged(*bob, "Networked scene load refused: 0"); }));
    PumpFrames(30);
    EXPECT_TRUE(bobsMatch) << "Bob is still in his match";
    EXPECT_TRUE(bob->Session().InRoom());
    EXPECT_FALSE(bob->Session().IsLevelLoading()) << "his messages flow on";
    // The match scene is what a member follows.
    ann->Session().LoadLevel(2);
    ASSERT_TRUE(PumpUntil([&] { return !bobsMatch && bob->Hub() != nullptr; }));
    EXPECT_TRUE(bob->Session().InRoom());
}

}  // namespace
}  // namespace tess
