/*
 * Plays the first-start scene from the walk-in to the typed name and checks what is stored on the
 * way. Three panels take turns: EntranceUI during the walk, PickCharacterUI after the arrival and
 * PickNameUI after a pick. The pick is stored in PlayerSelected, the confirmed name in both
 * TheName and Nickname, and the lobby follows about a second later. Tests of the later panels
 * therefore call WaitForCharacters() first.
 */
#include <gtest/gtest.h>

#include "front_end/mug_shot_player.h"
#include "front_end/start_intro_manager.h"
#include "game/front_end/front_end_fixture.h"
#include "platform/core/game_object.h"

namespace tess {
namespace {

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.LoadScene("FirstStart")); }

    // Gives nullptr when no character has exactly this name, so a test that dereferences the
    // result relies on the names in the scene.
    MugShotPlayer* Character(std::string_view name) {
        for (MugShotPlayer* p : game.Context().FindObjectsOfType<MugShotPlayer>())
            if (p->Object().Name() == name) return p;
        return nullptr;
    }
    // The characters walk in for two seconds; then the character panel shows.
    void WaitForCharacters() {
        // The limit leaves a second of slack over the walk. A failed ASSERT in a helper returns
        // from the helper alone; the calling test carries on.
        ASSERT_TRUE(game.RunUntil([&] { return game.Shown("PickCharacterUI"); }, 3.0));
    }

    FrontEndFixture game;
};

TEST_F(FirstStart, CharactersWalkInFromTheSideThenThePickPanelShows) {
    game.RunSeconds(0.02);
    EXPECT_TRUE(game.Shown("EntranceUI"));
    EXPECT_FALSE(game.Shown("PickCharacterUI"));
    const MugShotPlayer* left = Character("Citizen");
    const MugShotPlayer* right = Character("Worker");
    ASSERT_TRUE(left && right);
    // One metre further out than their places, facing the middle.
    EXPECT_NEAR(left->GetTransform().Position().x, -2.5f, 0.02f);
    // The walk covers one metre in two seconds. The first 0.02 seconds move a character about
    // 0.01, within the tolerance, and after one more second the left one is near -2.0.
    EXPECT_NEAR(right->GetTransform().Position().x, 2.5f, 0.02f);
    game.RunSeconds(1.0);
    EXPECT_FALSE(left->Arrived);
    EXPECT_NEAR(left->GetTransform().Position().x, -2.0f, 0.05f);
    WaitForCharacters();
    EXPECT_TRUE(left->Arrived && right->Arrived);
    // Compared as equal rather than near: on arrival the character must stand on its place, not a
    // frame's step beside it.
    EXPECT_FLOAT_EQ(left->GetTransform().Position().x, -1.5f);
    EXPECT_FALSE(game.Shown("EntranceUI"));
    EXPECT_FALSE(game.Shown("PickNameUI"));
}

TEST_F(FirstStart, ATapDuringTheEntranceStoresTheChoiceButStays) {
    game.RunSeconds(0.1);
    Character("Worker")->Pressed();
    EXPECT_EQ(game.GetPrefs().GetInt("PlayerSelected", -1), 2);
    EXPECT_TRUE(game.Shown("EntranceUI"));
    EXPECT_FALSE(game.Shown("PickNameUI"));
}

TEST_F(FirstStart, PickingACharacterOpensTheNamePanel) {
    WaitForCharacters();
    ASSERT_TRUE(game.Tap("PickRunner"));
    // Runner is stored as 1 and Worker as 2; the match later uses the number as the index of the
    // model.
    EXPECT_EQ(game.GetPrefs().GetInt("PlayerSelected", -1), 1);
    EXPECT_TRUE(game.Shown("PickNameUI"));
    EXPECT_FALSE(game.Shown("PickCharacterUI"));
    EXPECT_EQ(game.Context().FindObjectOfType<StartIntroManager>()->activePlayer.Get(),
              Character("Runner"));
}

TEST_F(FirstStart, OkNeedsTwoCharactersAfterTrimming) {
    WaitForCharacters();
    ASSERT_TRUE(game.Tap("PickCitizen"));
    game.RunSeconds(0.02);
    struct Step {
        const char* typed;
        bool okShown;
    };
    // Typing appends, so the field holds "A", then "A ", then "A b". Trimmed, these have one, one
    // and three characters, and just the last reaches two.
    for (const Step& s : {Step{"A", false}, Step{" ", false}, Step{"b", true}}) {
        ASSERT_TRUE(game.Type("NameInput", s.typed));
        game.RunSeconds(0.02);
        EXPECT_EQ(game.Shown("NameOkBtn"), s.okShown) << "after typing \"" << s.typed << "\"";
    }
    EXPECT_EQ(game.TextOf("NameTagText"), "A b");
}

TEST_F(FirstStart, TheEnteredNameIsCleanedStoredAndTheLobbyFollows) {
    WaitForCharacters();
    ASSERT_TRUE(game.Tap("PickWorker"));
    // The limit of 16 counts the field before trimming. The leading space, "Sam " and the ten
    // characters of the tagged word make 15, and one more character fills the field. Cleaning then
    // leaves 14. Were the text trimmed first, there would be room for the G of the next word.
    ASSERT_TRUE(game.Type("NameInput", " Sam <b>the</b>\x01 Great Builder"));
    game.RunSeconds(0.02);
    ASSERT_TRUE(game.Tap("NameOkBtn"));
    // Trimmed, control characters dropped, 16 characters at most; markup stays text.
    EXPECT_EQ(game.GetPrefs().GetString("TheName", ""), "Sam <b>the</b>");
    EXPECT_EQ(game.GetPrefs().GetString("Nickname", ""), "Sam <b>the</b>");
    EXPECT_FALSE(game.Shown("PickNameUI"));
    // Together with the wait below this places the scene change between 0.9 and 1.2 seconds after
    // the tap.
    game.RunSeconds(0.9);
    EXPECT_EQ(game.ActiveScene(), "FirstStart");
    EXPECT_TRUE(game.RunUntilScene("Lobby", 0.3));
}

TEST_F(FirstStart, AReadyMadeNameFillsTheField) {
    WaitForCharacters();
    ASSERT_TRUE(game.Tap("PickCitizen"));
    ASSERT_TRUE(game.Tap("NameNova"));
    EXPECT_EQ(game.TextOf("NameInput"), "Nova");
}

}  // namespace
}  // namespace tess
