#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tess {

class EngineContext;
struct ScriptEvent;

// Reads the UI steps of a script entry: "type" (field name to text), "choose" (dropdown name
// to option index) and "tap" (a list of widget names). True when `key` is one of them;
// `error` is set when its value is malformed.
bool ReadScriptUiStep(const std::string& key, const nlohmann::json& value, ScriptEvent& event,
                      std::string& error);

// Types, chooses and taps, in that order, the way a player would (through the UI service, so
// a hidden, covered or disabled widget is not reached). What fails is written to the log.
void ApplyScriptUiSteps(EngineContext& context, const ScriptEvent& event);

}  // namespace tess
