/*
 * Describes the network session and the networked objects of the scene as JSON. OnlineReport
 * collects the server, connection and room values, then adds the list from OnlineMembers, which
 * can also be called alone, and the one from InstantiatedObjects. Both public functions return
 * null without a session or with an offline one, so the two helpers run for an online session.
 */
#include "app/runner/online_report.h"

#include "front_end/front_end_services.h"
#include "front_end/run_server_address.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/network/network_session.h"
#include "platform/network/network_view.h"
#include "player/player.h"

namespace tess {

namespace {

// The position of the character `actor` owns, or null.
nlohmann::json CharacterPosition(const EngineContext& context, std::int32_t actor) {
    for (GameObject* object : context.FindGameObjectsWithTag("Player")) {
        const Player* player = object->GetComponent<Player>();
        const NetworkView* view = object->GetComponent<NetworkView>();
        // The first object that passes gives the position. A Player still flagged OnLobby does not
        // count, so its place in the lobby is not reported as a place in the match.
        if (!player || player->OnLobby || !view || view->OwnerActor() != actor) continue;
        const Vector3 p = object->GetTransform().Position();
        return nlohmann::json::array({p.x, p.y, p.z});
    }
    return nullptr;
}

nlohmann::json InstantiatedObjects(const EngineContext& context) {
    nlohmann::json objects = nlohmann::json::array();
    for (const NetworkView* view : context.FindObjectsOfType<NetworkView>(true)) {
        // The last test lists an object once, under its own id: with views 1001 and 1002 on object
        // 1001, the second is skipped.
        if (!view->IsBound() || view->SceneViewId() != 0 || view->ViewId() != view->ObjectId())
            continue;
        objects.push_back({{"id", view->ObjectId()},
                           {"creator", view->CreatorActor()},
                           {"controller", view->ControllerActor()},
                           {"room", view->IsRoomObject()}});
    }
    return objects;
}

}  // namespace

nlohmann::json OnlineMembers(const EngineContext& context) {
    const NetworkSession* session = SessionOf(context);
    if (!session || session->OfflineMode()) return nullptr;
    nlohmann::json members = nlohmann::json::array();
    for (const Member& member : session->Members()) {
        // `master` is compared with the session's master actor at the time of the call, so a later
        // call can name another member.
        members.push_back({{"actor", member.actor},
                           {"name", member.nickname},
                           {"local", member.is_local},
                           {"master", member.actor == session->MasterActor()},
                           {"position", CharacterPosition(context, member.actor)}});
    }
    return members;
}

nlohmann::json OnlineReport(const EngineContext& context) {
    const NetworkSession* session = SessionOf(context);
    if (!session || session->OfflineMode()) return nullptr;
    // The inner pairs all start with a string, so nlohmann reads the outer braces as an object and
    // not as an array of pairs.
    return {{"server", FormatServerAddress(CurrentServerAddress(context))},
            {"connected", session->IsConnectedAndReady()},
            {"room", session->RoomName()},
            {"memberCount", session->Members().size()},
            {"members", OnlineMembers(context)},
            {"objects", InstantiatedObjects(context)}};
}

}  // namespace tess
