/*
 * Does the geometry and editing of waypoint paths. Edits to a single path change its waypoint list
 * and refresh the indices or centre that depend on it, while connections and headings are
 * recomputed by separate passes over the network. Connecting has to come before orienting, because
 * the last waypoint of an open path turns towards the point its connection names. Pedestrian and
 * vehicle paths are handled as separate lists, so a connection's path index refers to the list its
 * own path is in.
 */
#include "city/path_network.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tess {

namespace {

constexpr float kWaypointLift = 0.1f;

// The arguments are atan2(x, z), not the usual (y, x), so that 0 is +z and angles grow clockwise:
// a step of +x alone gives 90, a step of -x gives -90. Height is ignored, and two points above
// each other give 0.
float YawTowards(const Vector3& from, const Vector3& to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    return (dx == 0.0f && dz == 0.0f) ? 0.0f : std::atan2(dx, dz) * kRad2Deg;
}

bool Compatible(const PathBuilder& a, const PathBuilder& b) {
    if (a.WhichType == PathType::Npc && b.WhichType == PathType::Npc) return true;
    return a.WhichType == b.WhichType && a.IsForward == b.IsForward;
}

struct Nearest {
    int path = -1;
    int point = 0;
};

// The waypoint of another compatible path strictly nearest to `at`, searched within
// `startDistance`.
Nearest NearestOtherWaypoint(const std::vector<PathBuilder>& paths, std::size_t self,
                             const Vector3& at, float startDistance) {
    // Path stays -1 when nothing lies within the start distance. The comparison is strict, so at
    // equal distances the earlier path and the lower waypoint index win.
    Nearest best;
    float bestDistance = startDistance;
    for (std::size_t p = 0; p < paths.size(); ++p) {
        if (p == self || !Compatible(paths[self], paths[p])) continue;
        const std::vector<WayPoint>& points = paths[p].WaypointObjs;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float d = Vector3::Distance(points[i].position, at);
            if (d < bestDistance) {
                bestDistance = d;
                best = {static_cast<int>(p), static_cast<int>(i)};
            }
        }
    }
    return best;
}

void ConnectPaths(std::vector<PathBuilder>& paths) {
    for (std::size_t p = 0; p < paths.size(); ++p) {
        PathBuilder& path = paths[p];
        // A path without waypoints has no ends to measure from, so its connection fields keep
        // their values.
        if (path.WaypointObjs.empty()) continue;
        const Nearest last =
            NearestOtherWaypoint(paths, p, path.WaypointObjs.back().position, 1000000.0f);
        const Nearest start =
            NearestOtherWaypoint(paths, p, path.WaypointObjs.front().position, 10000000.0f);
        path.LastConnectingPath = last.path;
        path.LastConnectingPoint = last.point;
        path.StartConnectingPath = start.path;
        path.StartConnectingPoint = start.point;
    }
}

// The waypoint a connection names, or null when it names none that exists.
const WayPoint* ConnectedPoint(const std::vector<PathBuilder>& paths, int path, int point) {
    // Connections are plain indices and waypoints can be removed after they were made, so both are
    // checked against the current sizes.
    if (path < 0 || static_cast<std::size_t>(path) >= paths.size()) return nullptr;
    const std::vector<WayPoint>& points = paths[static_cast<std::size_t>(path)].WaypointObjs;
    if (point < 0 || static_cast<std::size_t>(point) >= points.size()) return nullptr;
    return &points[static_cast<std::size_t>(point)];
}

void OrientPaths(std::vector<PathBuilder>& paths) {
    for (PathBuilder& path : paths) {
        std::vector<WayPoint>& points = path.WaypointObjs;
        const std::size_t n = points.size();
        if (n == 0) continue;
        for (std::size_t i = 0; i + 1 < n; ++i)
            points[i].yaw = YawTowards(points[i].position, points[i + 1].position);
        // The last waypoint has no successor in the list. A looping path with a single point
        // cannot turn towards itself and falls through to its connection; a single point without a
        // connection keeps its yaw. The copied heading is already the new one, since the loop
        // above ran first.
        WayPoint& last = points.back();
        const WayPoint* next =
            ConnectedPoint(paths, path.LastConnectingPath, path.LastConnectingPoint);
        if (path.Looping && n > 1)
            last.yaw = YawTowards(last.position, points.front().position);
        else if (next != nullptr)
            last.yaw = YawTowards(last.position, next->position);
        else if (n > 1)
            last.yaw = points[n - 2].yaw;
    }
}

}  // namespace

// This is the middle of the extremes, not the average: x values 0, 0 and 10 give 5, so a cluster
// of waypoints does not pull the centre.
std::optional<Vector3> BoxCentre(const std::vector<const WayPoint*>& points) {
    if (points.empty()) return std::nullopt;
    Vector3 low = points.front()->position;
    Vector3 high = low;
    for (const WayPoint* p : points) {
        low = Vector3::Min(low, p->position);
        high = Vector3::Max(high, p->position);
    }
    return (low + high) * 0.5f;
}

void Recenter(PathBuilder& path) {
    std::vector<const WayPoint*> all;
    all.reserve(path.WaypointObjs.size());
    for (const WayPoint& p : path.WaypointObjs) all.push_back(&p);
    const std::optional<Vector3> centre = BoxCentre(all);
    if (!centre) {
        path.ClosePointDist = 0.0f;
        return;
    }
    path.TheCenter = *centre;
    // The search starts at 1000, which is therefore also the largest ClosePointDist a path can
    // get.
    float nearest = 1000.0f;
    for (const WayPoint* p : all)
        nearest = std::min(nearest, Vector3::Distance(*centre, p->position));
    path.ClosePointDist = nearest;
}

void Renumber(PathBuilder& path) {
    for (std::size_t i = 0; i < path.WaypointObjs.size(); ++i)
        path.WaypointObjs[i].Which = static_cast<int>(i);
}

void AddWaypoint(PathBuilder& path, const Vector3& at) {
    WayPoint point;
    point.position = at + Vector3{0.0f, kWaypointLift, 0.0f};
    path.WaypointObjs.push_back(point);
    Renumber(path);
    Recenter(path);
}

// The remaining waypoints keep their indices, so no renumbering is needed. When the last one goes,
// Recenter leaves TheCenter as it was and sets ClosePointDist to 0.
void RemoveLast(PathBuilder& path) {
    if (path.WaypointObjs.empty()) return;
    path.WaypointObjs.pop_back();
    Recenter(path);
}

// TheCenter and ClosePointDist keep their values, and so do the connections other paths have to
// this one; ConnectedPoint turns those down while the list is empty.
void Clear(PathBuilder& path) {
    path.WaypointObjs.clear();
    path.StartConnectingPath = -1;
    path.StartConnectingPoint = 0;
    path.LastConnectingPath = -1;
    path.LastConnectingPoint = 0;
}

// The centre does not depend on order, so it needs no update. Headings move along with their
// waypoints, and the start and last connections are not swapped.
void ReverseWaypoints(PathBuilder& path) {
    std::reverse(path.WaypointObjs.begin(), path.WaypointObjs.end());
    Renumber(path);
}

void SetupConnectingPoints(PathNetwork& network) {
    ConnectPaths(network.NpcPaths);
    ConnectPaths(network.VehPaths);
}

void OrientWaypoints(PathNetwork& network) {
    OrientPaths(network.NpcPaths);
    OrientPaths(network.VehPaths);
}

void RecenterAll(PathNetwork& network) {
    for (PathBuilder& p : network.NpcPaths) Recenter(p);
    for (PathBuilder& p : network.VehPaths) Recenter(p);
}

}  // namespace tess
