/*
 * Checks that quality settings grow no dearer as the level drops, that levels out of range take
 * the nearest end of the list, and that the draw distance scale reaches the view volume handed to
 * LimitDrawDistance.
 */
#include "platform/render/render_quality.h"

#include <gtest/gtest.h>

#include "platform/core/application.h"

namespace tess {
namespace {

TEST(RenderQuality, ALowerLevelNeverCostsMoreAndLevelsOutsideTheListAreClamped) {
    for (int level = 1; level < Application::kQualityLevelCount; ++level) {
        SCOPED_TRACE(level);
        const RenderQuality lower = RenderQualityFor(level - 1);
        const RenderQuality higher = RenderQualityFor(level);
        EXPECT_LE(lower.shadowMapSize, higher.shadowMapSize);
        EXPECT_LE(lower.shadowRadius, higher.shadowRadius);
        EXPECT_LE(lower.drawDistanceScale, higher.drawDistanceScale);
        // Runs the other way from the fields above: the lower level must have the larger or equal
        // stride.
        EXPECT_GE(lower.particleStride, higher.particleStride);
    }
    // Below the range, -3 gives level 0; above it, 99 gives the last level.
    EXPECT_EQ(RenderQualityFor(-3).shadowMapSize, RenderQualityFor(0).shadowMapSize);
    EXPECT_EQ(RenderQualityFor(99).shadowMapSize,
              RenderQualityFor(Application::kQualityLevelCount - 1).shadowMapSize);
    // The finest level keeps the camera's own distances.
    EXPECT_EQ(RenderQualityFor(99).drawDistanceScale, 1.0f);
}

TEST(RenderQuality, TheDrawDistanceScalesTheFarPlaneAndEveryLayerDistance) {
    ViewVolume view;
    view.farClip = 1000.0f;
    view.layerCullDistances[14] = 200.0f;
    RenderQuality quality;
    quality.drawDistanceScale = 0.5f;
    const ViewVolume limited = LimitDrawDistance(view, quality);
    EXPECT_FLOAT_EQ(limited.farClip, 500.0f);
    EXPECT_FLOAT_EQ(limited.layerCullDistances[14], 100.0f);
    // Zero marks a layer without a distance of its own, and scaling must leave it zero.
    EXPECT_FLOAT_EQ(limited.layerCullDistances[0], 0.0f) << "an unset layer stays unset";
}

}  // namespace
}  // namespace tess
