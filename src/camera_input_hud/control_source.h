#pragma once

namespace tess {

class GameManager;

// A source of the hub's control values other than the devices: the headless runner's
// script, a replay. The hub lets it write after the device readers every frame, so the
// values it holds win over what the devices say.
class ControlSource {
public:
    virtual ~ControlSource() = default;
    virtual void WriteControls(GameManager& hub) const = 0;
};

}  // namespace tess
