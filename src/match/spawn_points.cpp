/*
 * Maps any integer to a valid slot of a spawn list by remainder, and logs when the index had to
 * change.
 */
#include "match/spawn_points.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace tess {

Transform* WrappedSpawnPoint(const std::vector<Ref<Transform>>& points, int index, Log& log) {
    if (points.empty()) return nullptr;
    const int count = static_cast<int>(points.size());
    int wrapped = index % count;
    // In C++ the remainder keeps the sign of the index: with 4 points, -1 stays -1 and becomes 3
    // here.
    if (wrapped < 0) wrapped += count;
    if (wrapped != index) {
        log.Info("Spawn position " + std::to_string(index) + " beyond " + std::to_string(count) +
                 " positions; using " + std::to_string(wrapped));
    }
    return points[static_cast<std::size_t>(wrapped)].Get();
}

}  // namespace tess
