/*
 * Parses runner scripts, JSON timelines of timed input, and checks the events that come out or the
 * message that names the faulty entry. Parsing works on text, with a file name passed along for
 * messages; loading adds reading from disk under a size limit. Both report through a bool and an
 * error string.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/runner/runner_script.h"

namespace tess {
namespace {

TEST(RunnerScript, ReadsATimelineInTimeOrder) {
    RunnerScript script;
    std::string error;
    // The name "s.json" is just a label for messages here; the text itself is passed in.
    ASSERT_TRUE(ParseRunnerScript(
        R"({"timeline": [{"at": 2, "press": ["Jump"]}, {"at": 1, "set": {"V": 1, "AimPressed": true}, "keys": "7"}]})",
        "s.json", script, error))
        << error;
    // The entries are written with times 2 and 1, so the event at 1 must come first after parsing.
    ASSERT_EQ(script.timeline.size(), 2u);
    EXPECT_EQ(script.timeline[0].at, 1.0);
    EXPECT_EQ(script.timeline[0].set.at("V"), 1.0f);
    // A JSON true becomes 1.0, so switches and axes share one map of floats.
    EXPECT_EQ(script.timeline[0].set.at("AimPressed"), 1.0f);
    EXPECT_EQ(script.timeline[0].keys, std::vector<char>{'7'});
    EXPECT_EQ(script.timeline[1].press, std::vector<std::string>{"Jump"});
}

TEST(RunnerScript, ReadsTapsTypingAndChoicesByWidgetName) {
    RunnerScript script;
    std::string error;
    ASSERT_TRUE(ParseRunnerScript(
        R"({"timeline": [{"at": 1, "type": {"NameInput": "Robin"}, "choose": {"ServerListDropdown": 6},
                          "tap": ["PickRunner", "NameOkBtn"]}]})",
        "s.json", script, error))
        << error;
    // at() throws if the timeline is empty, where plain indexing would be undefined.
    const ScriptEvent& event = script.timeline.at(0);
    EXPECT_EQ(event.tap, (std::vector<std::string>{"PickRunner", "NameOkBtn"}));
    ASSERT_EQ(event.type.size(), 1u);
    EXPECT_EQ(event.type[0], (std::pair<std::string, std::string>{"NameInput", "Robin"}));
    ASSERT_EQ(event.choose.size(), 1u);
    EXPECT_EQ(event.choose[0], (std::pair<std::string, int>{"ServerListDropdown", 6}));
}

TEST(RunnerScript, BadScriptsNameTheEntry) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Entries are numbered from 0 in the order written: the second entry's bad input is reported
    // as timeline[1]. Several entries have no "at" and still get the message about their other
    // field, so a missing time is not what is reported.
    const Case cases[] = {
        {"{", "s.json: not valid JSON"},
        {"[]", "s.json: expected an object with a \"timeline\" list"},
        {R"({"timeline": [], "extra": 1})", "s.json: unknown field \"extra\""},
        {R"({"timeline": [{"at": -1}]})", "s.json: timeline[0]: \"at\" must be a time in seconds, 0 or more"},
        {R"({"timeline": [{"at": 0}, {"set": {"Speed": 1}}]})", "s.json: timeline[1]: unknown input \"Speed\""},
        {R"({"timeline": [{"set": {"V": "fast"}}]})", "s.json: timeline[0]: input \"V\" needs a number or a bool"},
        {R"({"timeline": [{"press": ["Fly"]}]})", "s.json: timeline[0]: unknown action \"Fly\""},
        {R"({"timeline": [{"when": 3}]})", "s.json: timeline[0]: unknown field \"when\""},
        {R"({"timeline": [{"tap": "PlayBtn"}]})", "s.json: timeline[0]: \"tap\" must be a list of widget names"},
        {R"({"timeline": [{"tap": [""]}]})", "s.json: timeline[0]: \"tap\" needs widget names, got \"\""},
        {R"({"timeline": [{"type": {"NameInput": 5}}]})", "s.json: timeline[0]: \"type\" into \"NameInput\" needs a text"},
        {R"({"timeline": [{"choose": {"Regions": -1}}]})", "s.json: timeline[0]: \"choose\" on \"Regions\" needs an option index"},
    };
    for (const Case& c : cases) {
        RunnerScript script;
        std::string error;
        EXPECT_FALSE(ParseRunnerScript(c.text, "s.json", script, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(RunnerScript, FilesPastTheBoundAreRefusedWithoutReadingThemWhole) {
    // The process id in the name keeps test processes that run at the same time from sharing the
    // file.
    const std::filesystem::path big =
        std::filesystem::temp_directory_path() / ("tess_script_" + std::to_string(::getpid()));
    // The text is 44 bytes long, above the 16-byte limit and below the 4096-byte one used in the
    // cases.
    std::ofstream(big) << R"({"timeline": [{"at": 1, "press": ["Jump"]}]})";
    struct Case {
        std::string path;
        std::size_t limit;
        std::string error;
    };
    // /dev/zero never ends, so a loader that read to the end before checking the size would not
    // return. The limit has to be applied while reading.
    const Case cases[] = {
        {"/dev/zero", 4096, "/dev/zero: file is larger than 4096 bytes"},
        {big.string(), 16, big.string() + ": file is larger than 16 bytes"},
        {big.string(), 4096, ""},
        {"/nonexistent/s.json", 4096, "/nonexistent/s.json: cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RunnerScript script;
        std::string error;
        // Loading must return true exactly when no error is expected.
        EXPECT_EQ(LoadRunnerScript(c.path, script, error, c.limit), c.error.empty());
        EXPECT_EQ(error, c.error);
    }
    std::filesystem::remove(big);
}

}  // namespace
}  // namespace tess
