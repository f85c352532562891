#pragma once

#include <string>
#include <string_view>

namespace tess {

class EngineContext;
class GameObject;

// Operating the UI from scripts and tests the way a player would.

// The UI object on a live canvas named `name`, or matched by the end of its path
// ("Settings/Close"); the topmost one when several match. Null when none is laid out.
GameObject* FindWidget(const EngineContext& context, std::string_view name);

// Taps the widget's centre through the normal pointer path, so a covered, hidden or
// non-interactable widget is not pressed. False with the reason in `error` otherwise.
bool TapWidget(EngineContext& context, std::string_view name, std::string* error = nullptr);

// Focuses the named input field, types `text` at its caret and, with `submit`, ends the edit
// as the Return key does. False with the reason when there is no such live field.
bool TypeIntoField(EngineContext& context, std::string_view name, std::string_view text,
                   bool submit, std::string* error = nullptr);

// Opens the named dropdown and taps option `index` in its list.
bool ChooseDropdownOption(EngineContext& context, std::string_view name, int index,
                          std::string* error = nullptr);

// What a reader sees on the named widget: a Text's text without markup, an input field's
// text, a dropdown's caption; "" when there is none.
std::string WidgetText(const EngineContext& context, std::string_view name);

}  // namespace tess
