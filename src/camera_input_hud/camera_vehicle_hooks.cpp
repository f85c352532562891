/*
 * Gathers what the camera and control code need from a vehicle into one small view. Numbers are
 * copied at the time of the call, but the transforms are borrowed pointers, so a view must not
 * outlive its vehicle and should be taken afresh to follow its velocity.
 */
#include "camera_input_hud/camera_vehicle_hooks.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "vehicles/vehicle_manager.h"
#include "vehicles/vehicle_weapon.h"

namespace tess {

bool VehicleView::Owns(const GameObject& object) const {
    const Transform& t = object.GetTransform();
    // A view without a body owns nothing.
    return Body && (&t == Body || t.IsChildOf(*Body));
}

std::optional<VehicleView> VehicleViewOf(const VehicleManager* vehicle) {
    if (!vehicle) return std::nullopt;
    VehicleView view;
    view.VehCamPos = vehicle->VehCamPos.Get();
    view.CamPos = vehicle->CamPos.Get();
    view.Body = &vehicle->GetTransform();
    view.Velocity = vehicle->Velocity;
    const VehicleInfo& info = vehicle->_VehicleInfo;
    view.IsAircraft = info._VehicleType == VehicleType::AirCraft;
    view.IsAeroplane = view.IsAircraft && info._SubType._AircraftType != AircraftType::Helicopter;
    if (!vehicle->TheWeapons.empty()) {
        const std::size_t last = vehicle->TheWeapons.size() - 1;
        // Negative values are raised to 0 before the cast, which would otherwise make them huge.
        // With two weapons, -1 selects the first and 5 the last.
        const auto index = static_cast<std::size_t>(std::max(vehicle->ActiveWeapon, 0));
        if (const VehicleWeapon* weapon = vehicle->TheWeapons[std::min(index, last)].Get()) {
            view.WeaponPitchLimits = VehicleView::PitchLimits{weapon->MaxXRot, weapon->MinXRot};
        }
    }
    return view;
}

std::optional<TurretView> TurretViewOf(const Turrent* /*turret*/) {
    return std::nullopt;
}

}  // namespace tess
