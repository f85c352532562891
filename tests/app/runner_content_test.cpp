/*
 * Starts the headless runner on small content folders that each have one fault, and checks the
 * exit code, the message and an empty standard output. Every case is turned into files under its
 * own subfolder of a temporary root, which the fixture removes afterwards. The fault is either in
 * build.json or in the match scene; the other scenes are always present, so they cannot cause the
 * failure.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "app/runner/headless_runner.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

// A content folder of the game's shape with one file missing or broken.
struct ContentCase {
    // Also used as a folder name, so it has to differ between cases.
    const char* name;
    const char* build;  // build.json; null: none
    const char* match;  // scenes/Match.json; null: none
    const char* mode;   // null: from the boot scene
    // Start of the expected error output; text after it is not compared.
    const char* message;
};

class RunnerContent : public ::testing::Test {
protected:
    RunnerContent() {
        std::string pattern = (fs::temp_directory_path() / "tess_runner_XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~RunnerContent() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    fs::path MakeContent(const ContentCase& c) const {
        // The last folder is named "content" because the messages show paths from that name on,
        // which keeps the temporary path out of them.
        const fs::path root = dir_ / c.name / "content";
        fs::create_directories(root / "scenes");
        for (const char* scene : {"Boot", "Lobby", "FirstStart"})
            std::ofstream(root / "scenes" / (std::string(scene) + ".json")) << "{}";
        if (c.build) std::ofstream(root / "build.json") << c.build;
        if (c.match) std::ofstream(root / "scenes" / "Match.json") << c.match;
        return root;
    }

    fs::path dir_;
};

// Match is at index 2 counted from 0, the "scene 2" of the missing-scene message.
constexpr const char* kBuild = R"({"scenes": ["Boot", "Lobby", "Match", "FirstStart"]})";

TEST_F(RunnerContent, MissingOrBrokenSceneFilesStopTheRunNamingTheFile) {
    // The columns count from 1. The broken build text is 20 characters long, so parsing fails at
    // column 21, just past its end. In the scale case 1e400 begins at column 40; it exceeds the
    // largest double, about 1.8e308.
    const ContentCase cases[] = {
        {"NoBuild", nullptr, "{}", nullptr,
         "tessmara: content/build.json: cannot be read: No such file or directory\n"},
        {"BrokenBuild", R"({"scenes": ["Boot", )", "{}", "SinglePlayer",
         "tessmara: content/build.json: malformed JSON: parse error at line 1, column 21"},
        {"BuildNamesAMissingScene", kBuild, nullptr, nullptr,
         "tessmara: content/build.json: scene 2: content/scenes/Match.json not found\n"},
        {"BrokenMatch", kBuild, R"({"objects": [)", "SinglePlayer",
         "tessmara: the match scene cannot be loaded: content/scenes/Match.json: malformed JSON: "
         "parse error at line 1"},
        {"MatchNumberOutOfRange", kBuild,
         R"({"objects": [{"name": "Hub", "scale": [1e400, 1, 1]}]})", "SinglePlayer",
         "tessmara: the match scene cannot be loaded: content/scenes/Match.json: field "
         "\"objects[0].scale[0]\": number 1e400 is out of range (line 1, column 40)\n"},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerOptions options;
        options.headless = true;
        options.frames = 1;
        options.contentDir = MakeContent(c).string();
        options.dataDir = (dir_ / c.name / "data").string();
        options.fromBoot = c.mode == nullptr;
        if (c.mode) options.mode = c.mode;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunHeadless(options, out, err), kExitUsage);
        EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
        EXPECT_TRUE(out.str().empty());
    }
}

}  // namespace
}  // namespace tess
