/*
 * Checks the dialog and the loading screen in a loaded lobby by tapping widgets and reading back
 * texts, preferences and log lines. Opening the dialog sets its two texts and, for quit and
 * sign-out, the kind in ActiveDiag. DialogOk then acts on that kind: it requests a quit, signs
 * out, or just closes when the kind is None. DialogCancel closes without acting.
 */
#include "front_end/dialog.h"

#include <gtest/gtest.h>

#include "front_end/loading_screen.h"
#include "front_end/notification_sound.h"
#include "game/front_end/front_end_fixture.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"

namespace tess {
namespace {

// The preferences are written before the scene loads, so that the lobby's components find them
// from their first frame.
class LobbyDialog : public ::testing::Test {
protected:
    void SetUp() override {
        game.GetPrefs().SetString("TheName", "Alex");
        game.GetPrefs().SetString("Nickname", "Alex");
        game.GetPrefs().SetInt("_FirstStart", 1);
        ASSERT_TRUE(game.LoadScene("Lobby"));
        game.RunSeconds(0.02);
    }
    // Looks the dialog up anew on each call, so no pointer outlives a scene change. The result is
    // dereferenced at once, which requires a loaded scene that holds a Dialog.
    Dialog& TheDialog() { return *game.Context().FindObjectOfType<Dialog>(true); }

    FrontEndFixture game;
};

TEST_F(LobbyDialog, EachKindShowsItsTexts) {
    struct Case {
        const char* button;
        const char* header;
        const char* description;
        TheDialogs kind;
    };
    // Mind the order of the texts: the quit dialog has its question in the header and the short
    // word below, the sign-out dialog the other way round.
    const Case cases[] = {
        {"QuitBtn", "Do you really want to quit?", "Quit", TheDialogs::Quit},
        {"SignOutBtn", "Sign Out", "Do you really want to signout?", TheDialogs::SignOut},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(game.Tap(c.button));
        EXPECT_TRUE(game.Shown("DialogHolder"));
        EXPECT_EQ(game.TextOf("Header"), c.header);
        EXPECT_EQ(game.TextOf("Description"), c.description);
        EXPECT_EQ(TheDialog().ActiveDiag, c.kind);
        EXPECT_EQ(game.Context().FindObjectOfType<NotificationSound>()->LastPlayed, "Click");
        // Cancelling also clears the way for the next case, whose button is tapped in the same
        // scene.
        ASSERT_TRUE(game.Tap("DialogCancel"));
        EXPECT_FALSE(game.Shown("Dialog"));
    }
    TheDialog().GoToLobby();
    EXPECT_EQ(game.TextOf("Header"), "Exit");
    EXPECT_EQ(game.TextOf("Description"), "Do you really want to go to Lobby?");
}

TEST_F(LobbyDialog, QuitAsksTheApplicationToQuit) {
    ASSERT_TRUE(game.Tap("QuitBtn"));
    ASSERT_TRUE(game.Tap("DialogOk"));
    // The quit is recorded as a request on the Application service, so the test process lives on
    // and can read it.
    EXPECT_TRUE(game.Context().Service<Application>()->QuitRequested());
    EXPECT_FALSE(game.Shown("Dialog"));
}

TEST_F(LobbyDialog, SignOutForgetsTheNameAndGoesToTheFirstStartWithTheDialogStillUp) {
    ASSERT_TRUE(game.Tap("SignOutBtn"));
    ASSERT_TRUE(game.Tap("DialogOk"));
    // This has to be read before any frame runs, since the scene change follows within a tenth of
    // a second.
    EXPECT_TRUE(game.Shown("DialogHolder"));
    // The fallback "x" tells a name stored as empty from a key that is not there at all.
    EXPECT_EQ(game.GetPrefs().GetString("TheName", "x"), "");
    EXPECT_EQ(game.GetPrefs().GetString("Nickname", "x"), "");
    EXPECT_EQ(game.GetPrefs().GetInt("SignOut", 0), 1);
    EXPECT_EQ(game.LogCount("SignedOut"), 1);
    EXPECT_TRUE(game.RunUntilScene("FirstStart", 0.1));
}

TEST_F(LobbyDialog, AnOutsideMessageIsShownAsPlainText) {
    TheDialog().SendTempHeader01("News <color=red>");
    TheDialog().SendTempMessageType02("<b>Server</b> restarts");
    EXPECT_EQ(game.TextOf("Header"), "News <color=red>");
    EXPECT_EQ(game.TextOf("Description"), "<b>Server</b> restarts");
    EXPECT_EQ(TheDialog().ActiveDiag, TheDialogs::None);
    ASSERT_TRUE(game.Tap("DialogOk"));
    EXPECT_FALSE(game.Shown("Dialog"));
}

TEST_F(LobbyDialog, TheLoadingScreenShowsTwoDecimals) {
    LoadingScreen& screen = *game.Context().FindObjectOfType<LoadingScreen>(true);
    // Progress is a fraction shown as a percentage: 0.12345 is 12.345 and rounds to 12.35, while
    // 1.7 is capped at 100.00.
    const std::pair<float, const char*> cases[] = {{0.456f, "45.60%"},
                                                   {0.0f, "0.00%"},
                                                   {1.0f, "100.00%"},
                                                   {0.12345f, "12.35%"},
                                                   {1.7f, "100.00%"}};
    for (const auto& [progress, text] : cases) {
        screen.SetValues(progress);
        EXPECT_EQ(game.TextOf("LoadingText"), text) << progress;
    }
    EXPECT_TRUE(game.Shown("LoadingScreen"));
}

}  // namespace
}  // namespace tess
