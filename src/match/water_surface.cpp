/*
 * Scrolls a texture offset over time and switches between two water objects by a stored setting.
 * WaterSurface reads the setting once in Start and passes it to Apply, which turns the cheap
 * object's renderer and TextureScroller on or off together and does the opposite to the fine
 * object.
 */
#include "match/water_surface.h"

#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/core/fields.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/prefs.h"
#include "platform/storage/prefs_service.h"

namespace tess {

void TextureScroller::VisitFields(FieldVisitor& v) {
    v.Field("speed", speed);
}

void TextureScroller::Update() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer) return;
    const float dt = Context().Time().DeltaTime();
    Vector2& offset = renderer->textureOffset;
    // Kept in [0, 1) so precision does not wear away over a long match.
    offset.x = offset.x + speed.x * dt - std::floor(offset.x + speed.x * dt);
    // floor rounds towards minus infinity, so negative speeds wrap too: 0.005 - 0.01 is -0.005,
    // which becomes 0.995.
    offset.y = offset.y + speed.y * dt - std::floor(offset.y + speed.y * dt);
}

void WaterSurface::VisitFields(FieldVisitor& v) {
    v.Field("PerformantWater", PerformantWater);
    v.Field("BeautifulWater", BeautifulWater);
}

void WaterSurface::Start() {
    const Prefs* prefs = prefs_;
    if (!prefs) {
        PrefsService* service = Context().Service<PrefsService>();
        prefs = service ? &service->Store() : Context().Instance<Prefs>();
    }
    Apply(prefs ? prefs->GetInt("WaterType", 0) : 0);
}

void WaterSurface::Apply(int waterType) {
    const bool performant = waterType == 0;
    if (GameObject* cheap = PerformantWater.Get()) {
        // Just these two components are switched; the cheap object itself stays active, unlike the
        // fine one below.
        if (auto* renderer = cheap->GetComponent<MeshRenderer>()) renderer->SetEnabled(performant);
        if (auto* scroller = cheap->GetComponent<TextureScroller>())
            scroller->SetEnabled(performant);
    }
    if (GameObject* fine = BeautifulWater.Get()) fine->SetActive(!performant);
}

}  // namespace tess
