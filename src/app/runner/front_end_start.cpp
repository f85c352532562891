/*
 * Links the runners to the front end: sets up its services, loads the first scene, answers the run
 * loop's questions and describes the result as JSON. PrepareFrontEnd has to come first, since it
 * installs the services the others look up. NeedsRealTime and QuitWasRequested are asked again
 * around each frame, so their answers may change during a run. Nothing is kept here between calls;
 * state lives in the context, and a service that is absent counts as "no" or leaves its part of
 * the report out.
 */
#include "app/runner/front_end_start.h"

#include <ostream>

#include "front_end/authentication_man.h"
#include "front_end/front_end_components.h"
#include "front_end/front_end_services.h"
#include "front_end/run_server_address.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/network/network_session.h"
#include "player/player.h"

namespace tess {

bool PrepareFrontEnd(EngineContext& context, const RunnerOptions& options, std::ostream& err) {
    InstallFrontEnd(context);
    if (options.server.empty()) return true;
    // For this run only: the stored setting is the player's, changed in the settings panel.
    const Prefs* prefs = PrefsOf(context);
    ServerAddress address;
    if (prefs && ParseServerAddress(options.server, address)) {
        // The service carries the run's address together with the stored one as read now; the
        // preferences are not written. Without preferences the code falls through to the same
        // error as for an address that does not parse.
        context.AddService(std::make_unique<RunServerAddress>(address, ReadServerAddress(*prefs)));
        return true;
    }
    err << "tessmara: the server address \"" << options.server << "\" cannot be used\n";
    return false;
}

bool StartFromBoot(EngineContext& context, std::ostream& err) {
    std::string error;
    const std::vector<std::string>& scenes = context.BuildScenes();
    // The empty check guards front(). In that case `error` stays empty, so the message below
    // supplies its own reason.
    if (!scenes.empty() && context.LoadSceneNow(scenes.front(), false, &error)) return true;
    err << "tessmara: the boot scene cannot be loaded: "
        << (scenes.empty() ? "no build scenes" : error) << "\n";
    return false;
}

bool NeedsRealTime(const EngineContext& context) {
    const Authentication_Man* signIn = context.FindObjectOfType<Authentication_Man>(true);
    // Either condition is enough: a sign-in can be pending before the room connection has a
    // socket.
    if (signIn && signIn->SignInPending()) return true;
    const NetworkSession* session = SessionOf(context);
    return session && session->HasSocket();
}

bool QuitWasRequested(const EngineContext& context) {
    const Application* app = ApplicationOf(context);
    return app && app->QuitRequested();
}

nlohmann::json FrontEndReport(const EngineContext& context) {
    // The keys scene, signedIn, playerId, quit and members are present in every report. The stored
    // settings need preferences, room and offline need a session, and character needs a local
    // character, so a reader must allow for those being absent.
    nlohmann::json report;
    const Scene* scene = context.ActiveScene();
    report["scene"] = scene ? scene->Name() : "";
    if (const Prefs* prefs = PrefsOf(context)) {
        report["TheName"] = prefs->GetString("TheName", "");
        report["LobbyType"] = prefs->GetString("LobbyType", "");
        report["PlayerSelected"] = prefs->GetInt("PlayerSelected", 0);
    }
    const AuthenticationService* auth = AuthenticationOf(context);
    report["signedIn"] = auth && auth->IsSignedIn();
    report["playerId"] = auth ? auth->PlayerId() : "";
    report["quit"] = QuitWasRequested(context);
    nlohmann::json members = nlohmann::json::array();
    if (const NetworkSession* session = SessionOf(context)) {
        report["room"] = session->RoomName();
        report["offline"] = session->OfflineMode();
        for (const Member& member : session->Members()) members.push_back(member.nickname);
    }
    report["members"] = members;
    const GameManager* hub = GameManager::Instance(context);
    const Player* player = hub ? hub->LocalCharacter() : nullptr;
    if (player) {
        report["character"] = {{"name", player->TheName}, {"model", player->ActiveModelInt}};
    }
    return report;
}

}  // namespace tess
