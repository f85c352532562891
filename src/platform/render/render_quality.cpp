/*
 * Maps a quality level to a row of a fixed table, clamping levels outside it to the nearest end,
 * and scales a camera's view distances by that row.
 */
#include "platform/render/render_quality.h"

#include <algorithm>
#include <array>

#include "platform/core/application.h"

namespace tess {

namespace {

// The three highest levels look alike: the game's settings offer levels 0, 2 and 5.
constexpr std::array<RenderQuality, Application::kQualityLevelCount> kLevels = {{
    {0, 0.0f, 0.5f, 4},
    {1024, 60.0f, 0.7f, 2},
    {1024, 75.0f, 0.85f, 1},
    {2048, 90.0f, 1.0f, 1},
    {2048, 90.0f, 1.0f, 1},
    {2048, 90.0f, 1.0f, 1},
}};

}  // namespace

RenderQuality RenderQualityFor(int level) {
    return kLevels[static_cast<std::size_t>(
        std::clamp(level, 0, static_cast<int>(kLevels.size()) - 1))];
}

// `view` is taken by value, so the caller's stays unscaled. Level 0 halves a far plane of 1000 to
// 500.
ViewVolume LimitDrawDistance(ViewVolume view, const RenderQuality& quality) {
    view.farClip *= quality.drawDistanceScale;
    for (float& distance : view.layerCullDistances) distance *= quality.drawDistanceScale;
    return view;
}

}  // namespace tess
