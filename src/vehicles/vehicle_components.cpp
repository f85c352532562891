/*
 * Binds vehicle component types to the string names by which content refers to them. The strings
 * are therefore a contract with that content: renaming a class is harmless while its string stays
 * the same, but changing a string breaks the data that uses it.
 */
#include "vehicles/vehicle_components.h"

#include "platform/core/component_registry.h"
#include "vehicles/bike_control.h"
#include "vehicles/brake_light.h"
#include "vehicles/car_control_cs.h"
#include "vehicles/collision_man.h"
#include "vehicles/siren_light.h"
#include "vehicles/speed_lines.h"
#include "vehicles/the_seat.h"
#include "vehicles/veh_lib.h"
#include "vehicles/veh_spawner.h"
#include "vehicles/vehicle_collision_check.h"
#include "vehicles/vehicle_manager.h"
#include "vehicles/vehicle_weapon.h"
#include "vehicles/wheel.h"

namespace tess {

void RegisterVehicleComponents(ComponentRegistry& registry) {
    registry.Register<VehicleManager>("VehicleManager");
    registry.Register<CarControlCS>("CarControlCS");
    registry.Register<BikeControl>("BikeControl");
    registry.Register<TheSeat>("TheSeat");
    registry.Register<SeatPathPoint>("SeatPathPoint");
    registry.Register<BrakeLight>("BrakeLight");
    registry.Register<SirenLight>("SirenLight");
    registry.Register<Rotate>("Rotate");
    registry.Register<SpeedLines>("SpeedLines");
    registry.Register<CollisionMan>("CollisionMan");
    // VehicleStation, declared in the same header, is abstract and cannot be created by name, so
    // it has no entry here.
    registry.Register<VehicleCollisionCheck>("VehicleCollisionCheck");
    registry.Register<VehicleGun>("VehicleGun");
    registry.Register<Wheel>("Wheel");
    registry.Register<VehLib>("VehLib");
    registry.Register<VehSpawner>("VehSpawner");
}

}  // namespace tess
