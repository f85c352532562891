#pragma once

#include <nlohmann/json.hpp>

namespace tess {

class EngineContext;

// The report's view of an online room as this game sees it: the server, the room, how many
// members it has and each member's actor, name, role and character position (null while this
// game has no character of that member), and the networked objects instantiated in the
// room (scene views left out) with their creator, the member that speaks for them and
// whether they are room objects. Null for an offline run.
nlohmann::json OnlineReport(const EngineContext& context);
// The members part of it (null offline), for trace lines.
nlohmann::json OnlineMembers(const EngineContext& context);

}  // namespace tess
