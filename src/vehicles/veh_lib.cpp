/*
 * Builds the list of vehicle templates once, in Awake, and looks them up by code name. Awake
 * gathers resource names from the catalogue and then from VehicleResources, and Load turns each
 * into an object under a shared holder. The order of loading fixes each vehicle's index.
 */
#include "vehicles/veh_lib.h"

#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

void VehLib::VisitFields(FieldVisitor& v) {
    v.Field("Catalogue", Catalogue);
    v.Field("VehicleResources", VehicleResources);
}

void VehLib::Awake() {
    // Templates live under an inactive holder: they never wake, drive or join the world.
    GameObject& holder = Context().CreateObject("Templates", &GetTransform());
    // Must precede the Load calls below, which create the templates under this holder.
    holder.SetActive(false);
    templates_ = &holder;
    std::vector<std::string> resources;
    if (ContentLibrary* library = Context().Instance<ContentLibrary>();
        library && !Catalogue.empty()) {
        std::vector<VehLibEntry> entries;
        std::string error;
        if (library->LoadCatalogue(Catalogue, entries, error)) {
            for (const VehLibEntry& entry : entries) resources.push_back(entry.Resource);
        } else {
            // A catalogue that fails to load is only logged; the names in VehicleResources are
            // still loaded.
            Context().GetLog().Info("Vehicle catalogue: " + error);
        }
    }
    resources.insert(resources.end(), VehicleResources.begin(), VehicleResources.end());
    for (const std::string& resource : resources) Load(resource);
}

void VehLib::Load(const std::string& resource) {
    GameObject* holder = templates_.Get();
    if (!holder) return;
    GameObject* object = Instantiate(Context(), resource, GetTransform().Position(),
                                     Quaternion::Identity(), &holder->GetTransform());
    VehicleManager* vehicle = object ? object->GetComponent<VehicleManager>() : nullptr;
    if (!vehicle) {
        Context().GetLog().Info("Vehicle catalogue: no vehicle in \"" + resource + "\"");
        // Removes an object that has no VehicleManager, so it does not linger under the holder.
        if (object) Context().DestroyImmediate(*object);
        return;
    }
    // Read before the append, so it equals the new entry's index; a rejected resource leaves no
    // gap.
    vehicle->Which = static_cast<int>(TheVehicles.size());
    TheVehicles.emplace_back(vehicle);
}

GameObject* VehLib::GetPlayerVehs(const std::string& CodeName) const {
    for (const Ref<VehicleManager>& entry : TheVehicles) {
        VehicleManager* vehicle = entry.Get();
        if (vehicle && vehicle->_VehicleInfo.CodeName == CodeName) return &vehicle->Object();
    }
    return nullptr;
}

}  // namespace tess
