#pragma once

#include "platform/core/math.h"
#include "player/player_parts.h"

namespace tess {

// A remote copy farther than this from its streamed position jumps there instead of gliding
// (late joiners, respawns, relocations).
inline constexpr float kNetworkTransSnapDistance = 5.0f;

struct TransPose {
    Vector3 Position;
    Quaternion Rotation;
};

// One frame of a remote copy's pose toward its streamed position and Euler rotation: across
// the ground at 5 per second of the remaining distance, up and down four times as fast (steps
// and jumps must not lag), and turning at 5 per second.
TransPose FollowNetworkTrans(const TransPose& current, const NetworkTrans& target, float deltaTime);

}  // namespace tess
