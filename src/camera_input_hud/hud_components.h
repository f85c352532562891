#pragma once

namespace tess {

class ComponentRegistry;

// The HUD read-outs content files may name: "HealthSlider", "Info", "HudReadOuts".
void RegisterHudComponents(ComponentRegistry& registry);

}  // namespace tess
