#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tess::multiprocess {

// One program started with posix_spawn, its standard output and error in a file. The
// destructor kills it (SIGKILL) if it still runs and reaps it, so a failed test leaves no
// process behind.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // The exit status once the program ended within `seconds` (128 + N for signal N);
    // nullopt while it still runs.
    std::optional<int> Wait(double seconds);
    void Kill();
    // SIGTERM: a game run ends after its frame and writes its report.
    void Terminate();
    const std::string& OutputPath() const { return outputPath_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outputPath_;
};

// The text of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

}  // namespace tess::multiprocess
