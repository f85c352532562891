#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "city/path_network.h"
#include "platform/core/math.h"

namespace tess {

class Log;
class Random;

// What relocation needs of the local player.
struct LocalPlayerView {
    bool present = false;
    Vector3 position;
    Vector3 forward = Vector3::Forward();
    bool inVehicle = false;
    Vector3 vehicleVelocity;  // of the vehicle's rigid body
};

// The relocation reference point: the origin without a player, the player on foot, and
// min(speed, 50) metres straight ahead of a driving player.
Vector3 ThePos(const LocalPlayerView& player);

// Where an agent is put (or sent) and on which path.
struct PathPlacement {
    PathType type = PathType::Npc;
    int path = 0;
    int waypoint = 0;
    Vector3 position;  // pedestrians and cops: the waypoint plus NpcOffset
    float yaw = 0.0f;
    bool reversePath = false;
};

// The single-player start-up population: where each agent is created.
struct StartSpawnPlan {
    std::vector<PathPlacement> pedestrians;  // resource "NPC"
    std::vector<PathPlacement> cops;         // resource "Cop"
    std::vector<PathPlacement> traffic;      // one per NpcVehs entry that has a waypoint
    std::vector<std::string> trafficNames;   // the NpcVehs name of each traffic placement
    std::vector<PathPlacement> copCars;      // the first Cops_Veh name, drivers "Cop"
};

// The town's path network and its relocation queries around the local player. Claims
// lapse when their holder is more than 5 m from the waypoint at the next inspection.
// Thin content (no paths, a path without waypoints, an index out of range) gives no
// result and one log line per kind of problem.
class PathMan {
public:
    // The agent's position, or nullopt when the agent is gone.
    using AgentPosition = std::function<std::optional<Vector3>(AgentId)>;
    // True when something blocks the point.
    using Probe = std::function<bool(const Vector3&)>;

    PathMan() = default;
    PathMan(PathNetwork network, Log* log) : network_(std::move(network)), log_(log) {}

    PathNetwork& Network() { return network_; }
    const PathNetwork& Network() const { return network_; }
    void SetLog(Log* log) { log_ = log; }
    void SetPlayer(const LocalPlayerView& player) { player_ = player; }
    Vector3 ReferencePoint() const { return ThePos(player_); }

    // Distance from `checker` to the local player, 0 without one.
    float PlayerDist(const Vector3& checker) const;

    // The path of that type, other than `ignore`, whose centre plus ClosePointDist is
    // nearest to the reference point; -1 when there is none.
    int ClosestPath(PathType type, int ignore) const;

    // Clears the claim of a waypoint whose holder is gone or more than 5 m away.
    void ReleaseStaleClaim(WayPoint& point, const AgentPosition& positionOf) const;

    // Puts a pedestrian or cop on a free waypoint 30 to 100 m from the reference point and
    // more than 20 m from the player (any free one when forced) and claims it.
    std::optional<PathPlacement> NewRelocateNPC(AgentId agent, bool forceRelocate,
                                                const AgentPosition& positionOf, Random& rng);

    // Puts a vehicle on a free waypoint 40 to 100 m away (any when forced) where
    // `vehicleNear` finds no vehicle, and claims it; the path then rests for a second.
    std::optional<PathPlacement> NewRelocateVehicle(AgentId vehicle, bool forceRelocate, float now,
                                                    const AgentPosition& positionOf,
                                                    const Probe& vehicleNear);

    // Gives a pedestrian a path and waypoint to walk to without moving it; `obstacle` is
    // the five-ray probe round a waypoint.
    std::optional<PathPlacement> AssignClosestNpcPath(AgentId agent,
                                                      const AgentPosition& positionOf,
                                                      const Probe& obstacle, Random& rng);

    // A random waypoint of a random pedestrian path centred at least 50 m away (claims
    // ignored), or nullopt.
    std::optional<PathPlacement> GetSecondCloseNpcPathPos(Random& rng) const;

    // Plans the start-up population and claims its waypoints for the agent ids `nextId`
    // hands out. Waypoints a path lacks are skipped.
    StartSpawnPlan StartSpawn(const std::vector<std::string>& npcVehs,
                              const std::function<AgentId()>& nextId, Random& rng);

    Vector3 NpcOffset{0.0f, 1.0f, 0.0f};
    int PrevRelocate = 0;
    int PrevRelocateNpc = 0;

private:
    // Whether a free waypoint at distance `d` beats the best distance so far.
    using WaypointFits = std::function<bool(const WayPoint& point, float d, float best)>;

    // The last free waypoint of the path that `fits` accepted, releasing stale claims.
    WayPoint* BestFreeWaypoint(PathBuilder& path, const AgentPosition& positionOf,
                               const WaypointFits& fits) const;
    int NearestPathIndex(PathType type, int skip, float now, bool checkTimestamp) const;
    PathBuilder* PathAt(PathType type, int index, const char* what);
    PathPlacement Place(PathType type, int path, const WayPoint& point, bool reverse) const;
    void PlaceAlongPath(PathType type, int path, int count, std::vector<PathPlacement>& out,
                        const std::function<AgentId()>& nextId, Random& rng);
    void LogOnce(const std::string& problem);

    PathNetwork network_;
    LocalPlayerView player_;
    Log* log_ = nullptr;
    std::set<std::string> logged_;
};

}  // namespace tess
