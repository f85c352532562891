#include "app/runner/headless_runner.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "app/runner/runner_script.h"
#include "match/game_components.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "match/key_poll.h"
#include "match/match_readout.h"
#include "platform/engine.h"
#include "platform/network/network_session.h"
#include "platform/storage/prefs_service.h"
#include "player/player.h"

namespace tess {

namespace {

constexpr double kDefaultSeconds = 10.0;
constexpr const char* kMatchScene = "Match";

// Developer keys pressed by the script: down for exactly one frame.
class ScriptKeys final : public KeyPoll {
public:
    bool GetKeyDown(char key) const override { return down_.count(key) != 0; }
    void Press(char key) { down_.insert(key); }
    void EndFrame() { down_.clear(); }

private:
    std::set<char> down_;
};

// Applies a script's timeline to the hub as game time passes.
class ScriptPlayer {
public:
    explicit ScriptPlayer(RunnerScript script) : script_(std::move(script)) {}

    void BeforeFrame(EngineContext& context, ScriptKeys& keys) {
        const double now = context.Time().Time();
        while (next_ < script_.timeline.size() && script_.timeline[next_].at <= now + 1e-6) {
            Apply(context, script_.timeline[next_], keys);
            ++next_;
        }
        if (GameManager* hub = GameManager::Instance(context)) Hold(*hub);
    }

private:
    void Apply(EngineContext& context, const ScriptEvent& event, ScriptKeys& keys) {
        for (const auto& [name, value] : event.set) held_[name] = value;
        for (char key : event.keys) keys.Press(key);
        GameManager* hub = GameManager::Instance(context);
        Player* player = hub ? hub->LocalCharacter() : nullptr;
        for (const std::string& action : event.press) {
            if (!player) continue;
            if (action == "Jump") player->Jump();
            if (action == "Crouch") player->ToggleCrouch();
        }
    }

    // The hub's control values are re-applied every frame, as a device would.
    void Hold(GameManager& hub) const {
        for (const auto& [name, value] : held_) {
            if (name == "X") hub.X = value;
            else if (name == "V") hub.V = value;
            else if (name == "MouseX") hub.MouseX = value;
            else if (name == "MouseV") hub.MouseV = value;
            else if (name == "HandBrake") hub.HandBrake = value != 0.0f;
            else if (name == "AimPressed") hub.AimPressed = value != 0.0f;
            else if (name == "ShootPressed") hub.ShootPressed = value != 0.0f;
            else if (name == "ThrottleUpPressed") hub.ThrottleUpPressed = value != 0.0f;
            else if (name == "ThrottleDownPressed") hub.ThrottleDownPressed = value != 0.0f;
        }
    }

    RunnerScript script_;
    std::size_t next_ = 0;
    std::map<std::string, float> held_;
};

nlohmann::json Vec(const Vector3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

nlohmann::json LogLines(const Log& log) {
    nlohmann::json lines = nlohmann::json::array();
    for (const Log::Line& line : log.Lines()) {
        lines.push_back((line.level == Log::Level::Error ? "error: " : "") + line.text);
    }
    return lines;
}

nlohmann::json MatchReport(const EngineContext& context) {
    const MatchReadout match = ReadMatch(context);
    nlohmann::json report;
    report["mode"] = match.mode;
    report["world"] = match.world;
    report["setUp"] = match.setUp;
    report["players"] = match.players;
    report["infoFeed"] = match.infoFeed;
    if (match.localPlayer) {
        const PlayerReadout& p = *match.localPlayer;
        report["localPlayer"] = {{"position", Vec(p.position)}, {"euler", Vec(p.euler)},
                                 {"grounded", p.grounded},      {"crouching", p.crouching},
                                 {"health", p.health},          {"shield", p.shield},
                                 {"IsGameStarted", p.IsGameStarted}};
    } else {
        report["localPlayer"] = nullptr;
    }
    return report;
}

nlohmann::json BuildReport(EngineContext& context, bool match) {
    nlohmann::json report = match ? MatchReport(context) : nlohmann::json::object();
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

// Stores the mode the way the lobby does and loads the match scene directly.
bool StartMatch(EngineContext& context, const std::string& mode, std::ostream& err) {
    TheGameMode parsed{};
    if (!GameModeFromName(mode, parsed)) {
        err << "tessmara: unknown mode \"" << mode << "\"\n";
        return false;
    }
    if (auto* prefs = context.Service<PrefsService>()) prefs->Store().SetString("LobbyType", mode);
    // Until the runner can reach a room server every mode plays in the offline room.
    if (auto* session = context.Service<NetworkSession>()) session->SetOfflineMode(true);
    std::string error;
    if (!context.LoadSceneNow(kMatchScene, false, &error)) {
        err << "tessmara: the match scene cannot be loaded: " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace

int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    RunnerScript script;
    if (!options.script.empty()) {
        std::string error;
        if (!LoadRunnerScript(options.script, script, error)) {
            err << "tessmara: " << error << "\n";
            return kExitUsage;
        }
    }

    EngineOptions engineOptions;
    engineOptions.dataDir = options.dataDir;
    engineOptions.contentDir = options.contentDir;
    engineOptions.seed = options.seed;
    Engine engine(engineOptions);
    EngineContext& context = engine.Context();
    InstallGame(context.Registry(), engine.Content());

    const bool match = !options.mode.empty() || options.scene.empty();
    if (match) {
        if (!StartMatch(context, options.mode.empty() ? "SinglePlayer" : options.mode, err)) return kExitUsage;
    } else {
        std::string error;
        if (!context.LoadSceneNow(options.scene, false, &error)) {
            err << "tessmara: scene \"" << options.scene << "\" cannot be loaded: " << error << "\n";
            return kExitUsage;
        }
    }

    auto keys = std::make_shared<ScriptKeys>();
    ScriptPlayer player(std::move(script));
    const int frames = options.frames ? *options.frames
                                      : static_cast<int>(std::lround(options.seconds.value_or(kDefaultSeconds) /
                                                                     context.Time().FixedDeltaTime()));
    for (int i = 0; i < frames; ++i) {
        if (GameManager* hub = GameManager::Instance(context)) hub->SetKeyPoll(keys);
        player.BeforeFrame(context, *keys);
        context.RunFrames(1);
        keys->EndFrame();
    }
    return WriteReport(BuildReport(context, match), options.report, out, err) ? kExitOk : kExitFailure;
}

}  // namespace tess
