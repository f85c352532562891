#include <gtest/gtest.h>

#include <sstream>

#include "app/runner/front_end_start.h"
#include "front_end/run_server_address.h"
#include "game/front_end/front_end_fixture.h"

namespace tess {
namespace {

// --server points this run at a server; the stored setting is the player's and stays, and
// a server the player stores during the run is the one used from then on.
TEST(RunServerAddress, TheCommandLineServerIsForThisRunOnly) {
    FrontEndFixture game;
    Prefs& prefs = game.GetPrefs();
    prefs.SetString("ServerAddress", "play.example.org:3000");
    RunnerOptions options;
    options.server = "127.0.0.1:40000";
    std::ostringstream err;
    ASSERT_TRUE(PrepareFrontEnd(game.Context(), options, err)) << err.str();

    EXPECT_EQ(prefs.GetString("ServerAddress", ""), "play.example.org:3000");
    EXPECT_EQ(CurrentServerAddress(game.Context()), (ServerAddress{"127.0.0.1", 40000}));

    ASSERT_TRUE(StoreServerAddress(prefs, "other.example.org"));
    EXPECT_EQ(CurrentServerAddress(game.Context()), (ServerAddress{"other.example.org", 28650}));
}

TEST(RunServerAddress, WithoutOneTheStoredSettingIsUsed) {
    FrontEndFixture game;
    game.GetPrefs().SetString("ServerAddress", "play.example.org:3000");
    std::ostringstream err;
    ASSERT_TRUE(PrepareFrontEnd(game.Context(), RunnerOptions{}, err));
    EXPECT_EQ(CurrentServerAddress(game.Context()), (ServerAddress{"play.example.org", 3000}));
}

}  // namespace
}  // namespace tess
