/*
 * Finds widgets by name in the current layout and operates them from code. The other functions
 * here start from FindWidget. Taps and dropdown choices go to the UI service as a press and
 * release at one point under a reserved pointer id, while typing calls the input field directly.
 * Functions that act return false with an optional message on failure; the lookups return null or
 * an empty string.
 */
#include "platform/ui/ui_driver.h"

#include <vector>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_service.h"

namespace tess {

namespace {

// A pointer id no real finger uses.
constexpr int kScriptPointer = 1 << 20;

// Whether the object's path ends with the '/'-separated names of `path`.
bool PathEndsWith(const GameObject& object, std::string_view path) {
    // Matches from the last name upwards: for "Settings/Close" the object must be named Close and
    // its parent Settings. Ancestors above that are not compared, so a short path may fit several
    // objects.
    const GameObject* o = &object;
    while (!path.empty()) {
        // The path names more levels than the object has ancestors.
        if (!o) return false;
        const std::size_t slash = path.rfind('/');
        const std::string_view last =
            slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (o->Name() != last) return false;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
        const Transform* parent = o->GetTransform().Parent();
        o = parent ? &parent->Object() : nullptr;
    }
    return true;
}

// Returns false so that a caller can report and leave in one statement; a null error just discards
// the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

GameObject* FindWidget(const EngineContext& context, std::string_view name) {
    const UiService* ui = UiOf(context);
    if (!ui || name.empty()) return nullptr;
    // Held in a local so the node list stays alive while the loop walks it.
    const UiLayout layout = ui->Layout();
    const std::vector<UiNode>& nodes = layout.Nodes();
    // Walked from the back, so the topmost match is found first.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (PathEndsWith(*it->object, name)) return it->object;
    }
    return nullptr;
}

bool TapWidget(EngineContext& context, std::string_view name, std::string* error) {
    UiService* ui = UiOf(context);
    if (!ui) return Fail(error, "no UI service");
    GameObject* widget = FindWidget(context, name);
    if (!widget) return Fail(error, "no UI object \"" + std::string(name) + "\" on a live canvas");
    const std::optional<UiRect> rect = ui->ScreenRectOf(*widget);
    if (!rect || rect->Empty()) return Fail(error, "\"" + std::string(name) + "\" has no area");
    const Vector2 at = rect->Center();
    GameObject* hit = ui->ObjectAt(at);
    // The tap counts when it lands on the widget (or inside it), or goes where a press on
    // the widget would go (a label's button).
    bool reaches = false;
    // Climbs from the object hit to the root, so landing on a child of the widget counts as
    // reaching it.
    for (GameObject* o = hit; o && !reaches;) {
        reaches = o == widget;
        const Transform* parent = o->GetTransform().Parent();
        o = parent ? &parent->Object() : nullptr;
    }
    UiBehaviour* handler = FindPointerHandler(widget);
    // A label that lets the pointer through is never hit itself. Tapping it hits the button
    // behind, and both lead to the same handler. The null checks keep two missing handlers from
    // counting as a match.
    reaches = reaches || (hit && handler && FindPointerHandler(hit) == handler);
    if (!reaches) {
        return Fail(error, "\"" + std::string(name) + "\" is covered" +
                               (hit ? " by \"" + hit->Name() + "\"" : " or does not take taps"));
    }
    // Press and release share the id and the position, so the service sees one press that never
    // moved.
    ui->PointerDown(kScriptPointer, at);
    ui->PointerUp(kScriptPointer, at);
    return true;
}

bool TypeIntoField(EngineContext& context, std::string_view name, std::string_view text,
                   bool submit, std::string* error) {
    GameObject* widget = FindWidget(context, name);
    InputField* field = widget ? widget->GetComponent<InputField>() : nullptr;
    if (!field || !field->IsActiveAndEnabled())
        return Fail(error, "no input field \"" + std::string(name) + "\" on a live canvas");
    // Checked by hand because the calls below go straight to the field and not through pointer
    // handling.
    if (!field->IsInteractable())
        return Fail(error, "\"" + std::string(name) + "\" is not interactable");
    // Focus comes before the insert, since the text goes in at the field's caret.
    field->ActivateInputField();
    field->InsertText(text);
    if (submit) field->DeactivateInputField(true);
    return true;
}

bool ChooseDropdownOption(EngineContext& context, std::string_view name, int index,
                          std::string* error) {
    UiService* ui = UiOf(context);
    GameObject* widget = FindWidget(context, name);
    Dropdown* dropdown = widget ? widget->GetComponent<Dropdown>() : nullptr;
    if (!ui || !dropdown)
        return Fail(error, "no dropdown \"" + std::string(name) + "\" on a live canvas");
    // Checked before the tap, so a bad index fails without opening the list.
    if (index < 0 || index >= static_cast<int>(dropdown->Options().size()))
        return Fail(error, "\"" + std::string(name) + "\" has no option " + std::to_string(index));
    // A list already open is not tapped again. Otherwise TapWidget opens it and supplies the error
    // when it cannot.
    if (!dropdown->IsExpanded() && !TapWidget(context, name, error)) return false;
    const std::optional<UiRect> rect = ui->ScreenRectOf(*widget);
    // A tap that was delivered does not prove the list opened, so its state is read again before
    // an option is pressed.
    if (!rect || !dropdown->IsExpanded())
        return Fail(error, "\"" + std::string(name) + "\" did not open");
    const Vector2 at = dropdown->OptionRects(*rect)[static_cast<std::size_t>(index)].Center();
    ui->PointerDown(kScriptPointer, at);
    ui->PointerUp(kScriptPointer, at);
    return true;
}

std::string WidgetText(const EngineContext& context, std::string_view name) {
    const GameObject* widget = FindWidget(context, name);
    if (!widget) return {};
    // The first component found decides, with Text ahead of the others. A field's text is returned
    // as it stands, while a caption is stripped of markup.
    if (const Text* text = widget->GetComponent<Text>()) return text->DisplayedText();
    if (const InputField* field = widget->GetComponent<InputField>()) return field->GetText();
    if (const Dropdown* dropdown = widget->GetComponent<Dropdown>())
        return StripRichText(dropdown->CaptionText());
    return {};
}

}  // namespace tess
