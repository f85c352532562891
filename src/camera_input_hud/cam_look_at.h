#pragma once

#include "platform/core/behaviour.h"

namespace tess {

// Turns its object to face the main camera every frame (name tags and other billboards).
class CamLookAt final : public Behaviour {
public:
    void LateUpdate() override;
};

}  // namespace tess
