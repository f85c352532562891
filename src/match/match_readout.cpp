#include "match/match_readout.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/transform.h"
#include "player/player.h"

namespace tess {

MatchReadout ReadMatch(const EngineContext& context) {
    MatchReadout out;
    const GameManager* hub = GameManager::Instance(context);
    if (!hub) return out;
    if (const GameMode* mode = hub->ActiveMode.Get())
        out.mode = std::string(GameModeName(mode->TheMode));
    out.world = std::string(WorldTypeName(hub->loadedworld));
    out.setUp = hub->Init;
    out.players = static_cast<int>(hub->ThePlayers.size());
    for (const GameManager::InfoEntry& entry : hub->InfoFeed()) out.infoFeed.push_back(entry.Text);
    if (const Player* player = hub->LocalCharacter()) {
        PlayerReadout p;
        p.position = player->GetTransform().Position();
        p.euler = player->GetTransform().EulerAngles();
        p.grounded = player->IsGrounded;
        p.crouching = player->IsCrouch;
        p.health = player->HealthAmount;
        p.shield = player->ShieldAmount;
        p.IsGameStarted = player->IsGameStarted;
        out.localPlayer = p;
    }
    return out;
}

}  // namespace tess
