/*
 * Checks that game modes are collected from a scene's nested objects together with an online flag,
 * and that the help text lists them or opens with the reason it cannot.
 */
#include "app/runner/mode_list.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

TEST(ModeList, FindsModeRecordsAtAnyDepthAndSaysWhichPlayOnline) {
    // The third component is skipped because its TheMode is a number, the fourth because its type
    // is not GameMode; two entries remain.
    const nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Lib", "children": [
            {"components": [{"type": "GameMode", "TheMode": "SinglePlayer", "OfflineMode": true}]},
            {"components": [{"type": "GameMode", "TheMode": "DeathMatch", "OfflineMode": false}]},
            {"components": [{"type": "GameMode", "TheMode": 7}]},
            {"components": [{"type": "Other", "TheMode": "NotAMode"}]}]}]})");
    const std::vector<ModeEntry> modes = ModesOfScene(scene);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].name, "SinglePlayer");
    EXPECT_FALSE(modes[0].online);
    EXPECT_EQ(modes[1].name, "DeathMatch");
    EXPECT_TRUE(modes[1].online);
}

TEST(ModeList, HelpListsTheShippedModes) {
    const std::string help = ModesHelp({});
    for (const char* line :
         {"  SinglePlayer\n", "  Test\n", "  OnlineFreePlay  (online: needs a server)\n"}) {
        EXPECT_NE(help.find(line), std::string::npos) << help;
    }
}

TEST(ModeList, HelpSaysWhyContentWithoutModesCannotBeListed) {
    // rfind with position 0 can match only at index 0, so it tests a prefix and leaves any later
    // text open.
    EXPECT_EQ(ModesHelp("/nonexistent/tess-content")
                  .rfind("The modes cannot be listed: tess-content/build.json: cannot be read", 0),
              0u);
}

}  // namespace
}  // namespace tess
