#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

#include "app/runner/runner_options.h"
#include "platform/core/log.h"

namespace tess {

// The game's log file in its data folder, this run's; the last runs' files are kept beside it
// as tessmara.log.1 (the latest) to tessmara.log.3.
inline constexpr std::string_view kLogFileName = "tessmara.log";
inline constexpr int kKeptLogRuns = 3;

// Makes the run's data folder (--data-dir, else the default one) and opens its log file.
// Null, saying why on `err`, when the folder cannot be made or written: a game that could
// keep nothing must not start as if it could.
std::unique_ptr<LogFile> OpenRunLog(const RunnerOptions& options, std::ostream& err);

// Every line of `log` goes to `file`; errors also to `echo` as they come. The file and the
// stream outlive the log.
void AttachRunLog(Log& log, LogFile& file, std::ostream& echo);

}  // namespace tess
