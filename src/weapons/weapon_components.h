#pragma once

namespace tess {

class ComponentRegistry;

// Registers the held items, guns, hit effects, inventories and pickups for content.
void RegisterWeaponComponents(ComponentRegistry& registry);

}  // namespace tess
