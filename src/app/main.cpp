/*
 * Parses the command line and hands the run to the windowed or the headless runner, whose result
 * becomes the exit status. A parse error is reported before --version and --help are looked at, so
 * it wins over both.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "app/runner/headless_runner.h"
#include "app/runner/mode_list.h"
#include "app/runner/runner_options.h"
#include "app/runner/window_runner.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const tess::ParseResult parsed = tess::ParseRunnerOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "tessmara: " << parsed.error << "\n" << tess::RunnerUsage();
        return tess::kExitUsage;
    }
    const tess::RunnerOptions& options = parsed.options;
    if (options.version) {
        std::cout << "tessmara " << TESS_VERSION << "\n";
        return tess::kExitOk;
    }
    if (options.help) {
        std::cout << tess::RunnerUsage() << "\n" << tess::ModesHelp(options.contentDir);
        return tess::kExitOk;
    }
    // --headless wins over everything here. Otherwise a screenshot request takes the windowed path
    // even where there is no display.
    if (!options.headless && (tess::HasDisplay() || !options.screenshot.empty())) {
        return tess::RunWindowed(options, std::cout, std::cerr);
    }
    return tess::RunHeadless(options, std::cout, std::cerr);
}
