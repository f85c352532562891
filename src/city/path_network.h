#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

// Who holds a waypoint: an agent's id, 0 for nobody.
using AgentId = std::uint64_t;
constexpr AgentId kNoAgent = 0;

// Waypoints the single-player start-up population needs on its closest paths: four
// pedestrians on one pedestrian path, two cop cars on one vehicle path.
constexpr int kStartSpawnNpcWaypoints = 4;
constexpr int kStartSpawnVehicleWaypoints = 2;

// Pedestrian paths (pavements) and vehicle paths (road lanes).
enum class PathType : std::int32_t { Npc = 0, vehicles = 1 };

template <>
struct EnumNames<PathType> {
    static constexpr std::array<std::string_view, 2> Names = {"Npc", "vehicles"};
};

// One point of a path. `TheUser` is the agent that claimed it; `Which` its index.
struct WayPoint {
    Vector3 position;
    float yaw = 0.0f;  // degrees clockwise from +z, towards where the path goes on
    int Which = 0;
    AgentId TheUser = kNoAgent;
};

// A path and where it continues. Connections name a path of the same type by index and
// one of its waypoints; -1 means none.
struct PathBuilder {
    std::string name;
    PathType WhichType = PathType::Npc;
    std::vector<WayPoint> WaypointObjs;
    bool Looping = true;
    bool IsForward = true;
    bool IsReverse = false;
    Vector3 TheCenter;
    float ClosePointDist = 0.0f;
    float UsedTimestamp = 0.0f;
    std::vector<int> UsablePoints;  // waypoint indices the checker passed recently
    int StartConnectingPath = -1;
    int StartConnectingPoint = 0;
    int LastConnectingPath = -1;
    int LastConnectingPoint = 0;
};

// Every path of a world, by type.
struct PathNetwork {
    std::vector<PathBuilder> NpcPaths;
    std::vector<PathBuilder> VehPaths;

    std::vector<PathBuilder>& Of(PathType type) {
        return type == PathType::Npc ? NpcPaths : VehPaths;
    }
    const std::vector<PathBuilder>& Of(PathType type) const {
        return type == PathType::Npc ? NpcPaths : VehPaths;
    }
};

// ---- Authoring ------------------------------------------------------------------------

// Centre of the axis-aligned box around the given waypoints, or nullopt without any.
std::optional<Vector3> BoxCentre(const std::vector<const WayPoint*>& points);

// TheCenter = centre of the box around all waypoints; ClosePointDist = distance from it to
// the nearest waypoint. A path without waypoints keeps its centre and gets 0.
void Recenter(PathBuilder& path);

// Renumbers `Which` to each waypoint's index.
void Renumber(PathBuilder& path);

// Appends a waypoint 0.1 m above `at`, renumbers and recentres.
void AddWaypoint(PathBuilder& path, const Vector3& at);

// Removes the last waypoint (none: nothing) and recentres.
void RemoveLast(PathBuilder& path);

// Removes every waypoint and both connections.
void Clear(PathBuilder& path);

// Reverses the order of the waypoints and renumbers them.
void ReverseWaypoints(PathBuilder& path);

// For every path: the nearest waypoint of another compatible path to its last waypoint
// becomes its last connection, the nearest to its first waypoint its start connection.
// Pedestrian paths are all compatible; vehicle paths when their IsForward agrees.
void SetupConnectingPoints(PathNetwork& network);

// Turns every waypoint towards the next; the last one towards the first of a looping
// path, else towards its connection, else keeps the heading of the one before it.
void OrientWaypoints(PathNetwork& network);

// Recentres every path of the network.
void RecenterAll(PathNetwork& network);

}  // namespace tess
