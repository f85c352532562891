#pragma once

#include <cstddef>
#include <string>

#include "city/path_network.h"
#include "match/world_gen/world_blueprint.h"

namespace tess {

class ContentLibrary;
class EngineContext;
class GameObject;

// How many objects a world scene got, by kind.
struct WorldObjectCounts {
    std::size_t pieces = 0;     // geometry objects (colliders and renderers)
    std::size_t water = 0;      // water volumes (each with its two surfaces)
    std::size_t waypoints = 0;  // waypoint objects of all paths
    std::size_t total = 0;      // every object created, folders included
};

// Creates the objects of `blueprint` in the context's active scene (see docs/worlds.md for
// the tree) and runs their Awake/OnEnable once every tree is complete. The paths are
// `paths` when given (a world's authored path file), else the blueprint's. Returns the
// object that carries the World.
GameObject& GenerateWorld(EngineContext& context, const WorldBlueprint& blueprint,
                          WorldObjectCounts* counts = nullptr, const PathNetwork* paths = nullptr);

// Registers the "World" scene generator: a scene file {"generator": "World", "layout": L}
// where L is "worlds/<Name>.json", an inline layout object, or {"file": "worlds/<Name>.json",
// "seed": N} to override the file's seed. A world with a path file (worlds/paths/<Name>.json)
// takes its paths from it. `library` must outlive every scene it builds.
void RegisterWorldGenerator(ContentLibrary& library);

}  // namespace tess
