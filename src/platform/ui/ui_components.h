#pragma once

namespace tess {

class ComponentRegistry;
class EngineContext;

// The UI component kinds content files may name: "Canvas", "RectTransform", "SafeArea",
// "Text", "Image", "Button", "Toggle", "Slider", "Dropdown", "ScrollView", "InputField",
// "Joystick", "PointerTrigger", "VerticalLayoutGroup", "HorizontalLayoutGroup".
void RegisterUiComponents(ComponentRegistry& registry);

// Adds the UI service to a context (once).
void AddUiService(EngineContext& context);

}  // namespace tess
