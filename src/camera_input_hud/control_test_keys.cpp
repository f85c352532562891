#include "camera_input_hud/control_test_keys.h"

#include "match/game_manager.h"
#include "platform/input/input_service.h"
#include "player/player.h"

namespace tess {

namespace {

constexpr float kSelfDamage = 10.0f;
constexpr int kRestoreAmount = 20;

void DamageKey(Player& local) {
    if (local.TheVehicle) {
        // The vehicle's RpcDamage with 20, attacker 0 and no explosion comes with vehicle damage.
        return;
    }
    local.RpcDamage(kSelfDamage, true, 0, "self sabotaged", Vector3::Zero());
}

void RepairKey(Player& local) {
    if (local.TheVehicle) {
        // The vehicle's Repair with 20 comes with fuel and repair.
        return;
    }
    local.RestoreHealth(kRestoreAmount);
    local.RestoreShield(kRestoreAmount);
}

}  // namespace

void RunTestKeys(GameManager& hub, const InputService& input) {
    // Tab: XpMan.AddXp with 100 once experience exists. M: OfflineReplaceVehicle with the
    // wanted system's Cops_Veh entry at replacetest, then replacetest advances and wraps,
    // once the wanted system and vehicle spawning exist. Y: SpawnFakeCopHelicopter, likewise.
    Player* local = hub.LocalCharacter();
    if (!local) return;
    if (input.GetKeyDown(KeyCode::PageDown)) DamageKey(*local);
    if (input.GetKeyDown(KeyCode::PageUp)) RepairKey(*local);
    // Keypad + held in a vehicle burns 10 fuel a frame once fuel exists.
}

}  // namespace tess
