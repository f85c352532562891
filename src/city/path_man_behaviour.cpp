/*
 * Builds the path network from the scene's waypoint lines and hands it to the PathMan that the
 * scene object owns. Each line becomes one path, and its child transforms, in child order, become
 * the waypoints. Start replaces the whole PathMan, so the network reflects the lines that exist at
 * that moment.
 */
#include "city/path_man_behaviour.h"

#include "match/world_gen/world_markers.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace tess {

PathNetwork FetchPaths(const EngineContext& context) {
    PathNetwork network;
    for (const WaypointLine* line : context.FindObjectsOfType<WaypointLine>()) {
        PathBuilder path;
        path.name = line->Object().Name();
        path.WhichType =
            line->kind == WaypointLineKind::Traffic ? PathType::vehicles : PathType::Npc;
        path.Looping = line->looping;
        for (const Transform* child : line->GetTransform().Children()) {
            WayPoint point;
            point.position = child->Position();
            point.yaw = child->EulerAngles().y;
            path.WaypointObjs.push_back(point);
        }
        Renumber(path);
        Recenter(path);
        network.Of(path.WhichType).push_back(std::move(path));
    }
    // Connections are stored as indices into the finished path lists, so the ends are joined only
    // after the last line has been added.
    SetupConnectingPoints(network);
    return network;
}

void PathManBehaviour::Start() {
    paths_ = PathMan(FetchPaths(Context()), &Context().GetLog());
    Context().GetLog().Info("Paths: " + std::to_string(paths_.Network().NpcPaths.size()) +
                            " pedestrian, " + std::to_string(paths_.Network().VehPaths.size()) +
                            " vehicle");
}

void RegisterCityComponents(ComponentRegistry& registry) {
    registry.Register<PathManBehaviour>("PathMan");
}

}  // namespace tess
