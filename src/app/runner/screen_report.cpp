/*
 * Builds two JSON snapshots from live scene objects without changing them: the texts on screen,
 * and the state of the match. Both start from default values and overwrite only what they find, so
 * a reader can count on the same keys whatever is loaded. They share one lookup that tells a timed
 * match from other modes.
 */
#include "app/runner/screen_report.h"

#include <string>

#include "front_end/dialog.h"
#include "front_end/front_end_services.h"
#include "front_end/loading_screen.h"
#include "front_end/lobby.h"
#include "match/actual_game_mode.h"
#include "match/ffa_mode.h"
#include "match/game_manager.h"
#include "match/timed_match_mode.h"
#include "match/world.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/network/network_session.h"
#include "platform/ui/text.h"

namespace tess {

namespace {

// An inactive parent also hides the text, because the check covers the whole hierarchy and not
// just the text's own object.
std::string Shown(const Ref<Text>& ref) {
    const Text* text = ref.Get();
    return text && text->Object().ActiveInHierarchy() ? text->GetText() : "";
}

// The timed mode is a sibling component on the active mode's object, so this is null both before a
// mode is set and in modes without that component.
const TimedMatchMode* ActiveTimedMode(const GameManager& hub) {
    const ActualGameMode* actual = hub.TheActiveMode.Get();
    return actual ? actual->Object().GetComponent<TimedMatchMode>() : nullptr;
}

}  // namespace

nlohmann::json ScreenReport(const EngineContext& context) {
    nlohmann::json screen = {{"lobbyStatus", ""}, {"dialogHeader", ""}, {"dialogText", ""},
                             {"loadingText", ""}, {"clock", ""},        {"playerCount", ""}};
    if (const Lobby* lobby = context.FindObjectOfType<Lobby>())
        screen["lobbyStatus"] = Shown(lobby->DebugText);
    if (const Dialog* dialog = context.FindObjectOfType<Dialog>()) {
        screen["dialogHeader"] = Shown(dialog->Header);
        screen["dialogText"] = Shown(dialog->Description);
    }
    if (const LoadingScreen* loading = context.FindObjectOfType<LoadingScreen>()) {
        screen["loadingText"] = Shown(loading->LoadingText);
    }
    const GameManager* hub = GameManager::Instance(context);
    if (const TimedMatchMode* timed = hub ? ActiveTimedMode(*hub) : nullptr) {
        // These two come straight from the mode's own strings; unlike the texts above, they do not
        // pass through the visibility check in Shown.
        screen["clock"] = timed->TimeText;
        screen["playerCount"] = timed->PlayerCountText;
    }
    return screen;
}

nlohmann::json MatchStateReport(const EngineContext& context) {
    const GameManager* hub = GameManager::Instance(context);
    if (!hub) return nullptr;
    // Time stays null when neither known mode is found. Only the timed branch writes gameOver, so
    // a free-for-all match reports false throughout.
    nlohmann::json state = {{"time", nullptr}, {"gameOver", false}};
    if (const TimedMatchMode* timed = ActiveTimedMode(*hub)) {
        state["time"] = timed->TheTime;
        state["gameOver"] = timed->IsGameOver;
    } else if (const ActualGameMode* actual = hub->TheActiveMode.Get()) {
        if (const FFAMode* open = actual->Object().GetComponent<FFAMode>())
            state["time"] = open->TheTime;
    }
    const NetworkSession* session = SessionOf(context);
    // Without a session both room flags are false, not null.
    state["roomOpen"] = session && session->RoomOpen();
    state["roomVisible"] = session && session->RoomVisible();
    const World* world = hub->ActiveWorld.Get();
    state["activeWorld"] = world ? std::string(WorldTypeName(world->TheWorld)) : "";
    return state;
}

}  // namespace tess
