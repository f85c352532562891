#pragma once

#include <nlohmann/json.hpp>

namespace tess {

class EngineContext;

// What the screen tells a player, for reports: the lobby's status line, an open dialog's
// header and text, the loading cover's text, and in a timed match its clock and player-count
// texts ("" for what is not showing).
nlohmann::json ScreenReport(const EngineContext& context);

// A match's state beside the characters: the mode's remaining (or counted) time, whether
// it is over, whether the room is open and visible, and the active world ("" before one
// registered). Null outside a match.
nlohmann::json MatchStateReport(const EngineContext& context);

}  // namespace tess
