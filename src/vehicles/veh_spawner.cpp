/*
 * Turns named world markers into spawn points and spawns their vehicles when the match is ready.
 * PlaceParkedVehicle parses the marker's name and adds a configured VehSpawner to it. The
 * spawner's Start launches a routine that waits for the hub, requests the vehicle and then hides
 * the marker.
 */
#include "vehicles/veh_spawner.h"

#include <algorithm>

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

bool PlaceParkedVehicle(GameObject& marker) {
    const std::string& name = marker.Name();
    constexpr std::string_view kPrefix = "Parked_";
    if (name.rfind(kPrefix, 0) != 0) return false;
    const std::size_t typeEnd = name.find('_', kPrefix.size());
    if (typeEnd == std::string::npos) return false;
    // For "Parked_Car_Sedan_3" the type is "Car" and the template "Sedan". The last part is
    // optional, and a template name cannot itself contain an underscore.
    const std::size_t nameEnd = name.find('_', typeEnd + 1);
    const std::string type = name.substr(kPrefix.size(), typeEnd - kPrefix.size());
    const std::string veh = name.substr(
        typeEnd + 1, nameEnd == std::string::npos ? std::string::npos : nameEnd - typeEnd - 1);
    const auto& kinds = EnumNames<VehicleType>::Names;
    const auto kind = std::find(kinds.begin(), kinds.end(), type);
    // Every check comes before AddComponent, so a rejected marker is left unchanged.
    if (kind == kinds.end() || veh.empty()) return false;
    VehSpawner& spawner = marker.AddComponent<VehSpawner>();
    spawner.TheVeh = veh;
    // Uses the position in Names as the enum value, so the names must stay in enumerator order,
    // starting at zero.
    spawner.TheType = static_cast<VehicleType>(kind - kinds.begin());
    spawner.IsCanRelocate = false;
    return true;
}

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
        // Looked up again on each pass, because the hub may not exist yet when the marker starts.
        const GameManager* hub = GameManager::Instance(Context());
        if (hub && hub->Init) break;
        co_await WaitSeconds{1.0f};
    }
    GameManager* hub = GameManager::Instance(Context());
    const Transform& self = GetTransform();
    GameObject* spawned = hub->SpawnVehicle_Name(TheVeh, TheType, self.Position(),
                                                 self.EulerAngles(), nullptr, 0, false);
    // The spawn call can return null, and then there is no vehicle to configure.
    if (VehicleManager* vehicle = spawned ? spawned->GetComponent<VehicleManager>() : nullptr)
        vehicle->CanRelocate = IsCanRelocate;
    // An NPC driver ("NPC" with TheDriver's type) takes the wheel here once pedestrians exist.
    Object().SetActive(false);
}

}  // namespace tess
