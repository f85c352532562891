/*
 * Runs the game for a set number of fixed steps with scripted input, then writes the report. The
 * script, trace and log are opened before the engine is built, so a bad path ends the run early.
 * In the loop, input is prepared first, then the online start is stepped, the pacer is told
 * whether to keep to the clock, the engine runs one frame and the trace records it. The loop can
 * end early, but the report is still written.
 */
#include "app/runner/headless_runner.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "app/runner/front_end_start.h"
#include "app/runner/match_start.h"
#include "app/runner/real_time_pacer.h"
#include "app/runner/run_log.h"
#include "app/runner/runner_report.h"
#include "app/runner/runner_trace.h"
#include "app/runner/script_player.h"
#include "app/runner/stop_request.h"
#include "match/game_components.h"
#include "match/game_manager.h"
#include "platform/content/content_library.h"
#include "platform/engine.h"

namespace tess {

namespace {

constexpr double kDefaultSeconds = 10.0;

}  // namespace

void SeedOfOwnUnlessGiven(EngineContext& context, const RunnerOptions& options) {
    if (!options.seed) context.Rng().Seed(std::random_device{}());
}

bool OnlineStartFailed(const OnlineStart* online, std::ostream& err) {
    // A null `online` means an offline run, which cannot have failed this way.
    if (!online || !online->Failed()) return false;
    err << "tessmara: " << online->Error() << "\n";
    return true;
}

bool LoadScriptOption(const RunnerOptions& options, RunnerScript& script, std::ostream& err) {
    if (options.script.empty()) return true;
    std::string error;
    if (LoadRunnerScript(options.script, script, error)) return true;
    err << "tessmara: " << error << "\n";
    return false;
}

bool CheckBuildScenes(Engine& engine, std::ostream& err) {
    std::vector<std::string> scenes;
    std::string error;
    // Only the success of the read matters here; the scene names are dropped.
    if (engine.Content().ReadBuildScenes(scenes, error)) return true;
    err << "tessmara: " << error << "\n";
    return false;
}

EngineOptions EngineOptionsFor(const RunnerOptions& options) {
    EngineOptions engineOptions;
    engineOptions.dataDir = options.dataDir;
    engineOptions.contentDir = options.contentDir;
    engineOptions.seed = options.seed.value_or(kDefaultSeed);
    return engineOptions;
}

int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    RunnerScript script;
    if (!LoadScriptOption(options, script, err)) return kExitUsage;
    StopRequest stop;
    RunnerTrace trace;
    if (!trace.Open(options.trace, options.traceEvery, err)) return kExitFailure;

    // Declared before the engine so that it is destroyed after it: the engine's log is attached to
    // this file and may still be in use while the engine shuts down.
    const std::unique_ptr<LogFile> logFile = OpenRunLog(options, err);
    if (!logFile) return kExitFailure;

    Engine engine(EngineOptionsFor(options));
    EngineContext& context = engine.Context();
    // Log errors go to the process's stderr; `err` takes the runner's own messages.
    AttachRunLog(context.GetLog(), *logFile, std::cerr);
    InstallGame(context, engine.Content());
    std::unique_ptr<OnlineStart> online;
    if (!CheckBuildScenes(engine, err) || !StartRun(context, options, err, online)) {
        return kExitUsage;
    }
    // Comes after StartRun because only then is it known whether the run is online. The first
    // scene load has therefore already used the seed from the engine options.
    if (online || (options.mode.empty() && options.scene.empty())) {
        SeedOfOwnUnlessGiven(context, options);
    }

    auto keys = std::make_shared<ScriptKeys>();
    const auto player = std::make_shared<ScriptPlayer>(std::move(script));
    // --frames wins over --seconds. Rounding keeps a quotient just under a whole number from
    // losing a frame: with a 0.02 s step, the default 10 s gives 500 frames.
    const int frames =
        options.frames ? *options.frames
                       : static_cast<int>(std::lround(options.seconds.value_or(kDefaultSeconds) /
                                                      context.Time().FixedDeltaTime()));
    RealTimePacer pacer(context.Time().FixedDeltaTime());
    for (int i = 0; i < frames; ++i) {
        // Looked up afresh each frame, because a run from the boot scene may have no GameManager
        // until a match is loaded.
        if (GameManager* hub = GameManager::Instance(context)) {
            hub->SetKeyPoll(keys);
            hub->SetControlSource(player);
        }
        player->BeforeFrame(context, *keys);
        if (online) online->BeforeFrame(context);
        // Leaves before the frame is run; the error itself is printed after the report.
        if (online && online->Failed()) break;
        pacer.BeforeFrame(options.realtime || online || NeedsRealTime(context));
        context.RunFrames(1);
        trace.AfterFrame(context);
        keys->EndFrame();
        if (QuitWasRequested(context) || stop.Requested()) break;
    }
    const bool reported =
        WriteReport(BuildReport(context, RunsMatch(options)), options.report, out, err);
    // The report was written in its own statement above, so a failed online start does not skip
    // it. Either failure gives the same exit status.
    return OnlineStartFailed(online.get(), err) || !reported ? kExitFailure : kExitOk;
}

}  // namespace tess
