#pragma once

namespace tess {

class ComponentRegistry;

// Registers the vehicle component kinds under the names content uses.
void RegisterVehicleComponents(ComponentRegistry& registry);

}  // namespace tess
