// Two whole games against a room server on loopback: guest sign-in at boot, the lobby's
// online matchmaking and the match they meet in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/front_end/front_end_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/network/authentication_service.h"
#include "platform/network/network_session.h"
#include "platform/ui/ui_driver.h"
#include "player/player.h"
#include "server_test_support.h"

namespace tess::testing {
namespace {

// The server and the games share the test thread, so they advance together only inside Run.
// RunSeconds on a game plays its frames without polling the server.
class FrontEndOnline : public ServerTest {
protected:
    // A player who did the first start on an earlier run: name and nickname are stored.
    std::unique_ptr<FrontEndFixture> Start(const TempFolder& folder, const std::string& nickname) {
        auto game = std::make_unique<FrontEndFixture>(folder.Path());
        Prefs& prefs = game->GetPrefs();
        // A second Start on the same folder finds the nickname stored and leaves TheName alone,
        // because the first run has by then replaced it with the longer display name.
        if (prefs.GetString("Nickname", "").empty()) {
            prefs.SetString("Nickname", nickname);
            prefs.SetString("TheName", nickname);
            prefs.SetInt("_FirstStart", 1);
        }
        // Written on every start, outside the check above, since the port belongs to the server of
        // the running test and not to the player's stored state. It must be in place before Boot,
        // where sign-in begins.
        prefs.SetString("ServerAddress", "127.0.0.1:" + std::to_string(port_));
        EXPECT_TRUE(game->Boot());
        return game;
    }

    // Frames of every game with the server polled between them, in real time.
    bool Run(const std::vector<FrontEndFixture*>& games, const std::function<bool()>& done,
             double seconds = 10.0) {
        // The limit is wall-clock time on a steady clock, not game time, so slow frames use it up
        // too.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline, so one that already holds succeeds without
        // running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            server_->Poll(0);
            for (FrontEndFixture* game : games) game->Context().RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The id stays empty until sign-in has finished, which is what the tests wait on.
    static std::string PlayerId(FrontEndFixture& game) {
        return game.Context().Service<AuthenticationService>()->PlayerId();
    }

    // The names keep the session's member order, so a comparison with a fixed list also checks
    // that order.
    static std::vector<std::string> Nicknames(FrontEndFixture& game) {
        std::vector<std::string> names;
        for (const Member& member : game.Session().Members()) names.push_back(member.nickname);
        return names;
    }

    // The names of the characters the game's match shows, its own included.
    static std::vector<std::string> CharacterNames(FrontEndFixture& game) {
        std::vector<std::string> names;
        for (const Player* player : game.Context().FindObjectsOfType<Player>())
            if (player->ActiveType == Player::Type::Player) names.push_back(player->TheName);
        // Sorting makes the result independent of the order in which the objects are found; the
        // expected list has to be sorted as well.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A failed ASSERT here returns from this helper only, and the calling test carries on.
    void ChooseOnlineFreePlay(FrontEndFixture& game) {
        ASSERT_TRUE(game.Tap("ModeChangeBtn"));
        // A few frames between the taps let the mode list open before an entry in it is tapped.
        game.RunSeconds(0.02);
        ASSERT_TRUE(game.Tap("OnlineFreePlay"));
        ASSERT_TRUE(game.Tap("ModeListClose"));
    }
};

TEST_F(FrontEndOnline, GuestsSignInAtBootMeetInOneRoomAndSeeEachOther) {
    TempFolder annFolder("ann");
    TempFolder benFolder("ben");
    // Separate folders keep the stored state of the two players apart, so each signs in as a new
    // guest.
    auto ann = Start(annFolder, "Ann");
    auto ben = Start(benFolder, "Ben");
    ASSERT_TRUE(Run({ann.get(), ben.get()},
                    [&] { return !PlayerId(*ann).empty() && !PlayerId(*ben).empty(); }));
    // Kept as a copy because this game is destroyed before the id is compared with that of the
    // next start.
    const std::string annId = PlayerId(*ann);
    EXPECT_NE(annId, PlayerId(*ben)) << "each guest gets an account of its own";
    EXPECT_EQ(ann->LogCount("Sign in anonymously succeeded!"), 1);
    EXPECT_EQ(ann->TextOf("DebugText"), "Sign in anonymously succeeded!");
    // The display name: the nickname, "_" and the start of the id, ten characters in all.
    const std::string annName = "Ann_" + annId.substr(0, 6);
    // "Ben_" takes four of the ten characters, which leaves six for the id.
    const std::string benName = "Ben_" + PlayerId(*ben).substr(0, 6);
    EXPECT_EQ(ann->GetPrefs().GetString("TheName", ""), annName);
    EXPECT_EQ(ann->TextOf("Name_Text"), annName);

    ASSERT_TRUE(Run({ann.get(), ben.get()}, [&] {
        return ann->ActiveScene() == "Lobby" && ben->ActiveScene() == "Lobby";
    }));
    ann->RunSeconds(0.02);
    ben->RunSeconds(0.02);
    ChooseOnlineFreePlay(*ann);
    ChooseOnlineFreePlay(*ben);
    ASSERT_TRUE(Run({ann.get(), ben.get()},
                    [&] {
                        return ann->TextOf("DebugText") == "Connected" &&
                               ben->TextOf("DebugText") == "Connected";
                    }))
        << ann->TextOf("DebugText") << " / " << ben->TextOf("DebugText");

    // Ann must be in a room before Ben taps Play. That gives his matchmaking a room to find and
    // puts her first in the member list, as the comparison with both expects.
    ASSERT_TRUE(ann->Tap("PlayBtn"));
    ASSERT_TRUE(Run({ann.get(), ben.get()}, [&] { return ann->Session().InRoom(); }));
    ASSERT_TRUE(ben->Tap("PlayBtn"));
    ASSERT_TRUE(Run({ann.get(), ben.get()}, [&] {
        return ann->ActiveScene() == "Match" && ben->ActiveScene() == "Match" &&
               ann->Session().Members().size() == 2 && ben->Session().Members().size() == 2;
    }));
    EXPECT_EQ(ann->Session().RoomName(), ben->Session().RoomName());
    const std::vector<std::string> both = {annName, benName};
    EXPECT_EQ(Nicknames(*ann), both);
    EXPECT_EQ(Nicknames(*ben), both);
    // In the match each sees the other's character by name.
    std::vector<std::string> sorted = both;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(
        Run({ann.get(), ben.get()},
            [&] { return CharacterNames(*ann) == sorted && CharacterNames(*ben) == sorted; }))
        << "Ann sees " << ::testing::PrintToString(CharacterNames(*ann)) << ", Ben sees "
        << ::testing::PrintToString(CharacterNames(*ben));

    // The next start of the same player signs in with the cached guest.
    ann.reset();
    // The earlier game is destroyed first, so two games never use the folder at the same time. Ben
    // keeps running and is still passed to Run.
    auto again = Start(annFolder, "Ann");
    ASSERT_TRUE(Run({again.get(), ben.get()}, [&] { return !PlayerId(*again).empty(); }));
    EXPECT_EQ(PlayerId(*again), annId);
    EXPECT_EQ(again->LogCount("Cached Session Token Exist: true"), 1);
}

// Opening the settings must not cost the lobby a working connection when the region stays.
TEST_F(FrontEndOnline, TheLobbyKeepsItsConnectionUnlessTheRegionChanges) {
    TempFolder folder("region");
    auto game = Start(folder, "Cy");
    // Stored before the lobby scene is reached, so the lobby connects for this mode without a tap
    // in the mode list.
    game->GetPrefs().SetString("LobbyType", "OnlineFreePlay");
    ASSERT_TRUE(Run({game.get()}, [&] { return game->ActiveScene() == "Lobby"; }));
    ASSERT_TRUE(Run({game.get()}, [&] { return game->Session().IsConnectedAndReady(); }));
    // One line for the region means one connect so far.
    EXPECT_EQ(game->LogCount("eu The Region"), 1);
    ASSERT_TRUE(game->Tap("SettingsBtn"));
    game->RunSeconds(0.1);
    EXPECT_TRUE(game->Session().IsConnectedAndReady()) << "the panel opened on the stored region";
    std::string error;
    ASSERT_TRUE(ChooseDropdownOption(game->Context(), "ServerListDropdown", 1, &error)) << error;
    // The region's log line is awaited before readiness, because the old connection may still
    // report ready just after the choice and the next wait would then pass too early.
    ASSERT_TRUE(Run({game.get()}, [&] { return game->LogCount("asia The Region") == 1; }));
    ASSERT_TRUE(Run({game.get()}, [&] { return game->Session().IsConnectedAndReady(); }));
    EXPECT_EQ(game->Session().ServerRegion(), "asia");
}

}  // namespace
}  // namespace tess::testing
