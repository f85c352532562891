#include <gtest/gtest.h>

#include "front_end/dialog.h"
#include "game/front_end/front_end_fixture.h"
#include "match/game_manager.h"
#include "platform/network/network_session.h"

namespace tess {
namespace {

// A match whose connection to the server goes away, for real: the session leaves offline
// mode and connects to a port where no server answers, so the connect times out (after a
// short timeout, in wall-clock time) and the room callbacks report it as a lost server.
class ConnectionLost : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs& prefs = game.GetPrefs();
        prefs.SetString("TheName", "Alex");
        prefs.SetInt("_FirstStart", 1);
        prefs.SetString("LobbyType", "SinglePlayer");
        prefs.SetString("ServerAddress", "127.0.0.1:9");
        game.Session().SetOfflineMode(true);
        game.Session().CreateRoom("SinglePlayer");
        ASSERT_TRUE(game.LoadScene("Match"));
        ASSERT_TRUE(game.RunUntilMatchSetUp());
        prefs.SetInt("TotalCoins", 777);
        game.Session().SetOfflineMode(false);
        NetSettings settings;
        settings.server_host = "127.0.0.1";
        settings.server_port = 9;
        settings.connect_timeout_seconds = 0.3;
        ASSERT_TRUE(game.Session().ConnectUsingSettings(settings));
        ASSERT_TRUE(game.RunUntilReal([&] { return game.Shown("DialogHolder"); }, 10.0));
    }

    FrontEndFixture game;
};

TEST_F(ConnectionLost, TheMatchSaysSoAndEitherButtonGoesBackToTheLobbyKeepingTheCash) {
    EXPECT_EQ(game.TextOf("Header"), "Connection lost");
    EXPECT_EQ(game.TextOf("Description"),
              "The connection to the server at 127.0.0.1:9 was lost. Your cash, items and "
              "settings are kept.");
    EXPECT_EQ(game.Context().FindObjectOfType<Dialog>(true)->ActiveDiag,
              TheDialogs::ConnectionLost);
    EXPECT_EQ(game.LogContaining("Connection to 127.0.0.1:9 lost (connect failed"), 1);
    ASSERT_TRUE(game.Tap("DialogOk"));
    EXPECT_TRUE(game.RunUntilScene("Lobby", 2.0));
    EXPECT_EQ(game.GetPrefs().GetInt("TotalCoins", 0), 777);
    EXPECT_EQ(game.GetPrefs().GetString("TheName", ""), "Alex");
}

TEST_F(ConnectionLost, CancelAlsoLeavesTheEmptyMatch) {
    ASSERT_TRUE(game.Tap("DialogCancel"));
    EXPECT_TRUE(game.RunUntilScene("Lobby", 2.0));
}

}  // namespace
}  // namespace tess
