#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "player/player.h"

namespace tess {
namespace {

// The hub's character list also holds pedestrians and cops, so it differs from the member
// list on most frames; only a change of the members opens the window in which vehicles repeat
// their details.
TEST(MembershipCheck, DetailsWindowOpensWhenMembersChangeNotEveryFrame) {
    GameFixture game;
    ASSERT_TRUE(game.StartMatch("OnlineFreePlay", GameFixture::MatchScripts::Held));
    ASSERT_TRUE(game.RunUntilSetUp());
    game.Context().RunFrames(1);
    GameManager& hub = *game.Hub();
    const double opened = hub.UpdateTimestamp;
    EXPECT_GT(opened, 0.0) << "the first check saw the members for the first time";

    GameObject& pedestrian = game.Context().CreateObject("Pedestrian");
    pedestrian.SetTag("Player");
    hub.OfflineRefreshPlayerList();
    ASSERT_NE(hub.ThePlayers.size(), game.Session().Members().size());
    game.RunSeconds(1.0);
    EXPECT_EQ(hub.UpdateTimestamp, opened);
}

}  // namespace
}  // namespace tess
