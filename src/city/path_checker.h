#pragma once

#include <vector>

#include "city/path_network.h"
#include "platform/core/math.h"

namespace tess {

// The volume that travels with the local player: it remembers the waypoints it passed
// recently and pulls each touched path's centre towards the player, so relocation ranks
// paths by the part near the player rather than by the whole path.
class PathChecker {
public:
    struct Passed {
        int path = 0;
        int waypoint = 0;
    };

    // A waypoint's trigger entered the checker standing at `checker`. False when the path or
    // waypoint does not exist or was already passed.
    bool OnWaypointEntered(PathNetwork& network, PathType type, int path, int waypoint,
                           const Vector3& checker);

    std::vector<Passed> AvailablePos;     // vehicle waypoints
    std::vector<Passed> AvailablePosNpc;  // pedestrian waypoints

private:
    static void DropFirstFar(std::vector<Passed>& passed, std::vector<PathBuilder>& paths,
                             const Vector3& checker, bool fromUsablePoints);
};

}  // namespace tess
