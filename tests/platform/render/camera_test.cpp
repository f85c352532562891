#include <gtest/gtest.h>

#include "platform/core/engine_context.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace tess {
namespace {

struct ProjectionCase {
    Vector3 cameraEuler;
    Vector3 world;
    Vector2 expectedPixel;
};

class CameraProjection : public ::testing::Test {
protected:
    Camera& MakeCamera(const Vector3& euler) {
        GameObject& object = context.CreateObject("Cam");
        object.GetTransform().SetPosition({0, 0, 0});
        object.GetTransform().SetRotation(Quaternion::Euler(euler));
        Camera& camera = object.AddComponent<Camera>();
        camera.fieldOfView = 90.0f;
        camera.pixelSize = {200.0f, 100.0f};
        return camera;
    }
    EngineContext context;
};

TEST_F(CameraProjection, PlacesPointsOnTheScreenFromTheBottomLeft) {
    // With a 90 degree vertical view the top edge at 1 m is 1 m up, the right edge 2 m across.
    const ProjectionCase cases[] = {
        {{0, 0, 0}, {0, 0, 5}, {100, 50}},
        {{0, 0, 0}, {0, 1, 1}, {100, 100}},
        {{0, 0, 0}, {-2, -1, 1}, {0, 0}},
        {{0, 90, 0}, {5, 0, 0}, {100, 50}},   // turned right, looking along +x
        {{0, 90, 0}, {1, 0, -1}, {150, 50}},  // what was on the left is now on the right
    };
    for (const ProjectionCase& c : cases) {
        Camera& camera = MakeCamera(c.cameraEuler);
        const Vector3 screen = camera.WorldToScreenPoint(c.world);
        EXPECT_NEAR(screen.x, c.expectedPixel.x, 1e-3f);
        EXPECT_NEAR(screen.y, c.expectedPixel.y, 1e-3f);
        EXPECT_GT(screen.z, 0.0f);
        const Vector3 back = camera.ScreenToWorldPoint(screen);
        EXPECT_NEAR((back - c.world).Magnitude(), 0.0f, 1e-3f);
    }
}

TEST_F(CameraProjection, PointsBehindTheCameraHaveNoPositiveDepth) {
    Camera& camera = MakeCamera({0, 0, 0});
    EXPECT_LE(camera.WorldToScreenPoint({0, 0, -3}).z, 0.0f);
}

}  // namespace
}  // namespace tess
