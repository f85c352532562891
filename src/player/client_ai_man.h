#pragma once

#include "platform/core/math.h"
#include "player/move_step.h"

namespace tess {

// A remote copy's capsule: the copy is never moved by its controller, so its capsule only
// has to stand where the owner's body is.
inline constexpr CapsuleShape kRemoteStandingCapsule{1.8f, {0.0f, 0.0f, 0.0f}};
inline constexpr CapsuleShape kRemoteCrouchingCapsule{1.0f, {0.0f, -0.3f, 0.0f}};

struct MotionInput {
    float X = 0.0f;
    float V = 0.0f;
};

// A remote copy's movement input, read back from how far it moved in its own axes since the
// last frame: the walk animation then matches what the owner did without the owner's input.
MotionInput InputFromMotion(const MotionInput& current, const Vector3& localDisplacement,
                            float deltaTime);

}  // namespace tess
