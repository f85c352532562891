#pragma once

#include "platform/core/behaviour.h"

namespace tess {

// The match scene's set-up cover: it hides itself once the match hub has finished its set-up.
class Loading_Setup final : public Behaviour {
public:
    void Update() override;
};

}  // namespace tess
