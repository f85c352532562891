#pragma once

#include <map>
#include <set>
#include <string>

#include "app/runner/runner_script.h"
#include "camera_input_hud/control_source.h"
#include "match/key_poll.h"

namespace tess {

class EngineContext;
class GameManager;

// Developer keys pressed by the script: down for exactly one frame.
class ScriptKeys final : public KeyPoll {
public:
    bool GetKeyDown(char key) const override { return down_.count(key) != 0; }
    void Press(char key) { down_.insert(key); }
    void EndFrame() { down_.clear(); }

private:
    std::set<char> down_;
};

// Applies a script's timeline to the hub as game time passes. Registered as the hub's
// control source, its held values also win over what the devices say in the same frame.
class ScriptPlayer final : public ControlSource {
public:
    explicit ScriptPlayer(RunnerScript script) : script_(std::move(script)) {}

    void BeforeFrame(EngineContext& context, ScriptKeys& keys);
    void WriteControls(GameManager& hub) const override;

private:
    void Apply(EngineContext& context, const ScriptEvent& event, ScriptKeys& keys);

    RunnerScript script_;
    std::size_t next_ = 0;
    std::map<std::string, float> held_;
};

}  // namespace tess
