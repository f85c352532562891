/*
 * Plays the lobby scene headless and checks what the player sees: status line, Play button, mode
 * list and balance. A test writes preferences first, loads the scene, runs a little game time and
 * then reads widgets, preferences and the network session. Network failures are produced by
 * calling the lobby's callbacks directly, so no server is needed. The last test leaves the engine
 * aside and compares the mode records in the content files of two scenes.
 */
#include "front_end/lobby.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "front_end/mode_btn.h"
#include "game/front_end/front_end_fixture.h"
#include "platform/core/game_object.h"
#include "platform/network/network_session.h"
#include "platform/ui/button.h"

namespace tess {
namespace {

class LobbyScene : public ::testing::Test {
protected:
    // Writes preferences without loading the scene, so a test can still set further keys before
    // the lobby starts and reads them.
    void SetUp() override {
        game.GetPrefs().SetString("TheName", "Alex");
        // Nothing listens here, so online modes stay unconnected.
        game.GetPrefs().SetString("ServerAddress", "127.0.0.1:9");
    }
    // ASSERT_TRUE needs a function returning void. A failed load ends Enter itself, while the
    // calling test runs on.
    void Enter() { ASSERT_TRUE(game.LoadScene("Lobby")); }
    // A later start in the lobby with an online mode chosen, connecting to nowhere.
    void EnterOnline() {
        game.GetPrefs().SetString("LobbyType", "OnlineFreePlay");
        game.GetPrefs().SetInt("_FirstStart", 1);
        Enter();
        // Gives the lobby frames in which to start connecting, so the callers find the status line
        // and Play button already in their connecting state.
        game.RunSeconds(0.1);
    }
    // Looked up on each call because loading the scene again makes a new Lobby. The result is
    // dereferenced at once, so the lobby scene must be loaded first.
    Lobby& TheLobby() { return *game.Context().FindObjectOfType<Lobby>(); }
    bool Playable() { return TheLobby().PlayBtn->interactable; }
    // Finds the marker object of the button that stands for the mode, or null when no button does.
    // The tests dereference the result directly, so they must pass a mode that is in the list.
    GameObject* Mark(std::string_view mode) {
        for (ModeBtn* b : game.Context().FindObjectsOfType<ModeBtn>())
            if (b->WhichMode == mode) return b->ActiveShow.Get();
        return nullptr;
    }

    FrontEndFixture game;
};

// SetUp leaves _FirstStart unset, which is what makes this a first start. The lobby sets the key
// itself, makes the offline room and covers the screen before the scene changes.
TEST_F(LobbyScene, TheFirstStartGoesStraightIntoTheOfflineGame) {
    Enter();
    game.RunSeconds(0.02);
    EXPECT_TRUE(game.Shown("LoadingScreen"));
    EXPECT_EQ(game.GetPrefs().GetInt("_FirstStart", 0), 1);
    EXPECT_TRUE(game.Session().InRoom());
    EXPECT_EQ(game.Session().RoomName(), "SinglePlayer");
    EXPECT_TRUE(game.RunUntilScene("Match", 1.0));
}

TEST_F(LobbyScene, LaterStartsWaitForPlay) {
    game.GetPrefs().SetInt("_FirstStart", 1);
    Enter();
    game.RunSeconds(1.0);
    EXPECT_EQ(game.ActiveScene(), "Lobby");
    EXPECT_FALSE(game.Shown("LoadingScreen"));
    EXPECT_EQ(game.TextOf("DebugText"), "Click to play");
    EXPECT_EQ(game.TextOf("ModeText"), "SinglePlayer");
    EXPECT_EQ(game.TextOf("PlayerNameText"), "Alex");
    ASSERT_TRUE(Playable());
    ASSERT_TRUE(game.Tap("PlayBtn"));
    // Read before another frame runs, so "Loading" is what the tap itself leaves. The frames after
    // it change the text to "Loading..." and switch Play off.
    EXPECT_EQ(game.TextOf("DebugText"), "Loading");
    EXPECT_EQ(game.LogCount("JoinedRoom"), 1);
    game.RunSeconds(0.02);
    // Switching to offline every frame keeps the room that was just made.
    EXPECT_TRUE(game.Session().InRoom());
    EXPECT_EQ(game.TextOf("DebugText"), "Loading...");
    EXPECT_FALSE(Playable());
    EXPECT_TRUE(game.RunUntilScene("Match", 1.0));
}

// Both the empty and the unknown name are replaced in the preferences too, not just on screen, so
// code that reads LobbyType later finds a real mode. The second round loads the lobby again on the
// same engine.
TEST_F(LobbyScene, AStoredModeThatNamesNoModeBecomesTheFirstMode) {
    for (const char* stored : {"", "NoSuchMode"}) {
        game.GetPrefs().SetInt("_FirstStart", 1);
        game.GetPrefs().SetString("LobbyType", stored);
        Enter();
        game.RunSeconds(0.1);
        EXPECT_EQ(game.GetPrefs().GetString("LobbyType", ""), "SinglePlayer") << stored;
        EXPECT_EQ(game.TextOf("DebugText"), "Click to play") << stored;
    }
}

TEST_F(LobbyScene, TheModeListNamesEveryModeAndMarksTheChosenOne) {
    game.GetPrefs().SetInt("_FirstStart", 1);
    Enter();
    game.RunSeconds(0.02);
    ASSERT_TRUE(game.Tap("ModeChangeBtn"));
    game.RunSeconds(0.02);
    const std::pair<const char*, const char*> modes[] = {
        {"SinglePlayer", "1 Players"}, {"OnlineFreePlay", "8 Players"},
        {"DeathMatch", "8 Players"},   {"BattleRoyale", "16 Players"},
        {"TankWars", "8 Players"},     {"Test", "8 Players"}};
    for (const auto& [mode, players] : modes) {
        // The rows have children with the same names, so the row's name is put in front:
        // "TankWars/NameText" picks the label inside the TankWars row.
        EXPECT_EQ(game.TextOf(std::string(mode) + "/NameText"), mode);
        EXPECT_EQ(game.TextOf(std::string(mode) + "/PlayerNoText"), players);
    }
    ASSERT_TRUE(game.Tap("TankWars"));
    game.RunSeconds(0.02);
    EXPECT_EQ(game.GetPrefs().GetString("LobbyType", ""), "TankWars");
    EXPECT_TRUE(Mark("TankWars")->ActiveSelf());
    EXPECT_FALSE(Mark("SinglePlayer")->ActiveSelf());
    // Another screen changing the mode moves the mark too.
    game.GetPrefs().SetString("LobbyType", "Test");
    // No widget was tapped for this change. The mark and ModeText follow within 0.02 s because the
    // running lobby picks the stored mode up again.
    game.RunSeconds(0.02);
    EXPECT_TRUE(Mark("Test")->ActiveSelf());
    EXPECT_FALSE(Mark("TankWars")->ActiveSelf());
    EXPECT_EQ(game.TextOf("ModeText"), "Test");
}

TEST_F(LobbyScene, ACatalogueOfOneModeSelectsItAndHidesTheModeButton) {
    game.GetPrefs().SetInt("_FirstStart", 1);
    Enter();
    Lobby& lobby = TheLobby();
    // Takes its own reference to the last record before the list is replaced. The stored mode is
    // then no longer in the list, so the lobby falls back to the first entry, which is now "Test".
    const Ref<GameMode> test = lobby.ModeLib.TheGameModes.back();
    lobby.ModeLib.TheGameModes = {test};
    game.RunSeconds(0.02);
    EXPECT_EQ(game.GetPrefs().GetString("LobbyType", ""), "Test");
    EXPECT_FALSE(game.Shown("ModeChangeBtn"));
}

// The cover shown for the first start only lifts by itself for an offline game.
TEST_F(LobbyScene, AnOnlineFirstStartLeavesTheLobbyUsable) {
    game.GetPrefs().SetString("LobbyType", "OnlineFreePlay");
    Enter();
    game.RunSeconds(0.5);
    EXPECT_FALSE(game.Shown("LoadingScreen"));
    EXPECT_EQ(game.GetPrefs().GetInt("_FirstStart", 0), 1);
    EXPECT_EQ(game.ActiveScene(), "Lobby");
    EXPECT_FALSE(game.Session().OfflineMode());
    // Connecting, not connected: Play waits for the server.
    EXPECT_TRUE(game.Session().IsConnected());
    EXPECT_FALSE(Playable());
    // Many frames pass in the 0.5 s, yet the region is logged once: starting the connection must
    // not repeat on each frame.
    EXPECT_EQ(game.LogCount("eu The Region"), 1);
}

// A refused request must leave Play usable, or the player is stuck in the lobby.
TEST_F(LobbyScene, FailedMatchmakingShowsWhyAndOffersPlayAgain) {
    EnterOnline();
    Lobby& lobby = TheLobby();
    struct Case {
        std::function<void()> failure;
        const char* status;
    };
    const Case cases[] = {
        {[&] { lobby.OnCreateRoomFailed(ErrorCode::RoomNameTaken, "taken"); }, "CreateRoomFailed"},
        {[&] { lobby.OnJoinRandomFailed(ErrorCode::NoMatchFound, "none"); },
         "JoinRandomRoomFailed"},
        {[&] { lobby.OnJoinLobbyFailed(ErrorCode::InvalidRequest, "no"); }, "JoinLobbyFailed"},
    };
    for (const Case& c : cases) {
        // Switched off before each case, since the failure before it has just enabled the button.
        // Otherwise the later cases would pass even if their callback did nothing.
        lobby.PlayBtn->interactable = false;
        c.failure();
        EXPECT_EQ(game.TextOf("DebugText"), c.status);
        EXPECT_TRUE(Playable()) << c.status;
    }
}

// The connect to 127.0.0.1:9, where nothing answers, fails as its timeout would.
TEST_F(LobbyScene, AnUnreachableServerIsNamedWithARetry) {
    EnterOnline();
    EXPECT_EQ(game.TextOf("DebugText"), "Connecting to 127.0.0.1:9...");
    EXPECT_FALSE(Playable());
    // Stands in for a timed-out connect. The session is dropped first, so IsConnected is false
    // when the lobby hears of the failure, and the 0.1 s lets the countdown reach the status line.
    const auto fail = [&] {
        game.Session().Disconnect();
        TheLobby().OnDisconnected(DisconnectCause::ConnectFailed, "no answer");
        game.RunSeconds(0.1);
    };
    fail();
    EXPECT_EQ(game.TextOf("DebugText"),
              "Cannot reach the server at 127.0.0.1:9. Retrying in 5 s; Play retries now");
    EXPECT_TRUE(Playable());
    EXPECT_FALSE(game.Session().IsConnected());
    // Play retries at once.
    ASSERT_TRUE(game.Tap("PlayBtn"));
    // Checked with no frame in between: the tap itself starts the connection and disables Play
    // again.
    EXPECT_EQ(game.TextOf("DebugText"),
              "Cannot reach the server at 127.0.0.1:9. Connecting again...");
    EXPECT_TRUE(game.Session().IsConnected());
    EXPECT_FALSE(Playable());
    EXPECT_EQ(game.ActiveScene(), "Lobby");
    // Left alone after the next failure, the lobby retries by itself.
    fail();
    // Together with the 0.1 s inside the failure helper this leaves 0.9 s of the wait, which is
    // shown as 1 s and not as 0. The further 1.1 s then pass the end of the wait.
    game.RunSeconds(Lobby::kRetrySeconds - 1.0);
    EXPECT_EQ(game.TextOf("DebugText"),
              "Cannot reach the server at 127.0.0.1:9. Retrying in 1 s; Play retries now");
    game.RunSeconds(1.1);
    EXPECT_EQ(game.TextOf("DebugText"),
              "Cannot reach the server at 127.0.0.1:9. Connecting again...");
    EXPECT_TRUE(game.Session().IsConnected());
    // Two failures, two log lines. The countdown and retry texts hold the same words but go to the
    // status line without being logged.
    EXPECT_EQ(game.LogContaining("Cannot reach the server at 127.0.0.1:9"), 2);
}

TEST_F(LobbyScene, AServerThatTurnsTheClientDownSaysWhy) {
    EnterOnline();
    TheLobby().OnDisconnected(DisconnectCause::Refused, "old <b>version</b>");
    // The status line draws no markup, so the server's words show as they are.
    EXPECT_EQ(game.TextOf("DebugText"),
              "The server at 127.0.0.1:9 closed the connection: old <b>version</b>");
    EXPECT_TRUE(Playable());
    // Leaving on purpose is no failure.
    TheLobby().PlayBtn->interactable = false;
    game.Session().Disconnect();
    TheLobby().OnDisconnected(DisconnectCause::ClientDisconnect, "");
    // Play was set to off just before the callback, so it is still off only if the handler left it
    // alone.
    EXPECT_FALSE(Playable());
}

TEST_F(LobbyScene, TheBalanceCountsUpToTheStoredCash) {
    game.GetPrefs().SetInt("_FirstStart", 1);
    game.GetPrefs().SetInt("TotalCoins", 12345);
    Enter();
    game.RunSeconds(0.1);
    // After 0.1 s the count must still be on its way, which shows that the balance is not simply
    // set to its final value.
    EXPECT_NE(game.TextOf("TotalMoneyText"), "12,345");
    game.RunSeconds(3.0);
    EXPECT_EQ(game.TextOf("TotalMoneyText"), "12,345");
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

// The lobby lists the modes the match plays; the two scenes carry the same records.
TEST(LobbyCatalogue, MatchesTheMatchScenesModes) {
    // Returns the children of the top-level object named "Modes", as a copy because the parsed
    // document ends with the call. When there is no such object the result is a null value, which
    // the is_array check refuses.
    const auto modes = [](const char* scene) {
        std::ifstream file(std::string(TESS_CONTENT_DIR) + "/scenes/" + scene + ".json");
        const nlohmann::json doc = nlohmann::json::parse(file, nullptr, false);
        for (const auto& object : doc.at("objects"))
            if (object.value("name", "") == "Modes") return object.at("children");
        return nlohmann::json();
    };
    const nlohmann::json lobby = modes("Lobby");
    ASSERT_TRUE(lobby.is_array());
    EXPECT_EQ(lobby.size(), 6u);
    // JSON arrays compare element by element in order, so a mode added, changed or moved in one
    // scene must be changed the same way in the other.
    EXPECT_EQ(lobby, modes("Match"));
}

}  // namespace
}  // namespace tess
