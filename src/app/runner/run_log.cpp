/*
 * Opens a run's log file in its data folder and sends log lines to it, repeating errors on a
 * stream.
 */
#include "app/runner/run_log.h"

#include <ostream>
#include <system_error>

#include "platform/storage/data_dir.h"

namespace tess {

std::unique_ptr<LogFile> OpenRunLog(const RunnerOptions& options, std::ostream& err) {
    const std::filesystem::path dir =
        options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    std::error_code ec;
    // A folder that already exists is no error, and a failure lands in `ec` instead of being
    // thrown.
    std::filesystem::create_directories(dir, ec);
    std::string error;
    std::unique_ptr<LogFile> file =
        ec ? nullptr
           : LogFile::Open(dir / kLogFileName, LogFile::Start::Rotate, kKeptLogRuns, error);
    if (!file) {
        err << "tessmara: the data folder " << dir.string() << " cannot be used: "
            << (ec ? dir.string() + " cannot be made: " + ec.message() : error) << "\n";
    }
    return file;
}

void AttachRunLog(Log& log, LogFile& file, std::ostream& echo) {
    // The sink holds references, not copies, so both targets must stay alive while the log can
    // still write.
    log.SetSink([&file, &echo](const Log::Line& line) {
        file.Write(line);
        if (line.level == Log::Level::Error) echo << "tessmara: error: " << line.text << "\n";
    });
}

}  // namespace tess
