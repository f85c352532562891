#include "app/runner/headless_runner.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/engine.h"

namespace tess {

namespace {

constexpr double kDefaultSeconds = 10.0;

nlohmann::json LogLines(const Log& log) {
    nlohmann::json lines = nlohmann::json::array();
    for (const Log::Line& line : log.Lines()) {
        lines.push_back((line.level == Log::Level::Error ? "error: " : "") + line.text);
    }
    return lines;
}

nlohmann::json BuildReport(EngineContext& context) {
    nlohmann::json report;
    const Clock& clock = context.Time();
    report["frames"] = clock.FrameCount();
    report["gameTime"] = clock.Time();
    nlohmann::json scenes = nlohmann::json::array();
    for (const Scene* scene : context.LoadedScenes()) scenes.push_back(scene->Name());
    report["scenes"] = scenes;
    report["objects"] = context.ObjectCount();
    report["log"] = LogLines(context.GetLog());
    return report;
}

bool WriteReport(const nlohmann::json& report, const std::string& target, std::ostream& out,
                 std::ostream& err) {
    if (target.empty()) return true;
    const std::string text = report.dump(2) + "\n";
    if (target == "-") {
        out << text;
        return true;
    }
    std::ofstream file(target);
    if (!file) {
        err << "tessmara: cannot write the report to \"" << target << "\"\n";
        return false;
    }
    file << text;
    return static_cast<bool>(file);
}

}  // namespace

int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    EngineOptions engineOptions;
    engineOptions.dataDir = options.dataDir;
    engineOptions.contentDir = options.contentDir;
    engineOptions.seed = options.seed;
    Engine engine(engineOptions);
    EngineContext& context = engine.Context();

    if (!options.scene.empty()) {
        std::string error;
        if (!context.LoadSceneNow(options.scene, false, &error)) {
            err << "tessmara: scene \"" << options.scene << "\" cannot be loaded: " << error << "\n";
            return kExitUsage;
        }
    }

    if (options.frames) {
        context.RunFrames(*options.frames);
    } else {
        context.RunSeconds(options.seconds.value_or(kDefaultSeconds));
    }
    return WriteReport(BuildReport(context), options.report, out, err) ? kExitOk : kExitFailure;
}

}  // namespace tess
