/*
 * Runs the open modes' clock and decides when the local player starts. The room's master adds up
 * the time and publishes it in its character's MatchTime; other members copy that value each
 * frame. A member also waits for the master to have started before starting itself.
 */
#include "match/ffa_mode.h"

#include "match/game_manager.h"
#include "match/game_services.h"
#include "match/match_mode_support.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "player/player.h"

namespace tess {

void FFAMode::VisitFields(FieldVisitor& v) {
    v.Field("InGameUI", InGameUI);
    v.Field("OfflineSpawnPos", OfflineSpawnPos);
}

void FFAMode::Start() {
    TheMan = FindHub(*this);
}

void FFAMode::Update() {
    GameManager* hub = TheMan.Get();
    // Nothing runs until both the hub and the local character exist.
    if (!hub) return;
    const MatchView match = ViewMatch(*hub);
    if (!match.local) return;
    if (match.isMaster) {
        MasterFrame(*match.local, match.offline);
    } else if (match.master) {
        MemberFrame(*match.local, *match.master);
    }
}

void FFAMode::MasterFrame(Player& local, bool offline) {
    TheTime += Context().Time().DeltaTime();
    local.MatchTime = TheTime;
    if (!local.IsGameStarted) {
        if (offline) {
            local.OfflineGameStartSetUp();
        } else if (local.OnSpawnIsland) {
            local.GameStartSetUp();
        }
    }
    // The in-game UI follows the master's own health and hides at zero.
    if (GameObject* ui = InGameUI.Get()) ui->SetActive(local.HealthAmount > 0.0f);
}

void FFAMode::MemberFrame(Player& local, const Player& master) {
    TheTime = master.MatchTime;
    if (master.IsGameStarted && !local.IsGameStarted && local.OnSpawnIsland) local.GameStartSetUp();
}

void FFAgame::Start() {
    const NetworkSession* session = SessionOf(Context());
    // Having no session counts as offline here, so the holder is hidden.
    if (GameObject* holder = Holder.Get()) holder->SetActive(session && !session->OfflineMode());
}

}  // namespace tess
