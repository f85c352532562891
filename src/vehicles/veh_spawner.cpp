#include "vehicles/veh_spawner.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

void VehSpawner::VisitFields(FieldVisitor& v) {
    v.Field("TheVeh", TheVeh);
    v.Field("TheType", TheType);
    v.Field("IsCanRelocate", IsCanRelocate);
    v.Field("TheDriver", TheDriver);
}

void VehSpawner::Start() {
    StartRoutine(SpawnWhenReady());
}

Routine VehSpawner::SpawnWhenReady() {
    while (true) {
        const GameManager* hub = GameManager::Instance(Context());
        if (hub && hub->Init) break;
        co_await WaitSeconds{1.0f};
    }
    GameManager* hub = GameManager::Instance(Context());
    const Transform& self = GetTransform();
    GameObject* spawned = hub->SpawnVehicle_Name(TheVeh, TheType, self.Position(),
                                                 self.EulerAngles(), nullptr, 0, false);
    if (VehicleManager* vehicle = spawned ? spawned->GetComponent<VehicleManager>() : nullptr)
        vehicle->CanRelocate = IsCanRelocate;
    // An NPC driver ("NPC" with TheDriver's type) takes the wheel here once pedestrians exist.
    Object().SetActive(false);
}

}  // namespace tess
