#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "player/player.h"
#include "vehicles/vehicle_types.h"

namespace tess {

class GameObject;

// A point in a world where a vehicle stands at the match start. Once the hub is set up the
// master client spawns `TheVeh` there as a room object; every member hides the point.
class VehSpawner final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;

    std::string TheVeh;
    VehicleType TheType = VehicleType::Car;
    bool IsCanRelocate = true;
    // The kind of NPC that drives it; Null for a parked vehicle.
    Player::Type TheDriver = Player::Type::Null;

private:
    Routine SpawnWhenReady();
};

// A world marker named "Parked_<VehicleType>_<template>_<anything>" becomes a spawn point of
// that parked vehicle (the world layouts place their parked vehicles so); false for other
// names or an unknown vehicle kind.
bool PlaceParkedVehicle(GameObject& marker);

}  // namespace tess
