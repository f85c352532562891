#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>

#include "app/runner/runner_options.h"

namespace tess {

class EngineContext;

// Every run: the front end's services (application, accounts), and the run's server address
// when --server gives one (the stored setting is left as it is). False with the reason on `err`.
bool PrepareFrontEnd(EngineContext& context, const RunnerOptions& options, std::ostream& err);

// Loads the boot scene (build index 0), where a player's start begins.
bool StartFromBoot(EngineContext& context, std::ostream& err);

// Fixed-step runs step game time faster than the clock, but the network answers in real
// time: while a sign-in is pending or the room connection has a socket, frames keep the
// wall clock, so timeouts, the server's answers and script steps come at the game time they
// would for a player.
bool NeedsRealTime(const EngineContext& context);

// True once the game asked to quit (the quit dialog, a failed boot); run loops stop then.
bool QuitWasRequested(const EngineContext& context);

// The report's view of the front end: the scene, the stored player name, character and
// mode, the account, the room and its members' names.
nlohmann::json FrontEndReport(const EngineContext& context);

}  // namespace tess
