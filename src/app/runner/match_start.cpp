/*
 * Turns the options into a loaded scene or an online start under way. StartRun prepares the front
 * end, stores the name, then picks one way: the boot scene if neither mode nor scene is given, the
 * match if there is a mode, else the named scene. A mode thus wins when both are given. `online`
 * is set only for an online mode; the match scene is not loaded here then, and the caller has to
 * keep stepping it.
 */
#include "app/runner/match_start.h"

#include <ostream>

#include "app/runner/front_end_start.h"
#include "match/game_mode.h"
#include "platform/core/engine_context.h"
#include "platform/network/network_session.h"
#include "platform/storage/prefs_service.h"

namespace tess {

namespace {

constexpr const char* kMatchScene = "Match";

bool StartMatch(EngineContext& context, const RunnerOptions& options, std::ostream& err,
                std::unique_ptr<OnlineStart>& online) {
    const std::string& mode = options.mode;
    TheGameMode parsed{};
    // Checked before the preference is written, so an unknown mode leaves the stored "LobbyType"
    // alone.
    if (!GameModeFromName(mode, parsed)) {
        err << "tessmara: unknown mode \"" << mode << "\"\n";
        return false;
    }
    if (auto* prefs = context.Service<PrefsService>()) prefs->Store().SetString("LobbyType", mode);
    if (ModeIsOnline(context, mode)) {
        // Stays set even when Begin fails, since the error text is read from it.
        online = std::make_unique<OnlineStart>();
        if (online->Begin(context)) return true;
        err << "tessmara: " << online->Error() << "\n";
        return false;
    }
    // Set before the scene loads, so that the match's objects find the session already offline
    // when they start.
    if (auto* session = context.Service<NetworkSession>()) session->SetOfflineMode(true);
    std::string error;
    if (!context.LoadSceneNow(kMatchScene, false, &error)) {
        err << "tessmara: the match scene cannot be loaded: " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace

bool RunsMatch(const RunnerOptions& options) {
    return !options.mode.empty();
}

bool StartRun(EngineContext& context, const RunnerOptions& options, std::ostream& err,
              std::unique_ptr<OnlineStart>& online) {
    if (!PrepareFrontEnd(context, options, err)) return false;
    if (auto* prefs = context.Service<PrefsService>(); prefs && !options.name.empty()) {
        prefs->Store().SetString("TheName", options.name);
    }
    // Without a mode or a scene the run starts where a player's start does.
    if (options.mode.empty() && options.scene.empty()) return StartFromBoot(context, err);
    if (RunsMatch(options)) return StartMatch(context, options, err, online);
    std::string error;
    if (!context.LoadSceneNow(options.scene, false, &error)) {
        err << "tessmara: scene \"" << options.scene << "\" cannot be loaded: " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace tess
