#pragma once

#include "platform/render/draw_list.h"

namespace tess {

// What the graphics quality level buys: the sun's shadow map, how far the world is drawn and
// how many effect particles are drawn. A lower level never costs more than a higher one.
struct RenderQuality {
    int shadowMapSize = 2048;        // texels per side; 0 draws no shadows
    float shadowRadius = 90.0f;      // metres of the world the shadow map covers
    float drawDistanceScale = 1.0f;  // of the camera's far plane and layer distances
    int particleStride = 1;          // every n-th particle of each system is drawn
};

// The quality of a level of the application's list (0 the cheapest); levels beyond the list
// are clamped to it.
RenderQuality RenderQualityFor(int level);

// `view` with its far plane and layer distances scaled by the quality's draw distance.
ViewVolume LimitDrawDistance(ViewVolume view, const RenderQuality& quality);

}  // namespace tess
