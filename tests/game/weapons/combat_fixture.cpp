/*
 * Brings up a match for weapon tests and runs it until the characters have come to rest, so a test
 * can shoot or hand out items at once. Start has to come first, because the other helpers reach
 * the session and the hub through the match it loads. Several helpers advance game time
 * themselves, so timers in the match move on during such a call.
 */
#include "game/weapons/combat_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "match/game_manager.h"
#include "match/game_mode.h"
#include "platform/core/game_object.h"
#include "weapons/item.h"
#include "weapons/pool.h"

namespace tess {

Player& CombatFixture::Start(const char* lobby, bool fixedInventory, Vector3 spawn,
                             GameFixture::WorldBuilder extra) {
    const WorldType world =
        std::string(lobby) == "SinglePlayer" ? WorldType::OnlineWorld : WorldType::TestWorld;
    game.SetWorld(world, {spawn}, std::move(extra));
    game.GetPrefs().SetString("LobbyType", lobby);
    std::string error;
    EXPECT_TRUE(game.Context().LoadSceneNow("Match", false, &error)) << error;
    // Set between the scene load, which provides the mode, and the run through the set-up, which
    // has to find the flag already changed.
    if (fixedInventory) game.Hub()->ActiveMode->IsNormalInventory = false;
    EXPECT_TRUE(game.RunUntilSetUp());
    game.RunSeconds(0.2);
    Player* player = game.LocalPlayer();
    EXPECT_NE(player, nullptr);
    Settle(*player);
    return *player;
}

Player& CombatFixture::Spawn(const Vector3& at, float yaw, Player::Type type) {
    GameObject* object =
        game.Session().Instantiate("Player", at, Quaternion::Euler(0.0f, yaw, 0.0f));
    EXPECT_NE(object, nullptr);
    Player* player = object->GetComponent<Player>();
    player->ActiveType = type;
    game.RunSeconds(0.1);
    Settle(*player);
    return *player;
}

Item* CombatFixture::GiveAndSelect(Player& player, const std::string& name) {
    player.AddToItems(name, nullptr, false, 0);
    const int slot = player.GetItemInt(name);
    // Slot 0 is read as "not carried", so an item sitting in slot 0 cannot be fetched through this
    // helper.
    if (slot == 0) return nullptr;
    player.SelectItem(slot);
    game.RunSeconds(0.05);
    return player.SlotItem(slot);
}

void CombatFixture::WithoutCameraRig() {
    game.Hub()->Cam.Reset();
}

Pool& CombatFixture::ThePool() {
    return *game.Hub()->ThePool;
}

void CombatFixture::Settle(Player& player) {
    // A character that is not ours ends the wait at once; one of ours gets up to 5 seconds to
    // land.
    game.RunUntil([&] { return player.IsGrounded || !player.IsMine; }, 5.0);
    game.RunSeconds(0.2);
}

int CombatFixture::FeedCount(const std::string& line) {
    const auto& feed = game.Hub()->InfoFeed();
    return static_cast<int>(
        std::count_if(feed.begin(), feed.end(), [&](const auto& e) { return e.Text == line; }));
}

}  // namespace tess
