#include <gtest/gtest.h>

#include "app/runner/runner_script.h"
#include "app/runner/script_ui.h"
#include "game/front_end/front_end_fixture.h"

namespace tess {
namespace {

// A script's tap that a player's finger would not get through is logged, never dropped
// silently: the lobby's Play is disabled while an online mode has no connection.
TEST(ScriptUi, TapsThatReachNothingAreLogged) {
    struct Case {
        const char* widget;
        const char* logged;  // "" when the tap goes through
    };
    const Case cases[] = {
        {"PlayBtn", "Script: tap: \"PlayBtn\" is not interactable"},
        {"NoSuchWidget", "Script: tap: no UI object \"NoSuchWidget\" on a live canvas"},
        {"SettingsBtn", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        FrontEndFixture game;
        game.GetPrefs().SetString("LobbyType", "OnlineFreePlay");
        game.GetPrefs().SetInt("_FirstStart", 1);
        game.GetPrefs().SetString("ServerAddress", "127.0.0.1:9");
        ASSERT_TRUE(game.LoadScene("Lobby"));
        game.RunSeconds(0.1);
        ScriptEvent tap;
        tap.tap.push_back(c.widget);
        ApplyScriptUiSteps(game.Context(), tap);
        game.RunSeconds(0.02);
        EXPECT_EQ(game.LogContaining("Script: tap:"), *c.logged ? 1 : 0);
        if (*c.logged) {
            EXPECT_EQ(game.LogCount(c.logged), 1);
        }
    }
}

}  // namespace
}  // namespace tess
