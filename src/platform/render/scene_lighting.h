#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/light.h"
#include "platform/render/matrix4.h"

namespace tess {

class Camera;
class EngineContext;

// The sun and the scene-wide look for one frame.
struct FrameLighting {
    Vector3 sunDirection;  // the way the light travels (unit)
    Color sunColor;        // colour times intensity
    bool shadows = true;
    float shadowStrength = 0.75f;
    SceneLook settings;  // the scene's RenderSettings, or the defaults
};

// The first enabled Light and RenderSettings of the loaded scenes; a default sun (high in
// the south-east sky) and default settings when there are none.
FrameLighting ReadLighting(EngineContext& context);

// The fog a camera sees: none when its fog is off, thick and blue-green under water.
struct FogState {
    Color color;
    float density = 0.0f;
};
FogState FogFor(const SceneLook& settings, bool cameraFog, bool underwater);

// Whether a point lies inside a body of water: below one of the water surfaces among the
// items (planes of a water material) and above that volume's bottom.
bool IsUnderWater(const std::vector<RenderItem>& items, const Vector3& point);

// The sun's orthographic view of a square `radius` metres around a focus point, moved in
// whole shadow-map texels so that shadows do not crawl as the camera moves.
Matrix4x4 FitShadowView(const Vector3& focus, const Vector3& sunDirection, float radius,
                        int resolution);

}  // namespace tess
