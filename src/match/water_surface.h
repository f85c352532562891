#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/math.h"

namespace tess {

class GameObject;
class Prefs;

// Scrolls the texture of the renderer on its object (the cheap water's flow).
class TextureScroller final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    Vector2 speed{0.02f, 0.01f};  // texture widths per second
};

// Picks the look of a body of water from the "WaterType" setting at its first frame:
// 0 (the default) shows the cheap surface with its scrolling texture and hides the fine
// one; any other value turns the cheap one's renderer and scroller off and shows the
// fine one.
class WaterSurface final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;

    // The preference store to read when not the engine's: by default the PrefsService's
    // store, else the context's Prefs instance (contexts assembled by hand); with none,
    // the setting reads as 0.
    void SetPrefs(Prefs* prefs) { prefs_ = prefs; }
    // Applies a "WaterType" value now (Start does this with the stored one).
    void Apply(int waterType);

    Ref<GameObject> PerformantWater;
    Ref<GameObject> BeautifulWater;

private:
    Prefs* prefs_ = nullptr;  // not owned
};

}  // namespace tess
