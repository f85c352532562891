/*
 * Pins down how the server's settings are read from the command line and from a JSON file, and
 * which values are refused. Most tests go through Parse to the real argument parser and look at
 * the outcome, the resulting config or the error text; where a file is needed, they write it to
 * the temp directory and pass its path with --config. The receive buffer's size is computed from a
 * config built in the test instead.
 */
#include "server/server_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tess::server {
namespace {

// The arguments are views, so the strings behind them must live until the call returns.
ParseResult Parse(std::vector<std::string_view> args) {
    return ParseServerArgs(args);
}

TEST(ServerConfig, CommandLine) {
    struct Case {
        std::vector<std::string_view> args;
        ParseOutcome outcome;
    };
    // 0 is valid for --port, --send-rate and --receive-buffer but not for --max-peers. 65536 is
    // the first number past a 16-bit port, 2147483648 is 2^31, and "12ab" must not pass as 12.
    // --db fails for want of a value, --frobnicate because there is no such option.
    const std::vector<Case> cases = {
        {{}, ParseOutcome::Run},
        {{"--help"}, ParseOutcome::Help},
        {{"--port", "0"}, ParseOutcome::Run},
        {{"--port", "65536"}, ParseOutcome::Error},
        {{"--port", "12ab"}, ParseOutcome::Error},
        {{"--max-peers", "0"}, ParseOutcome::Error},
        {{"--max-peers", "5000"}, ParseOutcome::Error},
        {{"--send-rate", "0"}, ParseOutcome::Run},
        {{"--send-rate", "1001"}, ParseOutcome::Error},
        {{"--receive-buffer", "0"}, ParseOutcome::Run},
        {{"--receive-buffer", "2147483648"}, ParseOutcome::Error},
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
    const ParseResult paced = Parse({"--send-rate", "20", "--receive-buffer", "8388608"});
    EXPECT_EQ(paced.config.send_rate, 20);
    EXPECT_EQ(paced.config.receive_buffer_bytes, 8388608u);
}

// A receive buffer left at 0 grows with the peer limit; a set one is taken as it is.
TEST(ServerConfig, ReceiveBufferFollowsThePeerLimitUnlessSet) {
    ServerConfig config;
    config.max_peers = 100;
    const std::size_t small = ReceiveBufferFor(config);
    config.max_peers = 4000;
    // 4000 peers are 40 times 100, so the size must grow in exact proportion, with no floor or
    // ceiling taking effect at either limit.
    EXPECT_EQ(ReceiveBufferFor(config), small * 40);
    config.receive_buffer_bytes = 300000;
    EXPECT_EQ(ReceiveBufferFor(config), 300000u);
}

TEST(ServerConfig, FileSettingsYieldToTheCommandLine) {
    const auto file = std::filesystem::temp_directory_path() / "tess-server-config-test.json";
    {
        // The inner block closes the stream, which flushes the text to the file before Parse opens
        // it.
        std::ofstream out(file);
        out << R"({"port": 5000, "region": "asia", "limits": {"max_room_members": 8, "messages_per_second": 50}})";
    }
    const std::string path = file.string();
    const ParseResult r = Parse({"--config", path, "--port", "6000"});
    ASSERT_EQ(r.outcome, ParseOutcome::Run) << r.message;
    // Both sources give a port, and the option's 6000 beats the file's 5000; the settings given
    // only in the file stay in force.
    EXPECT_EQ(r.config.port, 6000);
    EXPECT_EQ(r.config.region, "asia");
    EXPECT_EQ(r.config.limits.max_room_members, 8);
    EXPECT_EQ(r.config.limits.messages_per_second, 50);

    {
        std::ofstream out(file);
        // max_rom_members is not a known key. It has to be an error, since a skipped key would
        // leave the default limit in force unnoticed.
        out << R"({"limits": {"max_rom_members": 8}})";
    }
    EXPECT_EQ(Parse({"--config", path}).outcome, ParseOutcome::Error);
    std::filesystem::remove(file);
}

// Writes `text` to a file for the test's lifetime.
class ConfigFile {
public:
    // Every instance uses the same path, so no two may be alive at once: the second would
    // overwrite the first one's text, and either destructor would delete the file for both.
    explicit ConfigFile(const std::string& text)
        : path_(std::filesystem::temp_directory_path() / "tess-server-range-test.json") {
        std::ofstream(path_) << text;
    }
    ~ConfigFile() { std::filesystem::remove(path_); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

struct RangeCase {
    const char* json;
    const char* error;  // what the error says; empty when the file is accepted
};

// 1e300 fits no integer type, and converting such a double to one is undefined in C++, so the
// range has to be checked before a cast. Whole-number settings refuse 2048.5 instead of cutting it
// to 2048, while messages_per_second accepts 0.5. Limits are also checked against each other,
// defaults included: lowering both queue bounds to 65536 fails on a replay window the file does
// not mention, and passes once that is set to 4096.
const RangeCase kRangeCases[] = {
    {R"({"limits": {"max_packet_bytes": 1e300}})", "limits.max_packet_bytes must be"},
    {R"({"limits": {"max_packet_bytes": -5}})", "limits.max_packet_bytes must be"},
    {R"({"limits": {"max_packet_bytes": 2048.5}})", "a whole number 1024..1048576"},
    {R"({"limits": {"max_packet_bytes": 2048}})", ""},
    {R"({"limits": {"max_room_members": 3000000000}})", "limits.max_room_members"},
    {R"({"limits": {"max_room_members": 0}})", "limits.max_room_members"},
    {R"({"limits": {"max_rooms": -1e300}})", "limits.max_rooms"},
    {R"({"limits": {"max_guest_creations_per_connection": -5}})",
     "limits.max_guest_creations_per_connection"},
    {R"({"limits": {"max_guest_creations_per_connection": 0}})", ""},
    {R"({"limits": {"max_sign_ins_per_connection": -1}})", "limits.max_sign_ins_per_connection"},
    {R"({"limits": {"max_sign_ins_per_connection": 1e10}})", "limits.max_sign_ins_per_connection"},
    {R"({"limits": {"max_peer_queued_packets": 18446744073709551615}})",
     "limits.max_peer_queued_packets"},
    {R"({"limits": {"max_total_queued_bytes": -1}})", "limits.max_total_queued_bytes"},
    {R"({"limits": {"messages_per_second": 0}})", "limits.messages_per_second must be above 0"},
    {R"({"limits": {"messages_per_second": 1e300}})", "limits.messages_per_second"},
    {R"({"limits": {"messages_per_second": 0.5}})", ""},
    {R"({"limits": {"hello_timeout_seconds": -2}})", "limits.hello_timeout_seconds"},
    {R"({"limits": {"actor_reuse_grace_seconds": 0}})", ""},
    {R"({"limits": {"unused_guest_expiry_seconds": 1e20}})", "limits.unused_guest_expiry_seconds"},
    {R"({"limits": {"replay_window_bytes": 2000000}})", "limits.replay_window_bytes"},
    {R"({"limits": {"max_peer_queued_bytes": 65536, "max_total_queued_bytes": 65536}})",
     "limits.replay_window_bytes must be at most limits.max_peer_queued_bytes"},
    {R"({"limits": {"max_peer_queued_bytes": 65536, "max_total_queued_bytes": 65536,
                    "replay_window_bytes": 4096}})",
     ""},
    {R"({"limits": {"max_peer_queued_bytes": 1048576, "max_total_queued_bytes": 65536}})",
     "limits.max_total_queued_bytes must be at least"},
    {R"({"limits": {"join_burst": "6"}})", "limits.join_burst must be a number"},
    {R"({"max_peers": 1e300})", "max_peers must be"},
    {R"({"max_peers": -5})", "max_peers must be"},
    {R"({"max_peers": 12.5})", "max_peers must be"},
    {R"({"max_peers": 100})", ""},
    {R"({"send_rate": 1001})", "send_rate must be a whole number 0..1000"},
    {R"({"send_rate": 2.5})", "send_rate must be"},
    {R"({"send_rate": 0})", ""},
    {R"({"receive_buffer_bytes": -1})", "receive_buffer_bytes must be"},
    {R"({"receive_buffer_bytes": 1e300})", "receive_buffer_bytes must be"},
    {R"({"receive_buffer_bytes": 16777216})", ""},
    {R"({"port": -5})", "port must be"},
    {R"({"port": 1e300})", "port must be"},
};

TEST(ServerConfig, NumbersOutOfRangeAreErrorsNamingTheKey) {
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.json);
        const ConfigFile file(c.json);
        // The string from Path() is a temporary that lasts until this statement ends, long enough
        // for the view that Parse reads.
        const ParseResult r = Parse({"--config", file.Path()});
        if (*c.error == '\0') {
            EXPECT_EQ(r.outcome, ParseOutcome::Run) << r.message;
        } else {
            EXPECT_EQ(r.outcome, ParseOutcome::Error);
            EXPECT_NE(r.message.find(c.error), std::string::npos) << r.message;
        }
    }
}

TEST(ServerConfig, CommandLineNumbersOutOfRangeNameTheOption) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    // 99999999999999999999 is too large for a 64-bit integer, so a failed conversion must also end
    // in an error that names the option.
    const std::vector<Case> cases = {
        {{"--max-peers", "-5"}, "--max-peers"},
        {{"--max-peers", "99999999999999999999"}, "--max-peers"},
        {{"--max-peers", "1e300"}, "--max-peers"},
        {{"--port", "-1"}, "--port"},
        {{"--port", "99999999999999999999"}, "--port"},
        {{"--send-rate", "-1"}, "--send-rate"},
        {{"--receive-buffer", "1e9"}, "--receive-buffer"},
    };
    for (const Case& c : cases) {
        const ParseResult r = Parse(c.args);
        EXPECT_EQ(r.outcome, ParseOutcome::Error) << c.args[1];
        EXPECT_NE(r.message.find(c.error), std::string::npos) << r.message;
    }
}

}  // namespace
}  // namespace tess::server
