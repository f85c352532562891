/*
 * Switches siren lights in turn behind a time gate, and rotates objects by a speed scaled to the
 * frame time.
 */
#include "vehicles/siren_light.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"

namespace tess {

void SirenLight::VisitFields(FieldVisitor& v) {
    v.Field("TheLights", TheLights);
    v.Field("Rate", Rate);
}

void SirenLight::Update() {
    const double now = Context().Time().Time();
    if (timestamp > now || TheLights.empty()) return;
    const auto light = [this](int index) -> GameObject* {
        // TheLights is filled from content and whichLight is public, so a stale index must yield
        // no light.
        if (index < 0 || index >= static_cast<int>(TheLights.size())) return nullptr;
        return TheLights[static_cast<std::size_t>(index)].Get();
    };
    if (GameObject* current = light(whichLight)) current->SetActive(false);
    // With three lights the index runs 0, 1, 2, 0.
    whichLight = whichLight + 1 >= static_cast<int>(TheLights.size()) ? 0 : whichLight + 1;
    if (GameObject* next = light(whichLight)) next->SetActive(true);
    timestamp = now + Rate;
}

void Rotate::Update() {
    GetTransform().Rotate(speed * Context().Time().DeltaTime());
}

}  // namespace tess
