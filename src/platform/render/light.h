#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

// The sun: a directional light shining along its object's forward axis. The renderer
// uses the first enabled one it finds (and a default sun when a scene has none).
class Light final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.75f;  // 0 no darkening, 1 shadowed parts get ambient only
};

// Scene-wide look: ambient light, fog and sky colours, as plain values the renderer copies.
struct SceneLook {
    void VisitLook(FieldVisitor& v);

    Color ambientLight{0.42f, 0.46f, 0.52f, 1.0f};
    bool fog = true;
    Color fogColor{0.70f, 0.78f, 0.86f, 1.0f};
    float fogDensity = 0.0022f;  // exponential-squared, per metre
    // A camera under a water surface sees this instead.
    Color underwaterFogColor{0.06f, 0.24f, 0.30f, 1.0f};
    float underwaterFogDensity = 0.09f;
    Color skyZenithColor{0.22f, 0.44f, 0.78f, 1.0f};
    Color skyHorizonColor{0.72f, 0.82f, 0.92f, 1.0f};
};

// The scene's look, set by a designer. One per scene at most; without one the renderer
// uses the defaults of SceneLook.
class RenderSettings final : public Behaviour, public SceneLook {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override { VisitLook(v); }
};

}  // namespace tess
