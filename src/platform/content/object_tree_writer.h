#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"

namespace tess {

// Writes an object tree back in the template format (for tools and tests): name, tag,
// layer, active flag, local transform, registered components with their fields, children.
// Values equal to the defaults are left out. Reference fields are not written (a slot
// cannot say where it points), and components of unregistered kinds are skipped.
nlohmann::json WriteObjectTree(const GameObject& object, const ComponentRegistry& registry);

}  // namespace tess
