#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/file_read.h"

namespace tess {

// One step of a runner script: at game time `at`, set some of the hub's input values (they
// hold until set again), press character actions and press developer keys; type into input
// fields, choose dropdown options and tap widgets, all by object name.
struct ScriptEvent {
    double at = 0.0;
    std::map<std::string, float> set;   // "X", "V", "MouseX", "MouseV", "HandBrake", ...
    std::vector<std::string> press;     // "Jump", "Crouch"
    std::vector<char> keys;             // developer keys, acted on key-down
    std::vector<std::pair<std::string, std::string>> type;  // input field, text
    std::vector<std::pair<std::string, int>> choose;        // dropdown, option index
    std::vector<std::string> tap;                           // widgets, in order
};

struct RunnerScript {
    std::vector<ScriptEvent> timeline;  // sorted by time
};

// Reads a script file of at most `sizeLimit` bytes; false with a message naming the file and
// the entry.
bool LoadRunnerScript(const std::string& path, RunnerScript& out, std::string& error,
                      std::size_t sizeLimit = kDefaultFileReadLimit);
bool ParseRunnerScript(const std::string& text, const std::string& name, RunnerScript& out,
                       std::string& error);

// The hub input values a script may set, and the actions it may press.
bool IsScriptInput(const std::string& name);
bool IsScriptAction(const std::string& name);

}  // namespace tess
