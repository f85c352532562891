#pragma once

namespace tess {

class GameManager;

// The hub's vehicle step of its frame: the local driver's vehicle controls and door probe,
// and the removal of destroyed vehicles from TheVehicles.
void VehicleHubStep(GameManager& hub);

// Every listed vehicle repeats its details once (when the room's members change).
void UpdateVehicleStats(GameManager& hub);

}  // namespace tess
