#pragma once

#include <iosfwd>
#include <string>

#include "app/runner/runner_options.h"

namespace tess {

class EngineContext;

// Loads what a run asks for: the match of --mode (the default, SinglePlayer), or one scene
// by --scene. Stores the mode under "LobbyType" as the lobby does and plays offline while
// the runner cannot reach a room server. False with the reason on `err`.
bool StartRun(EngineContext& context, const RunnerOptions& options, std::ostream& err);
// Whether the run plays a match (and its report has the match's view).
bool RunsMatch(const RunnerOptions& options);

}  // namespace tess
