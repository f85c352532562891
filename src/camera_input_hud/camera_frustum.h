#pragma once

#include <array>

#include "platform/core/math.h"

namespace tess {

class Camera;
struct Bounds;

// A plane whose normal points into the view: a point p is inside when
// Dot(normal, p) + distance >= 0.
struct FrustumPlane {
    Vector3 normal;
    float distance = 0.0f;
};

// Left, right, bottom, top, near and far planes of a camera's view, from its object's pose,
// field of view, aspect and clip planes.
std::array<FrustumPlane, 6> CalculateFrustumPlanes(const Camera& camera);
// True unless the box lies wholly outside one of the planes (conservative near the corners).
bool TestPlanesAABB(const std::array<FrustumPlane, 6>& planes, const Bounds& box);

}  // namespace tess
