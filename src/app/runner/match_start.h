#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "app/runner/online_start.h"
#include "app/runner/runner_options.h"

namespace tess {

class EngineContext;

// Loads what a run asks for: the match of --mode, one scene by --scene, or else the boot
// scene, where a player's start begins. A --mode match stores the mode under "LobbyType" as
// the lobby does (and any run stores --name under "TheName"); an offline mode is
// played in the offline room, an online one through `online`, which the run steps before
// every frame. False with the reason on `err`.
bool StartRun(EngineContext& context, const RunnerOptions& options, std::ostream& err,
              std::unique_ptr<OnlineStart>& online);
// Whether the run plays a match (and its report has the match's view).
bool RunsMatch(const RunnerOptions& options);

}  // namespace tess
