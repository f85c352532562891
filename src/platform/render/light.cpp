/*
 * Passes the fields of the sun and the scene look to a visitor by name.
 */
#include "platform/render/light.h"

namespace tess {

void Light::VisitFields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("intensity", intensity);
    v.Field("shadows", shadows);
    v.Field("shadowStrength", shadowStrength);
}

// RenderSettings forwards its VisitFields here, so a field added to this list reaches its visitors
// as well.
void SceneLook::VisitLook(FieldVisitor& v) {
    v.Field("ambientLight", ambientLight);
    v.Field("fog", fog);
    v.Field("fogColor", fogColor);
    v.Field("fogDensity", fogDensity);
    v.Field("underwaterFogColor", underwaterFogColor);
    v.Field("underwaterFogDensity", underwaterFogDensity);
    v.Field("skyZenithColor", skyZenithColor);
    v.Field("skyHorizonColor", skyHorizonColor);
}

}  // namespace tess
