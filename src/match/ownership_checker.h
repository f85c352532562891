#pragma once

#include "platform/core/behaviour.h"

namespace tess {

// Removes its networked object for every member as soon as this member owns it: objects
// that must not outlive their creator hand themselves over and vanish.
class OwnershipChecker final : public Behaviour {
public:
    void Update() override;
};

}  // namespace tess
