/*
 * Turns the command line into RunnerOptions and holds the usage text. ParseRunnerOptions handles
 * the plain switches itself and looks up options with a value in a table of setters, which store
 * the value and say whether it is acceptable. Parsing stops at the first bad argument; conflicts
 * between options are checked after the loop. The options may be partly filled when an error is
 * returned, so callers must look at the error first.
 */
#include "app/runner/runner_options.h"

#include <charconv>
#include <functional>
#include <map>

#include "front_end/server_address.h"

namespace tess {

namespace {

// The whole text has to be a number: "12x" fails because parsing stops before the x, "-1" because
// an unsigned parse takes no sign, and a number too large for 64 bits through `ec`.
bool ParseUnsigned(std::string_view text, std::uint64_t& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Zero and negatives parse but fail the last test. An empty text fails through `ec`.
bool ParsePositiveInt(std::string_view text, int& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out > 0;
}

// from_chars also reads "inf" and "nan"; the upper bound refuses the first, and nan fails both
// comparisons. "1e3" is accepted as 1000 seconds.
bool ParsePositiveSeconds(std::string_view text, double& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out > 0.0 && out < 1e7;
}

}  // namespace

ParseResult ParseRunnerOptions(const std::vector<std::string_view>& args) {
    ParseResult result;
    RunnerOptions& o = result.options;
    // The --server setter is the one that fills this; for the other options the message ends after
    // the quoted value.
    std::string why;  // what is wrong with a value, when a setter can say
    using Setter = std::function<bool(std::string_view)>;
    // The setters write through references to `o` and `why`, so the table must not outlive this
    // call. They store first and judge afterwards, which is harmless because a refused value ends
    // the parse with an error. A repeated option overwrites the earlier value: --frames 10
    // --frames 20 gives 20.
    const std::map<std::string_view, Setter> valued = {
        {"--mode",
         [&](std::string_view v) {
             // The assignment copies the characters, so the options do not depend on the argument
             // array staying alive.
             o.mode = v;
             return !v.empty();
         }},
        {"--scene",
         [&](std::string_view v) {
             o.scene = v;
             return !v.empty();
         }},
        {"--seed",
         [&](std::string_view v) {
             std::uint64_t seed = 0;
             const bool ok = ParseUnsigned(v, seed);
             // The optional is set even when parsing failed, so a set seed means a good one only
             // if the result has no error.
             o.seed = seed;
             return ok;
         }},
        {"--data-dir",
         [&](std::string_view v) {
             o.dataDir = v;
             return !v.empty();
         }},
        {"--content-dir",
         [&](std::string_view v) {
             o.contentDir = v;
             return !v.empty();
         }},
        {"--frames",
         [&](std::string_view v) {
             int n = 0;
             bool ok = ParsePositiveInt(v, n);
             o.frames = n;
             return ok;
         }},
        {"--seconds",
         [&](std::string_view v) {
             double s = 0;
             bool ok = ParsePositiveSeconds(v, s);
             o.seconds = s;
             return ok;
         }},
        {"--script",
         [&](std::string_view v) {
             o.script = v;
             return !v.empty();
         }},
        {"--report",
         [&](std::string_view v) {
             o.report = v;
             return !v.empty();
         }},
        {"--screenshot",
         [&](std::string_view v) {
             o.screenshot = v;
             return !v.empty();
         }},
        {"--name",
         [&](std::string_view v) {
             o.name = v;
             return !v.empty();
         }},
        {"--trace",
         [&](std::string_view v) {
             o.trace = v;
             return !v.empty();
         }},
        {"--trace-every", [&](std::string_view v) { return ParsePositiveInt(v, o.traceEvery); }},
        {"--server",
         [&](std::string_view v) {
             o.server = v;
             ServerAddress address;
             // The parsed address is thrown away: this call just checks the form early, and the
             // options keep the text as typed.
             return ParseServerAddress(v, address, &why);
         }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--realtime") {
            o.realtime = true;
        } else if (arg == "--from-boot") {
            o.fromBoot = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (const auto it = valued.find(arg); it != valued.end()) {
            if (i + 1 >= args.size()) {
                result.error = std::string(arg) + " needs a value";
                return result;
            }
            // The next argument is the value whatever it looks like. That lets "--report -" work,
            // and it also means "--mode --headless" names a mode and does not switch headless on.
            // Advancing `i` keeps the value from being read as an option.
            const std::string_view value = args[++i];
            if (!it->second(value)) {
                // For --frames 0 this reads: bad value for --frames: "0".
                result.error = "bad value for " + std::string(arg) + ": \"" + std::string(value) +
                               "\"" + (why.empty() ? "" : ": " + why);
                return result;
            }
        } else {
            result.error = "unknown argument \"" + std::string(arg) + "\"";
            return result;
        }
    }
    // These checks wait until the loop is done, so the order of the arguments does not matter. The
    // chain reports one conflict: --screenshot with both --headless and --seconds complains about
    // --headless.
    if (o.frames && o.seconds)
        result.error = "give --frames or --seconds, not both";
    else if (o.fromBoot && (!o.mode.empty() || !o.scene.empty()))
        result.error = "--from-boot starts at the boot scene; it takes no --mode or --scene";
    else if (!o.screenshot.empty() && o.headless)
        result.error = "--screenshot needs the window, not --headless";
    else if (!o.screenshot.empty() && o.seconds)
        result.error = "--screenshot counts --frames, not --seconds";
    return result;
}

// This text is kept by hand: an option added to the parser must be added here too, and the 120 has
// to agree with kDefaultScreenshotFrames.
std::string RunnerUsage() {
    return "usage: tessmara [--help | --version] [--headless] [--mode NAME] [--scene NAME]\n"
           "                [--seed N] [--data-dir DIR] [--content-dir DIR]\n"
           "                [--frames N | --seconds S] [--script FILE] [--report FILE|-]\n"
           "                [--screenshot FILE] [--from-boot]\n"
           "                [--server HOST[:PORT]] [--realtime] [--name NAME]\n"
           "                [--trace FILE [--trace-every N]]\n"
           "Runs the game in a window when there is a display, else headless. With --headless\n"
           "no window opens: the game runs at the fixed step (in real time while it has a server\n"
           "connection, or always with --realtime) and, with --report, writes a JSON report of\n"
           "what happened; --trace FILE writes a JSON line per frame (or every N).\n"
           "--screenshot FILE renders --frames frames (default 120) and writes the last one as\n"
           "a PNG. --from-boot starts where a player's start does, at the boot scene; --server\n"
           "names the room server for this run only, leaving the stored server setting as it is\n"
           "(docs/runner.md).\n";
}

}  // namespace tess
