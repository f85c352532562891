#pragma once

#include <optional>

namespace tess {

// The ragdoll of a character leaving a vehicle that moves at `speed` m/s.
struct ExitRagdoll {
    float force = 0.0f;
    float realisticTime = 1.0f;
    float bodyDirection = 1.0f;
};

// None at 2 m/s or less: the character simply steps out. Faster, it is thrown along the way
// of travel with twice the speed as force.
std::optional<ExitRagdoll> ExitRagdollFor(float speed);

}  // namespace tess
