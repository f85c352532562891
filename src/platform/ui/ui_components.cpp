/*
 * Connects the UI to the engine in two independent steps: one ties the names used in content to
 * component classes, the other gives a context its UI service. They share no state, and neither
 * calls the other.
 */
#include "platform/ui/ui_components.h"

#include <memory>

#include "platform/core/component_registry.h"
#include "platform/core/engine_context.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/pointer_trigger.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/ui_shapes.h"

namespace tess {

// The strings are what content refers to, so changing one breaks content that uses it, while a
// class can be renamed freely. They can differ: "Image" creates a UiImage.
void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<Canvas>("Canvas");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<SafeArea>("SafeArea");
    registry.Register<Text>("Text");
    registry.Register<UiImage>("Image");
    registry.Register<UiShapes>("Shapes");
    registry.Register<Button>("Button");
    registry.Register<Toggle>("Toggle");
    registry.Register<Slider>("Slider");
    registry.Register<Dropdown>("Dropdown");
    registry.Register<ScrollView>("ScrollView");
    registry.Register<InputField>("InputField");
    registry.Register<Joystick>("Joystick");
    registry.Register<PointerTrigger>("PointerTrigger");
    registry.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
}

// A repeated call finds the existing service and leaves it in place with its state. The context
// takes ownership of a new one.
void AddUiService(EngineContext& context) {
    if (!context.Service<UiService>()) context.AddService(std::make_unique<UiService>(context));
}

}  // namespace tess
