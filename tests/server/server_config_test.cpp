/*
 * Checks how command-line arguments and a JSON settings file become a server configuration. Both
 * tests pass argument lists to the parser and compare the outcome and, where parsing succeeds, the
 * resulting fields. One covers arguments alone; the other writes a file to the temp directory and
 * names it through --config.
 */
#include "server/server_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tess::server {
namespace {

ParseResult Parse(std::vector<std::string_view> args) {
    return ParseServerArgs(args);
}

TEST(ServerConfig, CommandLine) {
    struct Case {
        std::vector<std::string_view> args;
        ParseOutcome outcome;
    };
    // Port 0 is accepted, while 65536 is one past the largest 16-bit value; "12ab" starts with
    // digits but must still fail. For --max-peers, 0 and 5000 lie outside the accepted range at
    // either end.
    const std::vector<Case> cases = {
        {{}, ParseOutcome::Run},
        {{"--help"}, ParseOutcome::Help},
        {{"--port", "0"}, ParseOutcome::Run},
        {{"--port", "65536"}, ParseOutcome::Error},
        {{"--port", "12ab"}, ParseOutcome::Error},
        {{"--max-peers", "0"}, ParseOutcome::Error},
        {{"--max-peers", "5000"}, ParseOutcome::Error},
        {{"--db"}, ParseOutcome::Error},
        {{"--frobnicate", "1"}, ParseOutcome::Error},
        {{"--config", "/nonexistent/server.json"}, ParseOutcome::Error},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.args).outcome, c.outcome) << (c.args.empty() ? "" : c.args[0]);
    }
    const ParseResult r =
        Parse({"--bind", "127.0.0.1", "--port", "4000", "--db", "a.db", "--max-peers", "10"});
    EXPECT_EQ(r.config.bind, "127.0.0.1");
    EXPECT_EQ(r.config.port, 4000);
    EXPECT_EQ(r.config.db, "a.db");
    EXPECT_EQ(r.config.max_peers, 10);
    EXPECT_EQ(Parse({}).config.port, kDefaultServerPort);
}

TEST(ServerConfig, FileSettingsYieldToTheCommandLine) {
    const auto file = std::filesystem::temp_directory_path() / "tess-server-config-test.json";
    {
        // The inner block closes the stream, so the text is written out before the parser opens
        // the file.
        std::ofstream out(file);
        out << R"({"port": 5000, "region": "asia", "limits": {"max_room_members": 8, "messages_per_second": 50}})";
    }
    // The arguments are string views, so the path needs a named string that outlives the calls.
    const std::string path = file.string();
    const ParseResult r = Parse({"--config", path, "--port", "6000"});
    ASSERT_EQ(r.outcome, ParseOutcome::Run) << r.message;
    EXPECT_EQ(r.config.port, 6000);
    EXPECT_EQ(r.config.region, "asia");
    EXPECT_EQ(r.config.limits.max_room_members, 8);
    EXPECT_EQ(r.config.limits.messages_per_second, 50);

    {
        std::ofstream out(file);
        // A misspelled nested key must be an error, not silently skipped.
        out << R"({"limits": {"max_rom_members": 8}})";
    }
    EXPECT_EQ(Parse({"--config", path}).outcome, ParseOutcome::Error);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace tess::server
