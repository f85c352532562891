/*
 * Services the vehicle from station triggers while the local player drives it. Update disables the
 * component for anyone else, and OnTriggerStay passes the station's kind on to the vehicle.
 */
#include "vehicles/vehicle_collision_check.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

void VehicleCollisionCheck::Start() {
    veh = GetComponent<VehicleManager>();
}

void VehicleCollisionCheck::Update() {
    const VehicleManager* vehicle = veh.Get();
    const Player* driver = vehicle ? vehicle->Driver() : nullptr;
    if (!driver || !driver->IsLocalPlayer()) SetEnabled(false);
}

void VehicleCollisionCheck::OnTriggerStay(Collider& other) {
    VehicleManager* vehicle = veh.Get();
    // Tests the enabled state itself, so that a trigger callback has no effect once Update has
    // switched the component off.
    if (!vehicle || !IsActiveAndEnabled()) return;
    // Floating bodies check the trigger here first once boats exist.
    VehicleStation* station = other.Object().GetComponentInParent<VehicleStation>();
    if (!station) return;
    station->ShowEffect();
    if (station->StationKind() == VehicleStation::Kind::Fuel) {
        vehicle->Refuel();
    } else {
        // Zero selects gradual repair, scaled by frame time, instead of a fixed amount.
        vehicle->Repair(0);
    }
}

}  // namespace tess
