/*
 * Turns a leaving speed into a throw: 5 m/s gives force 10.
 */
#include "vehicles/exit_ragdoll.h"

namespace tess {

namespace {

constexpr float kSteppingOutSpeed = 2.0f;
constexpr float kForcePerSpeed = 2.0f;

}  // namespace

std::optional<ExitRagdoll> ExitRagdollFor(float speed) {
    // Written as a negation so that NaN also gives none.
    if (!(speed > kSteppingOutSpeed)) return std::nullopt;
    ExitRagdoll ragdoll;
    ragdoll.force = kForcePerSpeed * speed;
    return ragdoll;
}

}  // namespace tess
