#include "player/player_trigger_checker.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

void PlayerTriggerChecker::Start() {
    const GameManager* hub = GameManager::Instance(Context());
    const Player* player = GetComponentInParent<Player>();
    IsMainPlayer = hub && player && hub->LocalPlayer.Get() == &player->Object();
}

void PlayerTriggerChecker::OnTriggerStay(Collider& other) {
    GameManager* hub = GameManager::Instance(Context());
    if (!hub || !hub->Init || !IsMainPlayer) return;
    // Standing by a vehicle offers it, as looking at it does.
    const Player* player = GetComponentInParent<Player>();
    GameObject& touched = other.Object();
    if (player && !player->InVehicleOrTurret() && touched.GetComponentInParent<VehicleManager>()) {
        hub->Interact(touched);
    }
    // Collectibles, cash and offline earnings are taken here once those subsystems exist.
}

void PlayerTriggerChecker::OnTriggerEnter(Collider& /*other*/) {
    // A house purchase icon shows its offer here once houses exist.
}

}  // namespace tess
