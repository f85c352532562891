#pragma once

#include "platform/core/behaviour.h"

namespace tess {

// A subsystem that the match set-up switches on or off by a mode flag (the map camera, the
// cash manager, the radio, the fuel read-out). Those behaviours implement it.
class ModeSwitchable : public Behaviour {
public:
    virtual void Activate(bool on) = 0;
};

}  // namespace tess
