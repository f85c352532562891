/*
 * Reads a JSON script of timed input into a RunnerScript and refuses whatever it does not know.
 * LoadRunnerScript gets the text and passes it to ParseRunnerScript, which checks the outer shape,
 * has ReadEvent fill one event per timeline entry and then sorts the events by time. ReadEvent
 * hands fields it does not handle itself to ReadScriptUiStep. Messages grow on the way out: the
 * inner function says what is wrong, the outer one adds the script name and entry index.
 */
#include "app/runner/runner_script.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/runner/script_ui.h"

namespace tess {

namespace {

// A name missing from these two lists makes a script that uses it fail to load.
constexpr std::array<const char*, 9> kInputs = {
    "X", "V", "MouseX", "MouseV", "HandBrake", "AimPressed", "ShootPressed",
    "ThrottleUpPressed", "ThrottleDownPressed"};
constexpr std::array<const char*, 4> kActions = {"Jump", "Crouch", "ToggleVehicle", "NextItem"};

template <std::size_t N>
bool Contains(const std::array<const char*, N>& names, const std::string& name) {
    // The left side is a std::string, so this compares the characters and not the pointers. Case
    // matters: "jump" is not "Jump".
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// Fields may come in whatever order, and one left out keeps the event's default. On failure the
// event can be half filled; the caller drops it.
bool ReadEvent(const nlohmann::json& entry, ScriptEvent& event, std::string& error) {
    if (!entry.is_object()) {
        error = "an entry is not an object";
        return false;
    }
    for (const auto& [key, value] : entry.items()) {
        if (key == "at") {
            // The type test comes first because get<double> throws on a value such as a string.
            if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
                error = "\"at\" must be a time in seconds, 0 or more";
                return false;
            }
            event.at = value.get<double>();
        } else if (key == "set") {
            if (!value.is_object()) {
                error = "\"set\" must be an object of input values";
                return false;
            }
            for (const auto& [input, amount] : value.items()) {
                if (!IsScriptInput(input)) {
                    error = "unknown input \"" + input + "\"";
                    return false;
                }
                // A bool becomes 1 or 0, and numbers are held to -1..1: 2.5 is stored as 1 and -3
                // as -1.
                if (amount.is_boolean()) {
                    event.set[input] = amount.get<bool>() ? 1.0f : 0.0f;
                } else if (amount.is_number() && std::isfinite(amount.get<double>())) {
                    // Clamped as a double: a float cannot hold every number a file may give.
                    event.set[input] =
                        static_cast<float>(std::clamp(amount.get<double>(), -1.0, 1.0));
                } else {
                    error = "input \"" + input + "\" needs a number or a bool";
                    return false;
                }
            }
        } else if (key == "press") {
            if (!value.is_array()) {
                error = "\"press\" must be a list of actions";
                return false;
            }
            for (const auto& action : value) {
                // The string test must come first, since get<std::string> throws on other types.
                // dump() can print a wrong entry of whatever type in the message.
                if (!action.is_string() || !IsScriptAction(action.get<std::string>())) {
                    error = "unknown action " + action.dump();
                    return false;
                }
                // Order and repeats are kept: ["Jump", "Jump"] gives two presses in the list.
                event.press.push_back(action.get<std::string>());
            }
        } else if (key == "keys") {
            if (!value.is_string()) {
                error = "\"keys\" must be a string of key characters";
                return false;
            }
            for (char c : value.get<std::string>()) event.keys.push_back(c);
        } else if (ReadScriptUiStep(key, value, event, error)) {
            // A true result means the field was recognised, not that its value was good; a bad
            // value shows in `error`. This works because the caller passes in an empty `error` for
            // each entry.
            if (!error.empty()) return false;
        } else {
            error = "unknown field \"" + key + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsScriptInput(const std::string& name) { return Contains(kInputs, name); }
bool IsScriptAction(const std::string& name) { return Contains(kActions, name); }

bool ParseRunnerScript(const std::string& text, const std::string& name, RunnerScript& out,
                       std::string& error) {
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = name + ": not valid JSON";
        return false;
    }
    // contains() has to be asked before indexing: on a const object, operator[] must not be used
    // with a key that is absent.
    if (!doc.is_object() || !doc.contains("timeline") || !doc["timeline"].is_array()) {
        error = name + ": expected an object with a \"timeline\" list";
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "timeline") {
            error = name + ": unknown field \"" + key + "\"";
            return false;
        }
    }
    // Cleared only after the outer checks, so a file refused above leaves `out` untouched. A bad
    // entry further down leaves the events before it, so use `out` only after a true result.
    out.timeline.clear();
    std::size_t index = 0;
    for (const auto& entry : doc["timeline"]) {
        ScriptEvent event;
        std::string what;
        if (!ReadEvent(entry, event, what)) {
            // The index counts from 0 in file order, because sorting happens later: the second
            // entry is timeline[1].
            error = name + ": timeline[" + std::to_string(index) + "]: " + what;
            return false;
        }
        out.timeline.push_back(std::move(event));
        ++index;
    }
    // Events with equal times keep their file order. Entries A at 2, B at 1 and C at 2 become B,
    // A, C.
    std::stable_sort(out.timeline.begin(), out.timeline.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
    return true;
}

bool LoadRunnerScript(const std::string& path, RunnerScript& out, std::string& error,
                      std::size_t sizeLimit) {
    std::string text;
    if (!ReadFileBounded(path, sizeLimit, text, error)) {
        error = path + ": " + error;
        return false;
    }
    // The path serves as the script name, so parse errors start with it just as read errors do.
    return ParseRunnerScript(text, path, out, error);
}

}  // namespace tess
