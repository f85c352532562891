#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameObject;
class VehicleManager;

// One line of the vehicle catalogue file: a template by resource name.
struct VehLibEntry {
    std::string Resource;
    void VisitFields(FieldVisitor& v) { v.Field("Resource", Resource); }
};

// The vehicle catalogue of the match scene (the hub's TheVehLib). Its entries come from the
// catalogue file `Catalogue` (content/catalogues/<Catalogue>.json), then `VehicleResources`;
// at creation each becomes an inert template object under the catalogue (its behaviours
// asleep, its bodies outside the world). A vehicle's Which is its index here.
class VehLib final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;

    // The first template whose code name is `CodeName`, or none.
    GameObject* GetPlayerVehs(const std::string& CodeName) const;

    std::string Catalogue = "VehLib";
    std::vector<std::string> VehicleResources;
    std::vector<Ref<VehicleManager>> TheVehicles;

private:
    void Load(const std::string& resource);

    Ref<GameObject> templates_;
};

}  // namespace tess
