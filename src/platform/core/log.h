#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// The engine's diagnostic log: plain info and error lines. Every line is kept in
// memory (the runner's report lists them), handed to the sink when one is set (the game's
// log file) and, when echo is on, written to stderr.
class Log {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };
    // Called with every new line; whoever sets it outlives the log or clears it first.
    using Sink = std::function<void(const Line&)>;

    void Info(std::string_view text);
    void Error(std::string_view text);

    const std::vector<Line>& Lines() const { return lines_; }
    void SetEcho(bool echo) { echo_ = echo; }
    // Hands the lines kept so far to `sink` at once, then every new line as it comes.
    void SetSink(Sink sink);
    // Keeps memory bounded in long sessions; the oldest lines go first.
    void SetCapacity(std::size_t capacity) { capacity_ = capacity; }

private:
    void Add(Level level, std::string_view text);

    std::vector<Line> lines_;
    std::size_t capacity_ = 10000;
    bool echo_ = false;
    Sink sink_;
};

// A log kept on disk, a line each: the UTC time, "error: " for errors, the text. Each line is
// flushed, so a crash keeps what led to it.
class LogFile {
public:
    enum class Start { Append, Rotate };
    // Opens `file` for writing; null with the reason when it cannot be written. Rotate first
    // moves the earlier runs' files aside (file -> file.1 -> ... -> file.<kept>, the oldest
    // dropped) and starts an empty file; Append adds to what is there.
    static std::unique_ptr<LogFile> Open(const std::filesystem::path& file, Start start, int kept,
                                         std::string& error);

    void Write(const Log::Line& line);

private:
    explicit LogFile(std::ofstream stream) : stream_(std::move(stream)) {}

    std::ofstream stream_;
};

// file.<n>: the log file of the n-th run before the latest.
std::filesystem::path RotatedLogFile(const std::filesystem::path& file, int n);

}  // namespace tess
