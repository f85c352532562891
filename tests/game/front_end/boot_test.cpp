#include <gtest/gtest.h>

#include "front_end/check_game.h"
#include "front_end/login_man.h"
#include "game/front_end/front_end_fixture.h"
#include "platform/core/application.h"
#include "platform/network/authentication_service.h"
#include "platform/ui/text.h"

namespace tess {
namespace {

// A returning player's start with no server reachable: nothing listens on the port, so the
// sign-in gives up after `connectTimeout` seconds of real time.
bool BootWithoutAServer(FrontEndFixture& game, double connectTimeout) {
    game.GetPrefs().SetString("Nickname", "Alex");
    game.GetPrefs().SetString("TheName", "Alex");
    game.GetPrefs().SetString("ServerAddress", "127.0.0.1:9");
    game.Context().Service<AuthenticationService>()->SetConnectTimeout(connectTimeout);
    return game.Boot();
}

TEST(Boot, ShowsTheVersionAndTheProgressOfTheLoadingStep) {
    FrontEndFixture game;
    ASSERT_TRUE(game.Boot());
    // One short run gives the scene frames in which to fill its texts before they are read.
    game.RunSeconds(0.02);
    EXPECT_EQ(game.TextOf("VersionText"), "Version " TESS_VERSION);
    EXPECT_TRUE(game.Shown("Holder"));
    game.RunSeconds(1.0);
    EXPECT_EQ(game.TextOf("InfoText"), "Loading Game");
    // The bar heads for 1 at 0.1 per second: a tenth after one second.
    EXPECT_EQ(game.TextOf("ProgressText"), "10%");
}

TEST(Boot, GoesToTheFirstStartWithoutANameAndToTheLobbyWithOne) {
    struct Case {
        const char* storedName;
        const char* next;
    };
    // A new game for each name keeps the preferences of the first case out of the second.
    for (const Case& c : {Case{"", "FirstStart"}, Case{"Alex", "Lobby"}}) {
        FrontEndFixture game;
        game.GetPrefs().SetString("TheName", c.storedName);
        ASSERT_TRUE(game.Boot());
        // Stopping just short of three seconds and then allowing one more pins the scene change
        // between 2.9 and 3.9 seconds.
        game.RunSeconds(2.9);
        EXPECT_EQ(game.ActiveScene(), "Boot") << "the boot takes its three seconds";
        EXPECT_TRUE(game.RunUntilScene(c.next, 1.0)) << c.storedName;
    }
}

// Sign-in failures must not end the game: the offline modes need no account.
TEST(Boot, AFailedSignInIsShownAndTheGameGoesOn) {
    FrontEndFixture game;
    ASSERT_TRUE(BootWithoutAServer(game, 0.2));
    ASSERT_TRUE(game.RunUntilReal(
        [&] { return game.LogContaining("Sign in anonymously failed") > 0; }, 5.0));
    ASSERT_EQ(game.ActiveScene(), "Boot");
    game.RunSeconds(0.02);
    EXPECT_EQ(game.LogCount("Sign in anonymously failed with error code: 18"), 1);
    EXPECT_EQ(game.TextOf("DebugText").rfind("RequestFailedException: ", 0), 0u)
        << game.TextOf("DebugText");
    EXPECT_FALSE(game.Context().Service<Application>()->QuitRequested());
    EXPECT_TRUE(game.Shown("LoginPanel"));
    EXPECT_TRUE(game.RunUntilScene("Lobby", 3.5));
}

// The sign-in decides the player name and its failure must be seen, so the boot waits for
// the outcome, here the connect timeout, however long its three seconds are past.
TEST(Boot, WaitsForTheSignInOutcomeBeforeItMovesOn) {
    FrontEndFixture game;
    ASSERT_TRUE(BootWithoutAServer(game, 3.0));
    // Unpaced frames: game time runs far ahead of the real-time connect timeout.
    game.RunSeconds(5.0);
    ASSERT_EQ(game.LogContaining("Sign in anonymously failed"), 0) << "still connecting";
    EXPECT_EQ(game.ActiveScene(), "Boot");
    ASSERT_TRUE(game.RunUntilReal(
        [&] { return game.LogContaining("Sign in anonymously failed") > 0; }, 6.0));
    game.RunSeconds(0.02);
    EXPECT_EQ(game.ActiveScene(), "Boot");
    EXPECT_EQ(game.TextOf("DebugText").rfind("RequestFailedException: ", 0), 0u)
        << game.TextOf("DebugText");
    // The failure stays readable for the boot's three seconds, then the game goes on.
    game.RunSeconds(2.5);
    EXPECT_EQ(game.ActiveScene(), "Boot");
    EXPECT_TRUE(game.RunUntilScene("Lobby", 1.0));
}

TEST(Boot, NoSignInIsTriedWithoutANicknameOrRightAfterASignOut) {
    for (const bool signedOut : {false, true}) {
        FrontEndFixture game;
        game.GetPrefs().SetString("Nickname", signedOut ? "Alex" : "");
        game.GetPrefs().SetInt("SignOut", signedOut ? 1 : 0);
        ASSERT_TRUE(game.Boot());
        game.RunSeconds(0.5);
        EXPECT_EQ(game.LogCount("Cached Session Token Exist: false"), 1);
        // LogCount compares whole lines, so longer messages that mention a sign-in are not counted
        // here.
        EXPECT_EQ(game.LogCount("SignIn"), signedOut ? 0 : 1);
        // The sign-out of the last run is complete, so the next start signs in again.
        EXPECT_EQ(game.GetPrefs().GetInt("SignOut", -1), 0);
    }
}

TEST(Boot, GuestNicknameEntryNeedsOneCharacter) {
    FrontEndFixture game;
    ASSERT_TRUE(game.Boot());
    game.RunSeconds(0.1);
    EXPECT_FALSE(game.Shown("NicknameOk"));
    // Typing appends to the field: two blanks do not bring up the button, the J after them does,
    // and the stored nickname has lost the blanks.
    ASSERT_TRUE(game.Type("NicknameInput", "  "));
    game.RunSeconds(0.02);
    EXPECT_FALSE(game.Shown("NicknameOk"));
    ASSERT_TRUE(game.Type("NicknameInput", "J"));
    game.RunSeconds(0.02);
    ASSERT_TRUE(game.Tap("NicknameOk"));
    EXPECT_EQ(game.GetPrefs().GetString("Nickname", ""), "J");
    EXPECT_FALSE(game.Shown("NameEntry"));
}

TEST(Boot, LoginNameIsCutForTheGuestProfileAndStored) {
    FrontEndFixture game;
    ASSERT_TRUE(game.Boot());
    game.RunSeconds(0.02);
    Login_Man* login = game.Context().FindObjectOfType<Login_Man>(true);
    ASSERT_NE(login, nullptr);
    // Ten characters are kept, so the cut falls inside the name and the part from the underscore
    // on goes with it.
    login->UpdateLoginName("TwelveLetter_1f2e3d");
    EXPECT_EQ(game.GetPrefs().GetString("TheName", ""), "TwelveLett");
    EXPECT_EQ(login->_LoggedInPart.Name_Text->GetText(), "TwelveLett");
}

}  // namespace
}  // namespace tess
