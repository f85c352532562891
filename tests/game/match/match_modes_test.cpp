/*
 * Plays whole matches through GameFixture and checks how a mode starts, draws its state and ends,
 * then how the scoreboard ranks and rebuilds its rows. The timed tests share one order: start the
 * match, run until it is set up, let 0.1 s pass, and only then write TheTime to skip ahead.
 * TheTime first counts down the wait and then the match, so one test shortens it twice. The
 * Scoreboard tests instead edit the hub's ThePlayers list, let the game run briefly and read back
 * the rows in TheSpawned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/game_fixture.h"
#include "match/actual_game_mode.h"
#include "match/death_score.h"
#include "match/game_manager.h"
#include "match/timed_match_mode.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/ui_service.h"
#include "player/player.h"

namespace tess {
namespace {

// Gives null both when no mode is active and when the active mode's object carries no
// TimedMatchMode, so callers assert on the result before they write the clock.
TimedMatchMode* ActiveTimedMode(GameManager& hub) {
    GameObject* mode = hub.TheActiveMode ? &hub.TheActiveMode->Object() : nullptr;
    return mode ? mode->GetComponent<TimedMatchMode>() : nullptr;
}

// A missing local player counts as not started, which lets RunUntil poll this from the first frame
// on.
bool Started(GameFixture& game) {
    const Player* local = game.LocalPlayer();
    return local && local->IsGameStarted;
}

TEST(FFAMode, OfflineTheCharacterStartsAtOnceAndTheClockCountsUp) {
    GameFixture game;
    ASSERT_TRUE(game.StartMatch("SinglePlayer"));
    ASSERT_TRUE(game.RunUntilSetUp());
    game.RunSeconds(1.0);
    const Player* local = game.LocalPlayer();
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->IsGameStarted);
    // One second was run after set-up, so MatchTime must lie within 0.1 s of 1.0. A clock that
    // counts down or waits for others falls outside.
    EXPECT_GT(local->MatchTime, 0.9f);
    EXPECT_LT(local->MatchTime, 1.1f);
}

struct WaitCase {
    const char* mode;
    // True closes the room with SetRoomOpen(false); the test adds no further players.
    bool roomFull;
    double expectedStart;  // seconds after 40 s of waiting were left
};

// Each case starts with 40 s left. Only the closed DeathMatch room is cut to 10 s; the open one
// and the closed TankWars room wait out the full 40 s.
TEST(TimedMatchMode, AFullDeathMatchRoomStartsWithinTenSecondsButATankMatchWaits) {
    const WaitCase cases[] = {
        {"DeathMatch", true, 10.0},
        {"DeathMatch", false, 40.0},
        {"TankWars", true, 40.0},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.roomFull ? " full" : " open"));
        GameFixture game;
        ASSERT_TRUE(game.StartMatch(c.mode));
        ASSERT_TRUE(game.RunUntilSetUp());
        game.RunSeconds(0.1);  // the mode's script has started
        TimedMatchMode* mode = ActiveTimedMode(*game.Hub());
        ASSERT_NE(mode, nullptr);
        // Clock and room state are both set before the start time is read, so the measured span
        // covers the whole wait.
        mode->TheTime = 40.0f;
        game.Session().SetRoomOpen(!c.roomFull);
        const double from = game.Context().Time().Time();
        // The limit of 60 s leaves 20 s beyond the longest expected wait, so a late start fails on
        // the measured time and not on the limit.
        ASSERT_TRUE(game.RunUntil([&] { return Started(game); }, 60.0));
        EXPECT_NEAR(game.Context().Time().Time() - from, c.expectedStart, 0.05);
        // On the start the same clock is set back to the full match length, ready to count down
        // again.
        EXPECT_NEAR(mode->TheTime, mode->OrigiTime, 0.05f);
    }
}

TEST(TimedMatchMode, ShowsTheClockAndThePlayerCountWhileWaiting) {
    GameFixture game;
    ASSERT_TRUE(game.StartMatch("DeathMatch"));
    ASSERT_TRUE(game.RunUntilSetUp());
    game.RunSeconds(0.1);  // the mode's script has started
    TimedMatchMode* mode = ActiveTimedMode(*game.Hub());
    ASSERT_NE(mode, nullptr);
    // 75.5 s is one minute and 15.5 s. About 75.4 s are left after the next 0.1 s, so the half
    // second keeps the expected text away from a change of second.
    mode->TheTime = 75.5f;
    game.RunSeconds(0.1);
    EXPECT_EQ(mode->TimeText, "01:15");
    // The offline room's one player counts as online members do.
    EXPECT_EQ(mode->PlayerCountText, "1/8 Players");
}

// A reference that resolves to nothing counts as not shown, so a false result alone does not prove
// that the layer exists.
bool Shown(const Ref<GameObject>& layer) {
    const GameObject* object = layer.Get();
    return object && object->ActiveInHierarchy();
}

// A missing label gives a marked text with its name instead of an empty string, so a failed
// comparison tells which widget was not found.
std::string LabelText(GameFixture& game, std::string_view name) {
    const GameObject* widget = FindWidget(game.Context(), name);
    const Text* text = widget ? widget->GetComponent<Text>() : nullptr;
    return text ? text->GetText() : "<no label " + std::string(name) + ">";
}

TEST(TimedMatchMode, TheClockAndTheWaitingBannerAreDrawnWhileWaiting) {
    GameFixture game;
    ASSERT_TRUE(game.StartMatch("DeathMatch"));
    ASSERT_TRUE(game.RunUntilSetUp());
    game.RunSeconds(0.1);
    TimedMatchMode* mode = ActiveTimedMode(*game.Hub());
    ASSERT_NE(mode, nullptr);
    mode->TheTime = 75.5f;
    game.RunSeconds(0.1);
    EXPECT_TRUE(Shown(mode->WaitingForPlayersObj));
    EXPECT_TRUE(Shown(mode->InGameHUD));
    EXPECT_FALSE(Shown(mode->GameOverHUD));
    // The expected texts come from the mode's own fields: this checks that the widgets follow
    // them, while the test before checks their format.
    EXPECT_EQ(LabelText(game, "Clock/ClockText"), mode->TimeText);
    EXPECT_EQ(LabelText(game, "Waiting/PlayerCountText"), mode->PlayerCountText);
}

TEST(TimedMatchMode, TheMatchEndsInTheGameOverLayerWithTheFinalBoardAndTheWayToTheLobby) {
    GameFixture game;
    ASSERT_TRUE(game.StartMatch("DeathMatch"));
    ASSERT_TRUE(game.RunUntilSetUp());
    game.RunSeconds(0.1);  // the mode's script has started
    TimedMatchMode* mode = ActiveTimedMode(*game.Hub());
    ASSERT_NE(mode, nullptr);
    // Ends the wait almost at once. The clock then returns to the match length, so it has to be
    // shortened again further down to end the match.
    mode->TheTime = 0.1f;
    ASSERT_TRUE(game.RunUntil([&] { return Started(game); }, 2.0));
    Player& local = *game.LocalPlayer();
    local.TheName = "Robin";
    local.Kills = 3;
    std::vector<Ref<GameObject>>& players = game.Hub()->ThePlayers;
    // The checks below expect exactly one row, so the local player is added only if the hub has
    // not listed it yet.
    if (std::none_of(players.begin(), players.end(),
                     [&](const Ref<GameObject>& p) { return p.Get() == &local.Object(); }))
        players.emplace_back(&local.Object());
    EXPECT_FALSE(Shown(mode->WaitingForPlayersObj));
    mode->TheTime = 0.1f;
    ASSERT_TRUE(game.RunUntil([&] { return mode->IsGameOver; }, 2.0));
    game.RunSeconds(0.2);
    EXPECT_TRUE(Shown(mode->GameOverHUD));
    EXPECT_FALSE(Shown(mode->InGameHUD));
    EXPECT_FALSE(Shown(mode->InGameMainHUD));
    EXPECT_EQ(LabelText(game, "GameOver/WinnerText"), "Robin wins with 3 kills");
    // The final board stands in the middle and ends below its one row.
    const GameObject* board = FindWidget(game.Context(), "Content/Board");
    ASSERT_NE(board, nullptr);
    const std::optional<UiRect> rect = UiOf(game.Context())->ScreenRectOf(*board);
    ASSERT_TRUE(rect.has_value());
    EXPECT_NEAR(rect->Center().x, UiOf(game.Context())->ScreenSize().x / 2, 1.0f);
    EXPECT_NEAR(rect->height, 46.0f + 28.0f, 0.5f);

    // The board is frozen: a kill after the end changes no row.
    std::vector<DeathScore*> scores;
    mode->Object().GetComponentsInChildren(scores, true);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_FALSE(scores[0]->Enabled());
    ASSERT_EQ(scores[0]->TheSpawned.size(), 1u);
    const KillStat* row = scores[0]->TheSpawned[0].Get();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Object().ActiveInHierarchy()) << "the row is drawn on the final board";
    const Text* kills = row->KillsLabel.Get();
    ASSERT_NE(kills, nullptr);
    // The kills go from 3 to 4 only after the end, and the game runs on for 0.1 s. A board still
    // updating would show 4, so the label must keep its 3.
    local.Kills = 4;
    game.RunSeconds(0.1);
    EXPECT_EQ(kills->GetText(), "3");

    ASSERT_TRUE(TapWidget(game.Context(), "GameOver/LobbyBtn"));
    // There may be no active scene during the change, so the condition checks for null on each
    // poll.
    ASSERT_TRUE(game.RunUntil(
        [&] {
            const Scene* scene = game.Context().ActiveScene();
            return scene && scene->Name() == "Lobby";
        },
        3.0));
}

// A scoreboard over the local character and extra characters with given kills (tagged as
// characters are, since the hub's list is built from the tag).
class Scoreboard : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests may use the local
    // character and the score without checking them again.
    void SetUp() override {
        ASSERT_TRUE(game.StartMatch("DeathMatch"));
        ASSERT_TRUE(game.RunUntilSetUp());
        ASSERT_TRUE(game.RunUntil([&] { return game.Hub()->LocalCharacter() != nullptr; }, 5.0));
        std::vector<DeathScore*> scores;
        game.Hub()->TheActiveMode->Object().GetComponentsInChildren(scores, true);
        ASSERT_EQ(scores.size(), 1u);
        score = scores[0];
    }

    Player& AddCharacter(const std::string& name, int kills) {
        GameObject& object = game.Context().CreateObject(name);
        // The tag keeps the character in the list should the hub rebuild it; the entry added below
        // puts it there without waiting for that.
        object.SetTag("Player");
        Player& player = object.AddComponent<Player>();
        player.TheName = name;
        player.Kills = kills;
        game.Hub()->ThePlayers.emplace_back(&object);
        return player;
    }

    // The match's own local character, named "Me", with given kills.
    Player& Me(int kills) {
        Player& me = *game.Hub()->LocalCharacter();
        me.TheName = "Me";
        me.Kills = kills;
        return me;
    }

    // Rank shown on each character's row, by name.
    std::vector<std::pair<std::string, std::string>> Ranks() const {
        std::vector<std::pair<std::string, std::string>> out;
        // Rows come in the board's own order. References to rows that are gone are skipped, so the
        // size counts live rows only.
        for (const Ref<KillStat>& row : score->TheSpawned) {
            if (const KillStat* stat = row.Get())
                out.emplace_back(stat->NameText, stat->ThePosText);
        }
        return out;
    }

    GameFixture game;
    // Not owned: it points to a component under the active mode, so it is valid only while that
    // mode's objects live.
    DeathScore* score = nullptr;
};

TEST_F(Scoreboard, EqualKillsShowConsecutiveRanks) {
    Me(2);
    AddCharacter("Ann", 5);
    AddCharacter("Bob", 2);
    game.RunSeconds(0.1);
    const auto ranks = Ranks();
    ASSERT_EQ(ranks.size(), 3u);
    std::vector<std::string> shown;
    for (const auto& [name, rank] : ranks) {
        if (name == "Ann")
            EXPECT_EQ(rank, "1");
        else
            shown.push_back(rank);
    }
    // Me and Bob both have 2 kills and either may come first, so only the set of their ranks is
    // fixed: 2 and 3, never 2 twice. Ann, with 5 kills, must be 1.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "3"}));
}

TEST_F(Scoreboard, APlayerLeavingRebuildsEveryRow) {
    Me(0);
    AddCharacter("Ann", 1);
    Player& bob = AddCharacter("Bob", 3);
    game.RunSeconds(0.1);
    ASSERT_EQ(Ranks().size(), 3u);
    // Kept only to compare addresses after the rebuild and not to be dereferenced, since the row
    // may be destroyed by then.
    const KillStat* firstRow = score->TheSpawned.front().Get();
    // Bob leaves the list before his object is destroyed, so the hub is not left with an entry for
    // a dead object.
    std::erase_if(game.Hub()->ThePlayers,
                  [&](const Ref<GameObject>& p) { return p.Get() == &bob.Object(); });
    game.Context().Destroy(bob.Object());
    game.RunSeconds(0.1);
    EXPECT_EQ(Ranks().size(), 2u);
    for (const Ref<KillStat>& row : score->TheSpawned) EXPECT_NE(row.Get(), firstRow);
}

}  // namespace
}  // namespace tess
