/*
 * Reacts to a waypoint touching the volume around the player. The waypoint joins a list of recent
 * ones, at most one far entry leaves that list, and the touched path's centre moves to the
 * waypoints around the one entered. Vehicle paths also keep UsablePoints, whose last two entries
 * give the direction of travel. Entries are index pairs into the network, so they hold only while
 * its paths and waypoints keep their places.
 */
#include "city/path_checker.h"

#include <algorithm>

namespace tess {

namespace {

constexpr float kForgetDistance = 25.0f;
constexpr float kVehicleCentreReach = 50.0f;
constexpr float kNpcCentreReach = 25.0f;

bool Contains(const std::vector<PathChecker::Passed>& passed, int path, int waypoint) {
    return std::any_of(passed.begin(), passed.end(), [&](const PathChecker::Passed& p) {
        return p.path == path && p.waypoint == waypoint;
    });
}

void CentreNear(PathBuilder& path, const Vector3& at, float reach) {
    std::vector<const WayPoint*> near;
    for (const WayPoint& p : path.WaypointObjs)
        if (Vector3::Distance(p.position, at) < reach) near.push_back(&p);
    if (const std::optional<Vector3> centre = BoxCentre(near)) path.TheCenter = *centre;
}

}  // namespace

// Removes one entry at most: the oldest that is too far, not the farthest.
void PathChecker::DropFirstFar(std::vector<Passed>& passed, std::vector<PathBuilder>& paths,
                               const Vector3& checker, bool fromUsablePoints) {
    const auto far = std::find_if(passed.begin(), passed.end(), [&](const Passed& p) {
        const WayPoint& point = paths[static_cast<std::size_t>(p.path)]
                                    .WaypointObjs[static_cast<std::size_t>(p.waypoint)];
        return Vector3::Distance(point.position, checker) > kForgetDistance;
    });
    if (far == passed.end()) return;
    if (fromUsablePoints) {
        // The path's own list is trimmed first, because erasing from `passed` invalidates `far`.
        std::vector<int>& usable = paths[static_cast<std::size_t>(far->path)].UsablePoints;
        const auto it = std::find(usable.begin(), usable.end(), far->waypoint);
        if (it != usable.end()) usable.erase(it);
    }
    passed.erase(far);
}

bool PathChecker::OnWaypointEntered(PathNetwork& network, PathType type, int path, int waypoint,
                                    const Vector3& checker) {
    std::vector<PathBuilder>& paths = network.Of(type);
    if (path < 0 || static_cast<std::size_t>(path) >= paths.size()) return false;
    PathBuilder& builder = paths[static_cast<std::size_t>(path)];
    if (waypoint < 0 || static_cast<std::size_t>(waypoint) >= builder.WaypointObjs.size())
        return false;
    const bool vehicle = type == PathType::vehicles;
    std::vector<Passed>& passed = vehicle ? AvailablePos : AvailablePosNpc;
    // A remembered waypoint does not count again until it has been dropped.
    if (Contains(passed, path, waypoint)) return false;
    passed.push_back({path, waypoint});
    const WayPoint& entered = builder.WaypointObjs[static_cast<std::size_t>(waypoint)];
    if (vehicle) {
        builder.UsablePoints.push_back(waypoint);
        const std::size_t n = builder.UsablePoints.size();
        if (n >= 2) {
            const int before = builder.UsablePoints[n - 2];
            // Entering number 4 after 3 gives true, 3 after 4 gives false; NewRelocateVehicle then
            // searches from the matching end.
            builder.IsReverse =
                entered.Which >= builder.WaypointObjs[static_cast<std::size_t>(before)].Which;
        }
    }
    // Dropping follows the direction test, so the previous point still counts there when it is
    // already far.
    DropFirstFar(passed, paths, checker, vehicle);
    CentreNear(builder, entered.position, vehicle ? kVehicleCentreReach : kNpcCentreReach);
    return true;
}

}  // namespace tess
