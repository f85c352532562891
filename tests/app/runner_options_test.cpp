/*
 * Passes command lines to ParseRunnerOptions as lists of words and checks either the resulting
 * options or the exact error text. An empty error means success, so the tests assert that before
 * they read the options. Besides single values, the cases cover options that exclude one another
 * and the form of a server address.
 */
#include <gtest/gtest.h>

#include "app/runner/runner_options.h"

namespace tess {
namespace {

TEST(RunnerOptions, ParsesTheFullCommandLine) {
    // The lone "-" after --report is taken as its value although it starts with a dash.
    const ParseResult r = ParseRunnerOptions({"--headless", "--mode", "SinglePlayer", "--seed", "42",
                                              "--data-dir", "/tmp/d", "--seconds", "10", "--report", "-",
                                              "--realtime", "--name", "Robin", "--trace", "t.jsonl",
                                              "--trace-every", "5"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.realtime);
    EXPECT_EQ(r.options.name, "Robin");
    EXPECT_EQ(r.options.trace, "t.jsonl");
    EXPECT_EQ(r.options.traceEvery, 5);
    EXPECT_EQ(r.options.mode, "SinglePlayer");
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    // seconds is dereferenced, so it must hold a value; the assertion on the error above stops the
    // test if parsing failed.
    EXPECT_DOUBLE_EQ(*r.options.seconds, 10.0);
    EXPECT_EQ(r.options.report, "-");
}

TEST(RunnerOptions, StartsFromTheBootSceneWithAServerAddress) {
    const ParseResult r = ParseRunnerOptions({"--headless", "--from-boot", "--server", "10.1.2.3:4000"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.fromBoot);
    EXPECT_EQ(r.options.server, "10.1.2.3:4000");
}

TEST(RunnerOptions, TakesHelpAndVersionAlone) {
    EXPECT_TRUE(ParseRunnerOptions({"--version"}).options.version);
    EXPECT_FALSE(ParseRunnerOptions({"--help"}).options.version);
    EXPECT_TRUE(ParseRunnerOptions({"--help"}).options.help);
}

TEST(RunnerOptions, RejectsBadArguments) {
    struct Case {
        std::vector<std::string_view> args;
        // Compared as a whole, including the quoted value that was refused.
        std::string error;
    };
    // "12x" shows that the whole word must be a number, not just its start. "1.2.3" consists of
    // digits and dots, so it is judged as an IPv4 address and fails for having three parts,
    // whereas "bad host" fails on its space. 70000 is above 65535, the largest 16-bit port.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown argument \"--frobnicate\""},
        {{"--mode"}, "--mode needs a value"},
        {{"--frames", "0"}, "bad value for --frames: \"0\""},
        {{"--frames", "12x"}, "bad value for --frames: \"12x\""},
        {{"--seconds", "-1"}, "bad value for --seconds: \"-1\""},
        {{"--seed", "abc"}, "bad value for --seed: \"abc\""},
        {{"--trace-every", "0"}, "bad value for --trace-every: \"0\""},
        {{"--frames", "5", "--seconds", "1"}, "give --frames or --seconds, not both"},
        {{"--from-boot", "--mode", "Test"}, "--from-boot starts at the boot scene; it takes no --mode or --scene"},
        {{"--server", "bad host"},
         "bad value for --server: \"bad host\": a host is letters, digits, '.', '-' and '_'"},
        {{"--server", "host:70000"}, "bad value for --server: \"host:70000\": the port is a number 1..65535"},
        {{"--server", "256.256.256.256"},
         "bad value for --server: \"256.256.256.256\": not an IPv4 address (four numbers 0..255, "
         "without leading zeros)"},
        {{"--server", "1.2.3:4000"},
         "bad value for --server: \"1.2.3:4000\": not an IPv4 address (four numbers 0..255, "
         "without leading zeros)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRunnerOptions(c.args).error, c.error);
}

}  // namespace
}  // namespace tess
