#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace tess {

class Player;

struct AimRay {
    Vector3 origin;
    Vector3 direction;
};

// The human player's shot ray: through the centre of the gameplay camera's view; without a
// camera rig, the character's line of sight from its muzzle helper along its facing.
AimRay PlayerAimRay(const Player& shooter);
// Where a human player's shot that hits nothing ends: `range` along the rig's aim.
Vector3 PlayerMissPoint(const Player& shooter, const AimRay& aim, float range);
// The layers the rig's guns shoot through, or `fallback` without a rig.
std::uint32_t ShotIgnoreLayers(const Player& shooter, std::uint32_t fallback);

}  // namespace tess
