#include "camera_input_hud/control_test_keys.h"

#include "match/game_manager.h"
#include "platform/input/input_service.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

constexpr float kSelfDamage = 10.0f;
constexpr float kVehicleDamage = 20.0f;
constexpr int kRestoreAmount = 20;
constexpr float kFuelBurn = 10.0f;

void DamageKey(Player& local) {
    if (VehicleManager* vehicle = local.TheVehicle.Get()) {
        vehicle->RpcDamage(kVehicleDamage, 0, false);
        return;
    }
    local.RpcDamage(kSelfDamage, true, 0, "self sabotaged", Vector3::Zero());
}

void RepairKey(Player& local) {
    if (VehicleManager* vehicle = local.TheVehicle.Get()) {
        vehicle->Repair(kRestoreAmount);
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
    if (VehicleManager* vehicle = local->TheVehicle.Get();
        vehicle && input.GetKey(KeyCode::KeypadPlus)) {
        vehicle->BurnFuel(kFuelBurn);
    }
}

}  // namespace tess
