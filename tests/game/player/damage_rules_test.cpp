/*
 * Checks the rules for damage, ragdolls, respawn places and kill feed text as plain functions,
 * with no match or player set up. Where a test has a table, a row holds the inputs and then the
 * expected result, and a loop compares them. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/rich_text.h"
#include "player/kill_feed.h"
#include "player/player_damage.h"

namespace tess {
namespace {

// Rows fill this by position, and five of the six fields are floats, so swapping two of those
// still compiles and quietly changes what the rows mean.
struct SplitCase {
    float health, shield, amount;
    bool canDamageShield;
    float healthAfter, shieldAfter;
};

TEST(DamageSplit, ShieldTakesItFirstWhenItMayThenHealth) {
    const SplitCase cases[] = {
        {100, 20, 30, true, 90, 0},     // the shield's 20 absorb part of the 30
        {100, 20, 30, false, 70, 20},   // the shield is not touched
        {100, 100, 50, true, 100, 50},  // all absorbed
        {100, 0, 30, true, 70, 0},      // no shield left
        {10, 0, 30, true, -20, 0},      // dead: health goes below 0, the caller clamps
        {100, 40, 0, true, 100, 40},    // nothing
        {100, 20, 20, true, 100, 0},    // exactly the shield
    };
    for (const SplitCase& c : cases) {
        // With 100 health, 20 shield and 30 damage that may hit the shield, 20 go to the shield
        // and the other 10 to health: 90 and 0. With the flag off, the 30 go to health: 70 and 20.
        const DamageSplit split = SplitDamage(c.health, c.shield, c.amount, c.canDamageShield);
        EXPECT_FLOAT_EQ(split.health, c.healthAfter)
            << c.health << "/" << c.shield << " - " << c.amount;
        EXPECT_FLOAT_EQ(split.shield, c.shieldAfter)
            << c.health << "/" << c.shield << " - " << c.amount;
    }
}

TEST(DeathRagdoll, BlowsAndShotsThrowTheBodyOthersDropItAndABlastKeepsItsPush) {
    struct Case {
        const char* style;
        bool blast;
        bool expectCall;
        bool towardHit;
        float force;
    };
    const Case cases[] = {
        {"Shot", false, true, true, 20},
        {"Bashed", false, true, true, 20},
        {"Ko'd", false, true, true, 20},
        {"Stomped", false, true, true, 20},
        {"Stabbed", false, true, false, 0},
        {"Fell", false, true, false, 0},
        {"Exploded", false, true, false, 0},
        // The blast already threw the body: the death must not drop it with force 0.
        {"Exploded", true, false, false, 0},
    };
    for (const Case& c : cases) {
        const auto call = DeathRagdollCall(c.style, c.blast);
        // ASSERT ends the test here, because reading a missing call below would be undefined
        // behaviour.
        ASSERT_EQ(call.has_value(), c.expectCall) << c.style;
        if (!call) continue;
        EXPECT_EQ(call->towardHit, c.towardHit) << c.style;
        EXPECT_FLOAT_EQ(call->force, c.force) << c.style;
        // These two follow from towardHit: 2 and -5 for a thrown body, 0 and 0 for a dropped one.
        EXPECT_FLOAT_EQ(call->realisticTime, c.towardHit ? 2.0f : 0.0f) << c.style;
        EXPECT_FLOAT_EQ(call->bodyDirection, c.towardHit ? -5.0f : 0.0f) << c.style;
    }
}

TEST(RespawnPlace, ByModeAndCharacter) {
    struct Case {
        bool relocate, hospital, human;
        float health;
        bool world;
        RespawnPlace place;
    };
    // The first row is the base case and the others change one input of it, so a wrong place
    // points to the input that was misread.
    const Case cases[] = {
        {true, true, true, 0, true, RespawnPlace::Hospital},
        {true, false, true, 0, true, RespawnPlace::SpawnPosition},
        {true, true, false, 0, true, RespawnPlace::PathNetwork},
        {false, true, true, 0, true, RespawnPlace::Stay},
        {true, true, true, 100, true, RespawnPlace::Stay},  // a full-health respawn stays
        {true, true, true, 0, false, RespawnPlace::Stay},   // no world to go to
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseRespawnPlace(c.relocate, c.hospital, c.human, c.health, c.world), c.place)
            << c.relocate << c.hospital << c.human << c.health << c.world;
    }
}

TEST(KillFeed, VictimsOwnLines) {
    EXPECT_EQ(KilledYouLine("Ana", "Shot"),
              "Ana <color=#ff0000ff>Shot</color> <color=#008000ff>You</color>");
    // The comparison is exact: this line has two spaces after You, while the self-sabotage line
    // has one.
    EXPECT_EQ(YouKilledLine("Stabbed", "Random Citizen"),
              "<color=#008000ff>You</color>  <color=#ff0000ff>Stabbed</color> Random Citizen");
    EXPECT_EQ(SelfSabotageLine("self sabotaged"),
              "<color=#008000ff>You</color> <color=#ff0000ff>self sabotaged</color>");
}

TEST(KillFeed, LinesOnTheOtherMembers) {
    struct Case {
        // Empty stands for no killer. A killer equal to local is shown as You, and one equal to
        // the victim is named once.
        const char* killer;
        const char* local;
        const char* message;
        const char* victim;
        const char* line;
    };
    const Case cases[] = {
        {"", "Bo", "Fell", "Ana", "Ana <color=#ff0000ff>Fell</color>"},
        {"Bo", "Bo", "Shot", "Ana",
         "<color=#008000ff>You</color> <color=#ff0000ff>Shot</color> Ana"},
        {"Ana", "Bo", "self sabotaged", "Ana", "Ana <color=#ff0000ff>self sabotaged</color>"},
        // A vehicle death by itself is the same case of the table in its own spelling.
        {"Ana", "Bo", "Self Sabotaged", "Ana", "Ana <color=#ff0000ff>Self Sabotaged</color>"},
        {"Cy", "Bo", "Ran Over", "Ana", "Cy <color=#ff0000ff>Ran Over</color> Ana"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OthersFeedLine(c.killer, c.local, c.message, c.victim), c.line) << c.message;
    }
}

TEST(KillFeed, MarkupInNamesShowsAsTyped) {
    const std::string killer = "<color=#00ff00>Cy";
    const std::string victim = "<b>Ana";
    for (const std::string& line :
         {OthersFeedLine(killer, "Bo", "Shot", victim), KilledYouLine(killer, "Shot"),
          YouKilledLine("Shot", victim)}) {
        // The feed's own colour tags carry eight hex digits, so a search for this six-digit one
        // can hit nothing but the typed name.
        EXPECT_EQ(line.find("<color=#00ff00>"), std::string::npos) << line;
        EXPECT_EQ(line.find("<b>"), std::string::npos) << line;
    }
    // Stripping drops the feed's own tags but gives the typed ones back as text, so the names were
    // made inert, not cut.
    EXPECT_EQ(StripRichText(OthersFeedLine(killer, "Bo", "Shot", victim)),
              "<color=#00ff00>Cy Shot <b>Ana");
}

}  // namespace
}  // namespace tess
