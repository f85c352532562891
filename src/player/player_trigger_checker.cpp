#include "player/player_trigger_checker.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "player/player.h"

namespace tess {

void PlayerTriggerChecker::Start() {
    const GameManager* hub = GameManager::Instance(Context());
    const Player* player = GetComponentInParent<Player>();
    IsMainPlayer = hub && player && hub->LocalPlayer.Get() == &player->Object();
}

void PlayerTriggerChecker::OnTriggerStay(Collider& /*other*/) {
    const GameManager* hub = GameManager::Instance(Context());
    if (!hub || !hub->Init || !IsMainPlayer) return;
    // Collectibles, cash, vehicles to interact with and offline earnings are taken here once
    // those subsystems exist.
}

void PlayerTriggerChecker::OnTriggerEnter(Collider& /*other*/) {
    // A house purchase icon shows its offer here once houses exist.
}

}  // namespace tess
