#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// Command line of the game binary. Unknown or malformed arguments are errors (exit status 2),
// so a typo in a script never silently runs something else.
struct RunnerOptions {
    bool headless = false;
    bool help = false;              // --help, -h: the usage and the content's modes
    bool version = false;           // --version
    std::string mode;               // --mode NAME
    std::string scene;              // --scene NAME: load one scene by name (engine checks)
    std::optional<std::uint64_t> seed;  // --seed N (see SeedOfOwnUnlessGiven)
    std::string dataDir;            // --data-dir DIR
    std::string contentDir;         // --content-dir DIR
    std::optional<int> frames;      // --frames N
    std::optional<double> seconds;  // --seconds S
    std::string script;             // --script FILE
    std::string report;             // --report FILE or "-"
    std::string screenshot;         // --screenshot FILE: render, write a PNG, exit
    bool fromBoot = false;          // --from-boot: start at the boot scene (also the default)
    std::string server;             // --server HOST[:PORT]: the server of this run only
    bool realtime = false;          // --realtime: a headless run keeps the wall clock throughout
    std::string name;               // --name NAME: the player's name (stored as "TheName")
    std::string trace;              // --trace FILE: a JSON line per traced frame
    int traceEvery = 1;             // --trace-every N
};

struct ParseResult {
    RunnerOptions options;
    std::string error;  // empty when the arguments are fine
};

ParseResult ParseRunnerOptions(const std::vector<std::string_view>& args);
// Frames a --screenshot run renders when --frames is not given (counted once a match has
// set up).
inline constexpr int kDefaultScreenshotFrames = 120;
std::string RunnerUsage();

}  // namespace tess
