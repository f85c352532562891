#include <iostream>
#include <string_view>
#include <vector>

#include "app/runner/headless_runner.h"
#include "app/runner/runner_options.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const tess::ParseResult parsed = tess::ParseRunnerOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "tessmara: " << parsed.error << "\n" << tess::RunnerUsage();
        return tess::kExitUsage;
    }
    if (parsed.options.help) {
        std::cout << tess::RunnerUsage();
        return tess::kExitOk;
    }
    // The window comes with the renderer; until then every run is headless.
    return tess::RunHeadless(parsed.options, std::cout, std::cerr);
}
