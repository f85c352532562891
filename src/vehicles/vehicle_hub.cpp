/*
 * Shows the local driver's vehicle controls, keeps the list of live vehicles and spawns new ones
 * for the room. SpawnVehicle resolves an entry of the VehPref catalogue, by index or by reference,
 * and passes its object name and type to SpawnVehicle_Name; both go on only on the master client.
 * The spawned VehicleManager is then marked with the member it is meant for. A vehicle adds itself
 * to TheVehicles in its own Start and VehicleHubStep removes it once destroyed, so the list can
 * hold dead entries for a while.
 */
#include "vehicles/vehicle_hub.h"

#include "match/game_manager.h"
#include "match/game_services.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/network/network_session.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

void ShowObject(const Ref<GameObject>& entry, bool shown) {
    GameObject* object = entry.Get();
    // SetActive runs only on a real change, because VehicleHubStep calls this every frame.
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

// Gives null both for a destroyed entry and for an object without a VehicleManager, so one check
// covers both.
VehicleManager* ListedVehicle(const Ref<GameObject>& entry) {
    const GameObject* object = entry.Get();
    return object ? object->GetComponent<VehicleManager>() : nullptr;
}

}  // namespace

void VehicleHubStep(GameManager& hub) {
    const Player* local = hub.LocalCharacter();
    VehicleManager* driven = local ? local->TheVehicle.Get() : nullptr;
    // Both sides must agree: the player names this vehicle, and the vehicle names that player's
    // object as its driver. Someone in another seat fails the second test.
    if (driven && driven->TheDriver == &local->Object()) {
        ShowObject(hub.VehicleUI, true);
        ShowObject(hub.SirenUI, static_cast<bool>(driven->SirenObj));
        driven->PlayerForwardCheck();
    } else {
        ShowObject(hub.VehicleUI, false);
    }
    // Walking by index and skipping the entry after a removal, so one frame never drops two
    // neighbours.
    for (std::size_t i = 0; i < hub.TheVehicles.size(); ++i) {
        // With [A, gone, gone, B] the erase at index 1 moves the second gone entry there and the
        // loop goes on at index 2 with B, so that entry waits for the next step.
        if (!hub.TheVehicles[i]) {
            hub.TheVehicles.erase(hub.TheVehicles.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void UpdateVehicleStats(GameManager& hub) {
    for (const Ref<GameObject>& entry : hub.TheVehicles) {
        if (VehicleManager* vehicle = ListedVehicle(entry)) vehicle->UpdateStats();
    }
}

// ---- Hub operations ----------------------------------------------------------------------

int GameManager::GetIntVeh(const GameObject* RefVeh) const {
    for (std::size_t i = 0; i < VehPref.size(); ++i) {
        const VehicleManager* entry = VehPref[i].Get();
        if (entry && RefVeh && &entry->Object() == RefVeh) return static_cast<int>(i);
    }
    // An unlisted or null RefVeh also gives 0, the index of the first entry.
    return 0;
}

VehicleManager* GameManager::GetActiveVehicle(const std::string& TName) const {
    for (const Ref<GameObject>& entry : TheVehicles) {
        VehicleManager* vehicle = ListedVehicle(entry);
        // In an online room TheName is the network view id as text, so view 42 is found under
        // "42".
        if (vehicle && vehicle->TheName == TName) return vehicle;
    }
    return nullptr;
}

GameObject* GameManager::SpawnVehicle(int Which, const Vector3& SpawnPos, const Vector3& SpawnRot,
                                      const GameObject* RefVeh, int TheId, bool isSpawnEnter) {
    NetworkSession* session = SessionOf(Context());
    if (!session || !session->IsMasterClient()) return nullptr;
    // A RefVeh found in the catalogue overrides the passed Which; one that is not found leaves it
    // as it was, and the range check below applies either way.
    if (RefVeh) {
        for (std::size_t i = 0; i < VehPref.size(); ++i) {
            const VehicleManager* entry = VehPref[i].Get();
            if (entry && &entry->Object() == RefVeh) Which = static_cast<int>(i);
        }
    }
    if (Which < 0 || Which >= static_cast<int>(VehPref.size())) return nullptr;
    const VehicleManager* entry = VehPref[static_cast<std::size_t>(Which)].Get();
    if (!entry) return nullptr;
    GameObject* spawned =
        SpawnVehicle_Name(entry->Object().Name(), entry->_VehicleInfo._VehicleType, SpawnPos,
                          SpawnRot, nullptr, TheId, isSpawnEnter);
    VehicleManager* vehicle = spawned ? spawned->GetComponent<VehicleManager>() : nullptr;
    if (!vehicle) return spawned;
    vehicle->Which = Which;
    if (session->OfflineMode() && RefVeh) {
        vehicle->Which = GetIntVeh(RefVeh);
        vehicle->OfflineCustUpdate();
    }
    return spawned;
}

GameObject* GameManager::SpawnVehicle_Name(const std::string& Name, VehicleType TheType,
                                           const Vector3& SpawnPos, const Vector3& SpawnRot,
                                           const GameObject* /*RefVeh*/, int TheId,
                                           bool isSpawnEnter) {
    NetworkSession* session = SessionOf(Context());
    if (!session || !session->IsMasterClient()) return nullptr;
    // No slash is added between folder and name, so a separator there has to come from
    // VehicleFolder.
    const std::string path = "Vehicles/" + std::string(VehicleFolder(TheType)) + Name;
    GameObject* spawned =
        session->InstantiateRoomObject(path, SpawnPos, Quaternion::Euler(SpawnRot));
    VehicleManager* vehicle = spawned ? spawned->GetComponent<VehicleManager>() : nullptr;
    if (!vehicle) return spawned;
    // Start reads TheId and ShouldTransferOwnership to hand the vehicle over, so they must be set
    // before it runs. A TheId of 0 means no member, and no hand-over is asked for.
    vehicle->TheId = TheId;
    vehicle->ShouldTransferOwnership = TheId != 0;
    vehicle->IsSpawnEnter = isSpawnEnter;
    return spawned;
}

void Player::SpawnVehicleForMember(int Which, const Vector3& SpawnPos, const Vector3& SpawnRot,
                                   int TheId, bool isSpawnEnter) {
    if (GameManager* hub = TheMan.Get())
        hub->SpawnVehicle(Which, SpawnPos, SpawnRot, nullptr, TheId, isSpawnEnter);
}

}  // namespace tess
