#pragma once

#include "platform/core/behaviour.h"

namespace tess {

class Transform;

// The houses manager as the match set-up sees it: single player starts in the owned
// active house when there is one. The houses manager implements it and puts itself into
// the hub's houseManager once it is ready.
class HouseSpawnSource : public Behaviour {
public:
    // The owned active house's spawn point, or none.
    virtual Transform* GetSpawnPos() = 0;
};

}  // namespace tess
