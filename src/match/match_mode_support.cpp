/*
 * Finds the hub a mode script belongs to and condenses hub and session state into a fresh
 * MatchView, holding plain pointers meant for the current frame.
 */
#include "match/match_mode_support.h"

#include "match/game_manager.h"
#include "match/game_services.h"
#include "platform/core/game_object.h"
#include "player/player.h"

namespace tess {

GameManager* FindHub(const Behaviour& mode) {
    if (GameManager* parent = mode.GetComponentInParent<GameManager>()) return parent;
    return GameManager::Instance(mode.Context());
}

MatchView ViewMatch(GameManager& hub) {
    MatchView view;
    view.hub = &hub;
    view.local = hub.LocalCharacter();
    if (GameObject* master = hub.MasterPlayer.Get()) view.master = master->GetComponent<Player>();
    const NetworkSession* session = SessionOf(hub.Context());
    // Must come before isMaster: without a session offline is true, so the || below never
    // dereferences the null pointer.
    view.offline = !session || session->OfflineMode();
    view.isMaster = view.offline || session->IsMasterClient();
    return view;
}

}  // namespace tess
