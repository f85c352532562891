#pragma once

#include <cstdint>
#include <iosfwd>

#include "app/runner/online_start.h"
#include "app/runner/runner_options.h"
#include "app/runner/runner_script.h"
#include "platform/engine.h"

namespace tess {

// Exit statuses of the game binary.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs the game without a window at the fixed step and writes the JSON report
// (docs/runner.md). Errors go to `err` with exit status 2.
int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err);

// Shared by the headless and the windowed runs: the --script file (false with the reason on
// `err`) and the engine set-up the options ask for.
bool LoadScriptOption(const RunnerOptions& options, RunnerScript& script, std::ostream& err);
EngineOptions EngineOptionsFor(const RunnerOptions& options);
// The content's build scene table (build.json): false, naming the file and what is wrong with
// it on `err`, when no run could start from it.
bool CheckBuildScenes(Engine& engine, std::ostream& err);
// The seed of a run given no --seed: headless offline runs of a mode or a scene use
// kDefaultSeed, so that they repeat; a player's start from the boot scene, an online run and
// a window's game take a seed of their own, as every player's game does, so that members of
// one room never make the same "random" choices (where to place a character, say).
inline constexpr std::uint64_t kDefaultSeed = 1;
void SeedOfOwnUnlessGiven(EngineContext& context, const RunnerOptions& options);
// True, with the reason on `err`, when the online start of a --mode run failed (exit status 1).
bool OnlineStartFailed(const OnlineStart* online, std::ostream& err);

}  // namespace tess
