#include <gtest/gtest.h>

#include <set>

#include "game/front_end/front_end_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/network/authentication_service.h"
#include "platform/network/network_session.h"
#include "player/model.h"
#include "player/player.h"

namespace tess {
namespace {

// Runs until the match hub has set up and the local character stands in the match.
Player* RunIntoMatch(FrontEndFixture& game) {
    EXPECT_TRUE(game.RunUntilScene("Match", 3.0)) << "now in " << game.ActiveScene();
    GameManager* hub = nullptr;
    const bool setUp = game.RunUntil(
        [&] {
            hub = GameManager::Instance(game.Context());
            return hub && hub->Init && hub->LocalCharacter();
        },
        15.0);
    EXPECT_TRUE(setUp) << "the match did not set up";
    return setUp ? hub->LocalCharacter() : nullptr;
}

const Model* ShownModel(const Player& player) {
    for (const Ref<Model>& model : player.TheModels)
        if (model && model->Object().ActiveInHierarchy()) return model.Get();
    return nullptr;
}

// The whole way a new player goes, then the next start of the same player.
TEST(FrontEndFlow, FirstStartThenTheMatchThenASecondStartStraightToTheLobby) {
    TempFolder data("flow");
    {
        FrontEndFixture game(data.Path());
        ASSERT_TRUE(game.Boot());
        ASSERT_TRUE(game.RunUntilScene("FirstStart", 4.0));
        ASSERT_TRUE(game.RunUntil([&] { return game.Shown("PickCharacterUI"); }, 3.0));
        ASSERT_TRUE(game.Tap("PickRunner"));
        ASSERT_TRUE(game.Type("NameInput", " Robin "));
        game.RunSeconds(0.02);
        ASSERT_TRUE(game.Tap("NameOkBtn"));
        ASSERT_TRUE(game.RunUntilScene("Lobby", 2.0));
        // The very first start goes on into the offline game by itself.
        Player* player = RunIntoMatch(game);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->TheName, "Robin");
        EXPECT_EQ(player->ActiveModelInt, 1);
        const Model* model = ShownModel(*player);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->TheName, "Runner");
        EXPECT_EQ(game.Session().RoomName(), "SinglePlayer");

        GameManager::Instance(game.Context())->ExitGame();
        ASSERT_TRUE(game.RunUntilScene("Lobby", 3.0));
        game.RunSeconds(0.5);
        EXPECT_EQ(game.ActiveScene(), "Lobby") << "later starts wait for Play";
        EXPECT_EQ(game.TextOf("DebugText"), "Click to play");
        // The room left behind does not stand in the way of the next game.
        ASSERT_TRUE(game.Tap("PlayBtn"));
        EXPECT_NE(RunIntoMatch(game), nullptr);
    }
    FrontEndFixture game(data.Path());
    // No account server here: the name stays as typed. The boot waits for the sign-in to
    // give up, in real time.
    game.GetPrefs().SetString("ServerAddress", "127.0.0.1:9");
    game.Context().Service<AuthenticationService>()->SetConnectTimeout(0.2);
    ASSERT_TRUE(game.Boot());
    std::set<std::string> seen;
    ASSERT_TRUE(game.RunUntilReal(
        [&] {
            seen.insert(game.ActiveScene());
            return game.ActiveScene() == "Lobby";
        },
        8.0));
    EXPECT_EQ(seen.count("FirstStart"), 0u);
    EXPECT_EQ(game.TextOf("PlayerNameText"), "Robin");
    game.RunSeconds(0.1);
    ASSERT_TRUE(game.Tap("PlayBtn"));
    Player* player = RunIntoMatch(game);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->TheName, "Robin");
    EXPECT_EQ(player->ActiveModelInt, 1);
}

}  // namespace
}  // namespace tess
