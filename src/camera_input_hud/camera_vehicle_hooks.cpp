#include "camera_input_hud/camera_vehicle_hooks.h"

namespace tess {

// The vehicle core and the turrets return their object's view here once they exist.
const VehicleView* VehicleViewOf(const VehicleManager* /*vehicle*/) {
    return nullptr;
}
const TurretView* TurretViewOf(const Turrent* /*turret*/) {
    return nullptr;
}

}  // namespace tess
