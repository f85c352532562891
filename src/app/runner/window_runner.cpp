#include "app/runner/window_runner.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>

#include "app/runner/fallback_camera.h"
#include "app/runner/front_end_start.h"
#include "app/runner/headless_runner.h"
#include "app/runner/match_start.h"
#include "app/runner/real_time_pacer.h"
#include "app/runner/run_log.h"
#include "app/runner/runner_report.h"
#include "app/runner/runner_trace.h"
#include "app/runner/script_player.h"
#include "match/game_components.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/window/window_service.h"

namespace tess {

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value;
}

void AddFallbackCamera(EngineContext& context) {
    GameObject& object = context.CreateObject("FallbackCamera");
    // Keeps the camera through scene loads, so it is created once per run.
    context.DontDestroyOnLoad(object);
    Camera& camera = object.AddComponent<Camera>();
    camera.farClipPlane = 1500.0f;
    object.AddComponent<FallbackCamera>();
}

// How many frames to run: --frames, or no limit (-1: --seconds of game time, or until the
// window closes).
int FrameBudget(const RunnerOptions& options) {
    if (!options.screenshot.empty()) return options.frames.value_or(kDefaultScreenshotFrames);
    return options.frames.value_or(-1);
}

// A match's screenshot shows the match, not its set-up cover: frames of a screenshot run
// count once the hub has set up (or after 20 s of game time waiting for it).
constexpr int kMaxSetupFrames = 1000;

bool MatchSettingUp(const EngineContext& context) {
    const GameManager* hub = GameManager::Instance(context);
    // No hub means no match is being set up, so a run that stays in the menus does not wait.
    return hub && !hub->Init;
}

bool TimeIsUp(const RunnerOptions& options, const EngineContext& context) {
    // The tolerance keeps a sum of frame times that lands just under the limit from costing one
    // more frame.
    return options.seconds && context.Time().Time() >= *options.seconds - 1e-6;
}

}  // namespace

bool HasDisplay() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

int RunWindowed(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    RunnerScript script;
    if (!LoadScriptOption(options, script, err)) return kExitUsage;
    RunnerTrace trace;
    if (!trace.Open(options.trace, options.traceEvery, err)) return kExitFailure;

    EngineOptions engineOptions = EngineOptionsFor(options);
    engineOptions.audioDevice = true;  // the window plays its sound
    const std::unique_ptr<LogFile> logFile = OpenRunLog(options, err);
    if (!logFile) return kExitFailure;
    Engine engine(engineOptions);
    EngineContext& context = engine.Context();
    // Log errors go to the process's stderr; `err` takes the runner's own messages.
    AttachRunLog(context.GetLog(), *logFile, std::cerr);
    InstallGame(context, engine.Content());
    if (!CheckBuildScenes(engine, err)) return kExitUsage;

    const bool screenshot = !options.screenshot.empty();
    WindowOptions windowOptions;
    windowOptions.vsync = !screenshot;
    std::string error;
    WindowService* window = AddWindowService(context, windowOptions, error);
    if (!window) {
        err << "tessmara: " << error << " (use --headless to run without a window)\n";
        return kExitFailure;
    }
    // Screenshots step the fixed frame, as headless runs do, so they show the same moment
    // whatever the machine's speed.
    window->SetPacing(!screenshot);
    std::unique_ptr<OnlineStart> online;
    if (!StartRun(context, options, err, online)) return kExitUsage;
    // A screenshot shows the same moment on every machine; a game is a player's own.
    if (!screenshot) SeedOfOwnUnlessGiven(context, options);
    AddFallbackCamera(context);

    bool captured = !screenshot;
    const auto onCaptured = [&](bool ok, const std::string& why) {
        captured = ok;
        if (!ok) err << "tessmara: " << why << "\n";
    };
    auto keys = std::make_shared<ScriptKeys>();
    const auto player = std::make_shared<ScriptPlayer>(std::move(script));
    const int budget = FrameBudget(options);
    int counted = 0, waited = 0;
    RealTimePacer pacer(context.Time().FixedDeltaTime());
    while (budget < 0 || counted < budget) {
        if (GameManager* hub = GameManager::Instance(context)) {
            hub->SetKeyPoll(keys);
            hub->SetControlSource(player);
        }
        player->BeforeFrame(context, *keys);
        if (online) online->BeforeFrame(context);
        if (online && online->Failed()) break;
        const bool waiting = screenshot && waited < kMaxSetupFrames && MatchSettingUp(context);
        if (screenshot && !waiting && counted + 1 == budget) {
            window->CaptureNextFrame(options.screenshot, onCaptured);
        }
        if (screenshot) {
            pacer.BeforeFrame(online || NeedsRealTime(context));
            context.RunFrames(1);
        } else {
            context.Tick(
                static_cast<float>(counted == 0 ? 1.0 / 60.0 : window->LastFrameSeconds()));
        }
        trace.AfterFrame(context);
        keys->EndFrame();
        ++(waiting ? waited : counted);
        if (window->QuitRequested() || QuitWasRequested(context) || TimeIsUp(options, context)) {
            break;
        }
    }
    const bool reported =
        WriteReport(BuildReport(context, RunsMatch(options)), options.report, out, err);
    const bool failed = OnlineStartFailed(online.get(), err);
    return captured && reported && !failed ? kExitOk : kExitFailure;
}

}  // namespace tess
