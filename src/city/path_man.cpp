/*
 * Finds places on the path network where pedestrians and vehicles can appear around the player. A
 * request first picks a path by the distance of its centre from a reference point, then a waypoint
 * on it by distance and by whether another agent holds it. Relocation and assignment claim the
 * waypoint by writing the agent into TheUser, and later searches free claims whose holder has
 * gone. The last relocation path of each kind is remembered, so the next relocation prefers
 * another one.
 */
#include "city/path_man.h"

#include <algorithm>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace tess {

namespace {

constexpr float kMaxLookAhead = 50.0f;    // m ahead of a driving player
constexpr float kClaimReach = 5.0f;       // a holder farther than this loses its claim
constexpr float kPathReach = 100.0f;      // path centres and waypoints farther are ignored
constexpr float kNpcMinDistance = 30.0f;  // pedestrians appear no nearer to the point
constexpr float kNpcPlayerGap = 20.0f;    // nor nearer to the player himself
constexpr float kVehicleMinDistance = 40.0f;
constexpr float kPathRest = 1.0f;  // s a path takes no further relocated vehicle
constexpr float kAssignMinDistance = 20.0f;
constexpr float kFarPathDistance = 50.0f;
// ValidateKind asks for this many waypoints, so a path that passes it has room for the whole
// group.
constexpr int kStartPedestrians = kStartSpawnNpcWaypoints;
constexpr int kStartCops = 2;
constexpr int kStartCopCars = kStartSpawnVehicleWaypoints;

bool InRange(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

// In a vehicle the point lies one second of travel ahead, capped: 20 m/s gives 20 m, 70 m/s gives
// 50 m. Only the speed comes from the velocity; the direction is where the player faces, even when
// the vehicle rolls backwards.
Vector3 ThePos(const LocalPlayerView& player) {
    if (!player.present) return Vector3::Zero();
    if (!player.inVehicle) return player.position;
    const float ahead = std::min(player.vehicleVelocity.Magnitude(), kMaxLookAhead);
    return player.position + player.forward.Normalized() * ahead;
}

// Without a player this is 0, so the player gap in NewRelocateNPC fails and only a forced
// relocation finds a place.
float PathMan::PlayerDist(const Vector3& checker) const {
    return player_.present ? Vector3::Distance(checker, player_.position) : 0.0f;
}

// ClosePointDist acts as a handicap: a centre 60 m away with 0 beats one 40 m away with 30. There
// is no distance limit, unlike in NearestPathIndex, so -1 means the list has no path besides the
// ignored one.
int PathMan::ClosestPath(PathType type, int ignore) const {
    const std::vector<PathBuilder>& paths = network_.Of(type);
    const Vector3 reference = ReferencePoint();
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (static_cast<int>(i) == ignore) continue;
        const float d = Vector3::Distance(paths[i].TheCenter, reference) + paths[i].ClosePointDist;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// A claim also ends when the holder's position is unknown or no `positionOf` is given. Agents do
// not hand back their old waypoint when they get a new one; it becomes free here once they are
// more than 5 m from it.
void PathMan::ReleaseStaleClaim(WayPoint& point, const AgentPosition& positionOf) const {
    if (point.TheUser == kNoAgent) return;
    const std::optional<Vector3> at = positionOf ? positionOf(point.TheUser) : std::nullopt;
    if (!at || Vector3::Distance(*at, point.position) > kClaimReach) point.TheUser = kNoAgent;
}

// Gives -1 when no centre lies within 100 m. `now` matters only with `checkTimestamp`, which
// leaves out paths still resting after a vehicle relocation.
int PathMan::NearestPathIndex(PathType type, int skip, float now, bool checkTimestamp) const {
    const std::vector<PathBuilder>& paths = network_.Of(type);
    const Vector3 reference = ReferencePoint();
    int best = -1;
    float bestDistance = kPathReach;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (static_cast<int>(i) == skip) continue;
        if (checkTimestamp && paths[i].UsedTimestamp > now) continue;
        const float d = Vector3::Distance(paths[i].TheCenter, reference);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// A non-null result has at least one waypoint, which callers rely on for front() and index
// arithmetic.
PathBuilder* PathMan::PathAt(PathType type, int index, const char* what) {
    std::vector<PathBuilder>& paths = network_.Of(type);
    const std::string kind = type == PathType::Npc ? "pedestrian" : "vehicle";
    if (!InRange(index, paths.size())) {
        LogOnce(std::string(what) + ": no " + kind + " path " + std::to_string(index) + " (" +
                std::to_string(paths.size()) + " paths)");
        return nullptr;
    }
    PathBuilder& path = paths[static_cast<std::size_t>(index)];
    if (path.WaypointObjs.empty()) {
        LogOnce(std::string(what) + ": " + kind + " path " + std::to_string(index) +
                " has no waypoints");
        return nullptr;
    }
    return &path;
}

PathPlacement PathMan::Place(PathType type, int path, const WayPoint& point, bool reverse) const {
    PathPlacement placement;
    placement.type = type;
    placement.path = path;
    placement.waypoint = point.Which;
    placement.position = type == PathType::Npc ? point.position + NpcOffset : point.position;
    placement.yaw = point.yaw;
    placement.reversePath = reverse;
    return placement;
}

// `fits` receives the best distance so far and decides alone whether a point replaces the current
// choice. That distance starts at 100 m, so a test of d < best also enforces the reach. The result
// points into the path's own list, so a claim written through it lands in the network.
WayPoint* PathMan::BestFreeWaypoint(PathBuilder& path, const AgentPosition& positionOf,
                                    const WaypointFits& fits) const {
    const Vector3 reference = ReferencePoint();
    WayPoint* chosen = nullptr;
    float best = kPathReach;
    for (WayPoint& point : path.WaypointObjs) {
        ReleaseStaleClaim(point, positionOf);
        if (point.TheUser != kNoAgent) continue;
        const float d = Vector3::Distance(point.position, reference);
        if (fits(point, d, best)) {
            chosen = &point;
            best = d;
        }
    }
    return chosen;
}

std::optional<PathPlacement> PathMan::NewRelocateNPC(AgentId agent, bool forceRelocate,
                                                     const AgentPosition& positionOf, Random& rng) {
    int index = NearestPathIndex(PathType::Npc, PrevRelocateNpc, 0.0f, false);
    // Path 0 stands in when no other path is in reach, forced or not; the waypoint conditions
    // below still apply.
    if (index < 0) index = 0;
    PathBuilder* path = PathAt(PathType::Npc, index, "pedestrian relocation");
    if (path == nullptr) return std::nullopt;
    WayPoint* chosen =
        BestFreeWaypoint(*path, positionOf, [&](const WayPoint& point, float d, float best) {
            // Of free points at 25, 35 and 60 m the one at 35 wins, if the player is far enough
            // from it. When forced, each free point replaces the one before, so the last free one
            // on the path is taken at any distance.
            return forceRelocate ||
                   (d > kNpcMinDistance && d < best && PlayerDist(point.position) > kNpcPlayerGap);
        });
    if (chosen == nullptr) return std::nullopt;
    // Set only on success, so a failed attempt does not rule out its path next time.
    PrevRelocateNpc = index;
    chosen->TheUser = agent;
    // Range leaves out its upper bound, so this draws 0 or 1 and gives either direction.
    return Place(PathType::Npc, index, *chosen, rng.Range(0, 2) == 1);
}

std::optional<PathPlacement> PathMan::NewRelocateVehicle(AgentId vehicle, bool forceRelocate,
                                                         float now, const AgentPosition& positionOf,
                                                         const Probe& vehicleNear) {
    int index = NearestPathIndex(PathType::vehicles, PrevRelocate, now, true);
    if (index < 0) {
        if (!forceRelocate) return std::nullopt;
        index = 0;
    }
    PathBuilder* path = PathAt(PathType::vehicles, index, "vehicle relocation");
    if (path == nullptr) return std::nullopt;
    const Vector3 reference = ReferencePoint();
    const int n = static_cast<int>(path->WaypointObjs.size());
    const int first = path->IsReverse ? n - 1 : 0;
    const int step = path->IsReverse ? -1 : 1;
    const int end = path->IsReverse ? 0 : n;  // waypoint 0 is never used going backwards
    // The first suitable waypoint wins, not the nearest. With five waypoints the order is 0 to 4
    // forwards and 4 to 1 in reverse.
    for (int i = first; i != end; i += step) {
        WayPoint& point = path->WaypointObjs[static_cast<std::size_t>(i)];
        ReleaseStaleClaim(point, positionOf);
        if (point.TheUser != kNoAgent) continue;
        const float d = Vector3::Distance(point.position, reference);
        // Forcing lifts only the distance band of 40 to 100 m; claimed points and points with a
        // vehicle near stay excluded.
        if (!forceRelocate && !(d > kVehicleMinDistance && d < kPathReach)) continue;
        if (vehicleNear && vehicleNear(point.position)) continue;
        PrevRelocate = index;
        // A relocation at 12.0 keeps the path out of unforced picks until 13.0.
        path->UsedTimestamp = now + kPathRest;
        point.TheUser = vehicle;
        return Place(PathType::vehicles, index, point, false);
    }
    return std::nullopt;
}

std::optional<PathPlacement> PathMan::AssignClosestNpcPath(AgentId agent,
                                                           const AgentPosition& positionOf,
                                                           const Probe& obstacle, Random& rng) {
    const int index = NearestPathIndex(PathType::Npc, -1, 0.0f, false);
    if (index < 0) return std::nullopt;
    PathBuilder* path = PathAt(PathType::Npc, index, "path assignment");
    if (path == nullptr) return std::nullopt;
    const Vector3 reference = ReferencePoint();
    WayPoint* chosen =
        BestFreeWaypoint(*path, positionOf, [&](const WayPoint& point, float d, float best) {
            return d > kAssignMinDistance && d < best && !(obstacle && obstacle(point.position));
        });
    // With no suitable point the path's first waypoint is used, without the claim and obstacle
    // tests, provided it is at least 20 m away. An earlier holder loses its claim to the new
    // agent.
    if (chosen == nullptr) {
        WayPoint& start = path->WaypointObjs.front();
        if (Vector3::Distance(start.position, reference) < kAssignMinDistance) return std::nullopt;
        chosen = &start;
    }
    chosen->TheUser = agent;
    return Place(PathType::Npc, index, *chosen, rng.Range(0, 2) == 1);
}

// Draws from all non-empty paths at least 50 m away. It claims nothing, so repeated calls may
// return the same waypoint.
std::optional<PathPlacement> PathMan::GetSecondCloseNpcPathPos(Random& rng) const {
    const Vector3 reference = ReferencePoint();
    std::vector<int> far;
    for (std::size_t i = 0; i < network_.NpcPaths.size(); ++i) {
        const PathBuilder& path = network_.NpcPaths[i];
        if (!path.WaypointObjs.empty() &&
            Vector3::Distance(path.TheCenter, reference) >= kFarPathDistance)
            far.push_back(static_cast<int>(i));
    }
    if (far.empty()) return std::nullopt;
    const int index = far[static_cast<std::size_t>(rng.Range(0, static_cast<int>(far.size())))];
    const PathBuilder& path = network_.NpcPaths[static_cast<std::size_t>(index)];
    const int point = rng.Range(0, static_cast<int>(path.WaypointObjs.size()));
    return Place(PathType::Npc, index, path.WaypointObjs[static_cast<std::size_t>(point)], false);
}

// Fills waypoints from the start of the path, one agent each: five agents on three waypoints give
// three placements and a log entry. Only vehicles claim their points, with ids drawn from `nextId`
// in placement order.
void PathMan::PlaceAlongPath(PathType type, int path, int count, std::vector<PathPlacement>& out,
                             const std::function<AgentId()>& nextId, Random& rng) {
    PathBuilder* builder = PathAt(type, path, "start-up population");
    if (builder == nullptr) return;
    const int n = static_cast<int>(builder->WaypointObjs.size());
    if (count > n)
        LogOnce("start-up population: path " + builder->name + " has " + std::to_string(n) +
                " waypoints for " + std::to_string(count) + " agents");
    for (int i = 0; i < std::min(count, n); ++i) {
        WayPoint& point = builder->WaypointObjs[static_cast<std::size_t>(i)];
        const bool vehicle = type == PathType::vehicles;
        if (vehicle && nextId) point.TheUser = nextId();
        out.push_back(Place(type, path, point, !vehicle && rng.Range(0, 2) == 1));
    }
}

StartSpawnPlan PathMan::StartSpawn(const std::vector<std::string>& npcVehs,
                                   const std::function<AgentId()>& nextId, Random& rng) {
    StartSpawnPlan plan;
    const int walkers = ClosestPath(PathType::Npc, -1);
    PlaceAlongPath(PathType::Npc, walkers, kStartPedestrians, plan.pedestrians, nextId, rng);
    // Passing the walkers' path as the one to ignore keeps the cops off it. With a single path the
    // index is -1, and PathAt logs that and no cops are placed.
    PlaceAlongPath(PathType::Npc, ClosestPath(PathType::Npc, walkers), kStartCops, plan.cops,
                   nextId, rng);
    const int lane = ClosestPath(PathType::vehicles, -1);
    PlaceAlongPath(PathType::vehicles, lane, static_cast<int>(npcVehs.size()), plan.traffic, nextId,
                   rng);
    // Traffic can come out shorter than the request, so the names are cut to match and
    // trafficNames[i] belongs to traffic[i].
    plan.trafficNames.assign(npcVehs.begin(),
                             npcVehs.begin() + static_cast<std::ptrdiff_t>(plan.traffic.size()));
    PlaceAlongPath(PathType::vehicles, ClosestPath(PathType::vehicles, lane), kStartCopCars,
                   plan.copCars, nextId, rng);
    return plan;
}

// The full text is the key, so another index or count is logged separately. A problem is
// remembered even while there is no log, and is not repeated once one exists.
void PathMan::LogOnce(const std::string& problem) {
    if (!logged_.insert(problem).second || log_ == nullptr) return;
    log_->Error("Paths: " + problem);
}

}  // namespace tess
