/*
 * Applies a brake light event to the scene by switching objects and setting lamp emission,
 * skipping empty references.
 */
#include "vehicles/brake_light.h"

#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"

namespace tess {

void LightEvent::VisitFields(FieldVisitor& v) {
    v.Field("Show", Show);
    v.Field("Hide", Hide);
    v.Field("Lamps", Lamps);
    v.Field("Glow", Glow);
    v.Field("GlowColor", GlowColor);
}

void LightEvent::Fire() const {
    for (const Ref<GameObject>& entry : Show) {
        if (GameObject* object = entry.Get()) object->SetActive(true);
    }
    // Hiding comes after showing, so an object in both lists ends up inactive.
    for (const Ref<GameObject>& entry : Hide) {
        if (GameObject* object = entry.Get()) object->SetActive(false);
    }
    for (const Ref<MeshRenderer>& entry : Lamps) {
        MeshRenderer* lamp = entry.Get();
        if (!lamp) continue;
        // A lamp keeps this glow until another event lists it, so the off event must name the same
        // lamps.
        lamp->hasEmission = Glow;
        lamp->emissionColor = GlowColor;
    }
}

void BrakeLight::VisitFields(FieldVisitor& v) {
    v.Field("_LightOff", _LightOff);
    v.Field("_LightOn", _LightOn);
}

}  // namespace tess
