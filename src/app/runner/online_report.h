#pragma once

#include <nlohmann/json.hpp>

namespace tess {

class EngineContext;

// The report's view of an online room as this game sees it: the server, the room, how many
// members it has and each member's actor, name, role and character position (null while this
// game has no character of that member). Null for an offline run.
nlohmann::json OnlineReport(const EngineContext& context);

}  // namespace tess
