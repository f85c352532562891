/*
 * Decides from the sender stamped on a message whether it may act on a character or in a
 * character's name. The checks share one comparison, the stamp against the actor that controls a
 * view; the damage, impact and exit checks try it on the character's own view before turning to
 * the attacker or the vehicle. A refusal comes back as false, and only a granted kill claim
 * changes state.
 */
#include "player/rpc_senders.h"

#include "match/game_services.h"
#include "platform/core/engine_context.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

bool SentByController(const NetworkView& view, const RpcInfo& info) {
    return info.senderActor == view.ControllerActor();
}

const NetworkView* CharacterViewById(const EngineContext& context, int id) {
    const NetworkSession* session = SessionOf(context);
    // Vehicles have network views too, so a found view counts only with a Player on it.
    const NetworkView* view = id != 0 && session ? session->FindView(id) : nullptr;
    return view && view->GetComponent<Player>() ? view : nullptr;
}

bool SpeaksForCharacter(const EngineContext& context, int id, const RpcInfo& info) {
    const NetworkView* view = CharacterViewById(context, id);
    return view && SentByController(*view, info);
}

bool MayDealDamage(const Player& victim, const NetworkView& view, int attackerId,
                   const RpcInfo& info) {
    if (SentByController(view, info)) return true;
    return attackerId != 0 && SpeaksForCharacter(victim.Context(), attackerId, info);
}

bool MayDealVehicleImpact(const Player& victim, const NetworkView& view, int attackerId,
                          const RpcInfo& info) {
    if (SentByController(view, info)) return true;
    const EngineContext& context = victim.Context();
    return !CharacterViewById(context, attackerId) || SpeaksForCharacter(context, attackerId, info);
}

bool ClaimKillCredit(const Player& killer, const RpcInfo& info) {
    const EngineContext& context = killer.Context();
    const int killerId = killer.NetworkId();
    const double now = context.Time().Time();
    for (Player* victim : context.FindObjectsOfType<Player>()) {
        const NetworkView* view = victim->GetComponent<NetworkView>();
        // Claim comes last because it uses the credit up: another member's victim must keep its
        // own. The first success returns, so one message credits one death.
        if (view && SentByController(*view, info) && victim->DeathCredit.Claim(killerId, now))
            return true;
    }
    return false;
}

bool MayForceExit(const Player& character, const NetworkView& view, const RpcInfo& info) {
    if (SentByController(view, info)) return true;
    const VehicleManager* vehicle = character.TheVehicle.Get();
    const NetworkView* vehicleView = vehicle ? vehicle->GetComponent<NetworkView>() : nullptr;
    return vehicleView && SentByController(*vehicleView, info);
}

}  // namespace tess
