/*
 * Copies vehicle state from the GameManager into plain structs for reports. Both readers start at
 * the GameManager instance, follow its references to a VehicleManager and fill a result without
 * changing any game state. A missing link on the way gives an empty or default result instead of
 * an error.
 */
#include "vehicles/vehicle_readout.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "player/player.h"
#include "vehicles/the_seat.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

std::vector<VehicleReadout> ReadVehicles(const EngineContext& context) {
    std::vector<VehicleReadout> out;
    const GameManager* hub = GameManager::Instance(context);
    if (!hub) return out;
    for (const Ref<GameObject>& entry : hub->TheVehicles) {
        const GameObject* object = entry.Get();
        const VehicleManager* vehicle = object ? object->GetComponent<VehicleManager>() : nullptr;
        // Skipped entries leave no gap, so an index in the result need not match the index in
        // TheVehicles.
        if (!vehicle) continue;
        VehicleReadout r;
        r.name = vehicle->TheName;
        r.position = object->GetTransform().Position();
        r.health = vehicle->Health;
        r.fuel = vehicle->Fuel;
        r.velocity = vehicle->Velocity;
        if (const Player* driver = vehicle->Driver()) r.driver = driver->TheName;
        out.push_back(std::move(r));
    }
    return out;
}

SeatReadout ReadLocalSeat(const EngineContext& context) {
    SeatReadout out;
    const GameManager* hub = GameManager::Instance(context);
    const Player* local = hub ? hub->LocalCharacter() : nullptr;
    const VehicleManager* vehicle = local ? local->TheVehicle.Get() : nullptr;
    const TheSeat* seat = local ? local->AvailableSeat.Get() : nullptr;
    // Both references must resolve; with only one, the caller still gets seat -1 and an empty
    // vehicle name.
    if (!vehicle || !seat) return out;
    out.vehicle = vehicle->TheName;
    out.seat = seat->Which;
    out.driving = seat->IsDriving;
    return out;
}

}  // namespace tess
