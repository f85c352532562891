#pragma once

#include "city/path_man.h"
#include "platform/core/behaviour.h"

namespace tess {

class ComponentRegistry;
class EngineContext;

// The scene's paths as a network: every WaypointLine with its waypoint children in order,
// connected, oriented as placed and recentred.
PathNetwork FetchPaths(const EngineContext& context);

// The scene object that owns the town's path network: it fetches the scene's paths when it
// starts, so the agents' relocation works on what the world generated.
class PathManBehaviour final : public Behaviour {
public:
    void Start() override;

    PathMan& Paths() { return paths_; }

private:
    PathMan paths_;
};

// PathMan, by the name content uses.
void RegisterCityComponents(ComponentRegistry& registry);

}  // namespace tess
