/*
 * Runs the front end's small rule functions on tables of input and expected output, with no engine
 * and no scene. Name cleaning, region lookup and address parsing are called directly, so a failing
 * row points at one function. The tests that need storage make their own in-memory Prefs, so
 * nothing written in one test reaches another. In those the order of calls matters: a value is
 * stored, then a bad or changed one follows, and the reads show which of them survives.
 */
#include <gtest/gtest.h>

#include <string>

#include "front_end/player_name.h"
#include "front_end/region_list.h"
#include "front_end/server_address.h"
#include "front_end/settings_defaults.h"
#include "platform/storage/prefs.h"

namespace tess {
namespace {

// Control characters are dropped, not turned into spaces, so the newline inside "Al\nex" leaves
// "Alex". Trailing space is trimmed after the cut as well: "ABCDEFGHIJKLMNO PQR" cut at 16 ends in
// the space after O, so 15 letters are kept. The literal before "cd" is split because a hex escape
// takes in the hex digits that follow it, and c and d are hex digits.
TEST(PlayerName, TypedNamesAreCleanedTrimmedAndCapped) {
    struct Case {
        const char* typed;
        int limit;
        const char* kept;
    };
    const Case cases[] = {
        {"Alex", 16, "Alex"},
        {"   Alex  ", 16, "Alex"},
        {"\t Al\nex \r", 16, "Alex"},
        {"Zo\xC3\xAB", 16, "Zo\xC3\xAB"},  // accented letters stay
        {"Ab\xE2\x80\x8B\xE2\x80\xAE"
         "cd",
         16, "Abcd"},                      // zero width, direction override
        {"\xEF\xBB\xBFName", 16, "Name"},  // byte-order mark
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 16, "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNO PQR", 16, "ABCDEFGHIJKLMNO"},  // no trailing space after the cut
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3,
         "\xC3\xA9\xC3\xA9\xC3\xA9"},  // counted in characters
        {"Bad\xFF\xFEUtf", 16, "BadUtf"},
        {"     ", 16, ""},
        {"", 16, ""},
        {"<color=red>X</color>", 30, "<color=red>X</color>"},  // markup is escaped where shown
    };
    for (const Case& c : cases) EXPECT_EQ(SanitizePlayerName(c.typed, c.limit), c.kept) << c.typed;
}

// The cut counts characters, not bytes. In the last case the accented letter takes two bytes in
// UTF-8 but counts as one, so nine digits fit behind it.
TEST(PlayerName, SignInDisplayNamesKeepTheFirstTenCharacters) {
    EXPECT_EQ(Trunfcate(""), "");
    EXPECT_EQ(Trunfcate("Bob_0123456789abcdef"), "Bob_012345");  // three letters, six of the id
    EXPECT_EQ(Trunfcate("TwelveLetter"), "TwelveLett");
    EXPECT_EQ(Trunfcate("Ten_Letter_"), "Ten_Letter");
    EXPECT_EQ(Trunfcate("\xC3\xA9"
                        "123456789xyz"),
              "\xC3\xA9"
              "123456789");
}

// Indices 0 to 6 have a code. The values 7, -1 and 1000 probe both sides of that range and must
// give empty text.
TEST(RegionList, ServerIndexMapsToTheRegionCode) {
    const std::pair<int, const char*> table[] = {{0, "eu"}, {1, "asia"}, {2, "au"},   {3, "za"},
                                                 {4, "us"}, {5, "sa"},   {6, "Auto"}, {7, ""},
                                                 {-1, ""},  {1000, ""}};
    for (const auto& [index, code] : table) EXPECT_EQ(RegionForServerIndex(index), code) << index;
}

// Both inputs come out as empty text, so an index outside the region table, which also gives "",
// ends up the same as "Auto".
TEST(RegionList, AutoAndNothingAskForTheBestRegion) {
    EXPECT_EQ(FixedRegionFor("Auto"), "");
    EXPECT_EQ(FixedRegionFor(""), "");
    EXPECT_EQ(FixedRegionFor("asia"), "asia");
}

// A missing port becomes 28650, and a given one must be plain digits from 1 to 65535, so 0, 65536,
// "+80" and nothing after the colon are refused. Whether a host counts as numeric shows in its
// last label: "host.1" and "999" end in a number and fail, while "a.b2" and "3com.example" pass. A
// closing dot is fine after a name but not after a dotted quad.
TEST(ServerAddressSetting, ParsesHostAndPort) {
    struct Case {
        std::string text;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 28650},
        {"game.example.org:4000", true, "game.example.org", 4000},
        {"my-server_2:65535", true, "my-server_2", 65535},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:", false, "", 0},
        {"host:+80", false, "", 0},
        {":4000", false, "", 0},
        {"", false, "", 0},
        {"bad host:1", false, "", 0},
        {"a;rm -rf /:1", false, "", 0},
        {std::string(254, 'a'), false, "", 0},
        // Numeric hosts are addresses to a resolver: only the strict dotted quad passes.
        {"255.255.255.255:80", true, "255.255.255.255", 80},
        {"0.0.0.0", true, "0.0.0.0", 28650},
        {"play.example.net.", true, "play.example.net.", 28650},
        {"3com.example", true, "3com.example", 28650},
        {"a.b2:9", true, "a.b2", 9},
        {"256.256.256.256", false, "", 0},
        {"1.2.3", false, "", 0},
        {"1.2.3.4.5", false, "", 0},
        {"01.2.3.4", false, "", 0},
        {"1.2.3.4.", false, "", 0},
        {"1.2.3.1000", false, "", 0},
        {"999:4000", false, "", 0},
        {"host.1", false, "", 0},
        {"0x7f.0.0.1", false, "", 0},
        {"0x7f000001", false, "", 0},
        {"a..b", false, "", 0},
        {".host", false, "", 0},
    };
    for (const Case& c : cases) {
        // Filled with values no row expects, so the failure branch can tell that a refused text
        // left the host as it was.
        ServerAddress address{"untouched", 7};
        EXPECT_EQ(ParseServerAddress(c.text, address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address.host, c.host) << c.text;
            EXPECT_EQ(address.port, c.port) << c.text;
        } else {
            EXPECT_EQ(address.host, "untouched") << c.text;
        }
    }
}

TEST(ServerAddressSetting, DefaultsToTheLocalServerAndRefusesMalformedValues) {
    auto prefs = Prefs::InMemory();
    EXPECT_EQ(ReadServerAddress(*prefs), (ServerAddress{"127.0.0.1", 28650}));
    EXPECT_TRUE(StoreServerAddress(*prefs, "10.0.0.5:3000"));
    EXPECT_EQ(ReadServerAddress(*prefs), (ServerAddress{"10.0.0.5", 3000}));
    // A refused store must not touch the key, so the earlier good address is still there
    // afterwards.
    EXPECT_FALSE(StoreServerAddress(*prefs, "10.0.0.5:nope"));
    EXPECT_EQ(prefs->GetString(kServerAddressKey, ""), "10.0.0.5:3000");
    // Written straight to the key, past the check in StoreServerAddress, so the read has to
    // validate the value itself and fall back to the default.
    prefs->SetString(kServerAddressKey, "garbage here");
    EXPECT_EQ(ReadServerAddress(*prefs), (ServerAddress{"127.0.0.1", 28650}));
    // A malformed address stored by an older build is never handed to the resolver.
    prefs->SetString(kServerAddressKey, "256.256.256.256:4000");
    EXPECT_EQ(ReadServerAddress(*prefs), (ServerAddress{"127.0.0.1", 28650}));
    EXPECT_FALSE(StoreServerAddress(*prefs, "1.2.3"));
}

// The true result reports that the defaults were written, and SettingsFirstStart is the stored
// mark of it. InputType is 2 in the table because the device is a handheld.
TEST(SettingsDefaults, FirstStartWritesTheTable) {
    auto prefs = Prefs::InMemory();
    EXPECT_TRUE(EnsureSettingsDefaults(*prefs, DeviceKind::Handheld));
    EXPECT_EQ(prefs->GetInt("SettingsFirstStart", 0), 1);
    const std::pair<const char*, float> floats[] = {{"SoundVolume", 1.0f}, {"MusicVolume", 0.2f},
                                                    {"SensX", 1.0f},       {"SensY", 1.0f},
                                                    {"AimSensX", 1.0f},    {"AimSensY", 1.0f}};
    // The fallback of -1 matches no expected value, so a key that was never written fails here.
    // With 0 as the fallback, the settings whose default is 0 would pass without being stored.
    for (const auto& [key, value] : floats)
        EXPECT_FLOAT_EQ(prefs->GetFloat(key, -1.0f), value) << key;
    const std::pair<const char*, int> ints[] = {
        {"QualityLevel", 1}, {"InputType", 2}, {"Ammo0", 30},  {"Ammo1", 3},     {"Ammo2", 15},
        {"Vibration", 0},    {"ShowPing", 0},  {"ShowFps", 0}, {"TheServer", 0}, {"WaterType", 0}};
    for (const auto& [key, value] : ints) EXPECT_EQ(prefs->GetInt(key, -1), value) << key;
    // The region is stored as empty text, which differs from a missing key: a missing one would
    // return the fallback "x".
    EXPECT_TRUE(prefs->HasKey("regionString"));
    EXPECT_EQ(prefs->GetString("regionString", "x"), "");
}

TEST(SettingsDefaults, TheControlSchemeFollowsTheDevice) {
    EXPECT_EQ(DefaultInputType(DeviceKind::Handheld), 2);
    EXPECT_EQ(DefaultInputType(DeviceKind::Console), 1);
    EXPECT_EQ(DefaultInputType(DeviceKind::Desktop), 0);
}

// Defaults fill the gaps only. Ammo0 and regionString exist before the call and stay, Ammo1 is
// absent and gets 3, and the call still returns true.
TEST(SettingsDefaults, KeepWhatWasStoredBeforeThem) {
    auto prefs = Prefs::InMemory();
    prefs->SetInt("Ammo0", 90);
    prefs->SetString("regionString", "asia");
    EXPECT_TRUE(EnsureSettingsDefaults(*prefs, DeviceKind::Desktop));
    EXPECT_EQ(prefs->GetInt("Ammo0", 0), 90);
    EXPECT_EQ(prefs->GetString("regionString", ""), "asia");
    EXPECT_EQ(prefs->GetInt("Ammo1", 0), 3);
}

TEST(SettingsDefaults, AreWrittenOnceSoLaterChoicesStay) {
    auto prefs = Prefs::InMemory();
    EnsureSettingsDefaults(*prefs, DeviceKind::Desktop);
    prefs->SetInt("Ammo0", 7);
    prefs->SetFloat("MusicVolume", 0.9f);
    // Keys that are present survive even a first pass, so the unchanged values below would not
    // prove that this call did nothing. The false result does.
    EXPECT_FALSE(EnsureSettingsDefaults(*prefs, DeviceKind::Desktop));
    EXPECT_EQ(prefs->GetInt("Ammo0", 0), 7);
    EXPECT_FLOAT_EQ(prefs->GetFloat("MusicVolume", 0.0f), 0.9f);
}

}  // namespace
}  // namespace tess
