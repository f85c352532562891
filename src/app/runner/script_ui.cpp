/*
 * Turns the UI part of a script entry into ScriptEvent lists, and later replays those lists
 * against the live UI. Reading checks the shape of the values only; whether a named widget exists
 * is found out when the step is applied. A bad value stops the reading with a message, while a
 * step that fails during replay is logged and the next one still runs.
 */
#include "app/runner/script_ui.h"

#include "app/runner/runner_script.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_driver.h"

namespace tess {

namespace {

bool ReadTaps(const nlohmann::json& value, ScriptEvent& event, std::string& error) {
    if (!value.is_array()) {
        error = "\"tap\" must be a list of widget names";
        return false;
    }
    for (const auto& name : value) {
        if (!name.is_string() || name.get<std::string>().empty()) {
            error = "\"tap\" needs widget names, got " + name.dump();
            return false;
        }
        // Names before a bad one have already been added when the function fails, so a caller must
        // not use the event once an error is set.
        event.tap.push_back(name.get<std::string>());
    }
    return true;
}

bool ReadTyping(const nlohmann::json& value, ScriptEvent& event, std::string& error) {
    if (!value.is_object()) {
        error = "\"type\" must map input field names to text";
        return false;
    }
    // A JSON object in this library iterates in key order, not file order: fields written as "b",
    // "a" are typed into as "a", "b". Put steps whose order matters in separate entries.
    for (const auto& [field, text] : value.items()) {
        if (!text.is_string()) {
            error = "\"type\" into \"" + field + "\" needs a text";
            return false;
        }
        event.type.emplace_back(field, text.get<std::string>());
    }
    return true;
}

bool ReadChoices(const nlohmann::json& value, ScriptEvent& event, std::string& error) {
    if (!value.is_object()) {
        error = "\"choose\" must map dropdown names to option indices";
        return false;
    }
    for (const auto& [dropdown, index] : value.items()) {
        // The range is checked as long long before narrowing to int, so a huge number cannot wrap
        // into a valid index. 10000 passes; 10001, -1 and 2.0 are refused.
        if (!index.is_number_integer() || index.get<long long>() < 0 ||
            index.get<long long>() > 10000) {
            error = "\"choose\" on \"" + dropdown + "\" needs an option index";
            return false;
        }
        event.choose.emplace_back(dropdown, index.get<int>());
    }
    return true;
}

// A tap on a disabled button or toggle does nothing, as for a player; the script's log says
// so. A widget without a selectable part takes the tap wherever it goes.
bool Interactable(const EngineContext& context, std::string_view name) {
    const GameObject* widget = FindWidget(context, name);
    const Selectable* selectable = widget ? widget->GetComponent<Selectable>() : nullptr;
    // A name that matches no widget also counts as interactable here, which leaves the outcome to
    // TapWidget.
    return !selectable || selectable->IsInteractable();
}

}  // namespace

bool ReadScriptUiStep(const std::string& key, const nlohmann::json& value, ScriptEvent& event,
                      std::string& error) {
    if (key == "tap") {
        // The reader's result is dropped on purpose: true from this function means the key was
        // recognised, and a malformed value shows only in the error text.
        ReadTaps(value, event, error);
    } else if (key == "type") {
        ReadTyping(value, event, error);
    } else if (key == "choose") {
        ReadChoices(value, event, error);
    } else {
        return false;
    }
    return true;
}

void ApplyScriptUiSteps(EngineContext& context, const ScriptEvent& event) {
    Log& log = context.GetLog();
    std::string error;
    for (const auto& [field, text] : event.type) {
        if (!TypeIntoField(context, field, text, false, &error)) log.Info("Script: type: " + error);
    }
    for (const auto& [dropdown, index] : event.choose) {
        if (!ChooseDropdownOption(context, dropdown, index, &error))
            log.Info("Script: choose: " + error);
    }
    for (const std::string& widget : event.tap) {
        // Checked right before its own tap, so a button enabled by the typing or by an earlier tap
        // in the same event can be pressed.
        if (!Interactable(context, widget))
            log.Info("Script: tap: \"" + widget + "\" is not interactable");
        else if (!TapWidget(context, widget, &error))
            log.Info("Script: tap: " + error);
    }
}

}  // namespace tess
