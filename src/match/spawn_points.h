#pragma once

#include <vector>

#include "platform/core/engine_object.h"

namespace tess {

class Log;
class Transform;

// The spawn point at `index`; an index beyond the list wraps around (and is logged), so a
// world with fewer points than players still places everyone. None for an empty list.
Transform* WrappedSpawnPoint(const std::vector<Ref<Transform>>& points, int index, Log& log);

}  // namespace tess
