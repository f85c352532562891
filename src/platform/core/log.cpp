/*
 * Collects diagnostic lines in memory and writes them to disk with a UTC stamp. Log::Info and
 * Log::Error both go through Log::Add, which echoes, trims, stores and then passes the stored line
 * to the sink. LogFile::Open rotates or appends before it hands out a file, and LogFile::Write
 * takes the same line type a sink receives.
 */
#include "platform/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

namespace tess {

void Log::Info(std::string_view text) { Add(Level::Info, text); }

void Log::Error(std::string_view text) { Add(Level::Error, text); }

void Log::SetSink(Sink sink) {
    sink_ = std::move(sink);
    if (!sink_) return;
    for (const Line& line : lines_) sink_(line);
}

void Log::Add(Level level, std::string_view text) {
    if (echo_) {
        // A string_view need not end in a zero byte, so the length is passed along.
        std::fprintf(stderr, "%s%.*s\n", level == Level::Error ? "error: " : "",
                     static_cast<int>(text.size()), text.data());
    }
    // Dropping half at once keeps the erase rare: at 10000 lines the oldest 5000 go, and 5000 more
    // fit before the next erase.
    if (lines_.size() >= capacity_ && !lines_.empty()) {
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(lines_.size() / 2));
    }
    lines_.push_back({level, std::string(text)});
    if (sink_) sink_(lines_.back());
}

namespace {

void RotateLogFiles(const std::filesystem::path& file, int kept) {
    std::error_code ignored;  // a missing older file is the normal case
    std::filesystem::remove(RotatedLogFile(file, kept), ignored);
    // Goes from the oldest down so no rename overwrites a file still to be moved: with kept 3,
    // file.2 becomes file.3 before file.1 becomes file.2.
    for (int n = kept - 1; n >= 1; --n) {
        std::filesystem::rename(RotatedLogFile(file, n), RotatedLogFile(file, n + 1), ignored);
    }
    if (kept > 0) std::filesystem::rename(file, RotatedLogFile(file, 1), ignored);
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

std::filesystem::path RotatedLogFile(const std::filesystem::path& file, int n) {
    std::filesystem::path rotated = file;
    rotated += "." + std::to_string(n);
    return rotated;
}

std::unique_ptr<LogFile> LogFile::Open(const std::filesystem::path& file, Start start, int kept,
                                       std::string& error) {
    if (start == Start::Rotate) RotateLogFiles(file, kept);
    // A failed open need not set errno, so a stale value must not end up in the message.
    errno = 0;
    std::ofstream stream(file, start == Start::Rotate ? std::ios::trunc : std::ios::app);
    if (!stream) {
        error = file.string() + " cannot be written: " +
                (errno != 0 ? std::strerror(errno) : "cannot open the file");
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<LogFile>(new LogFile(std::move(stream)));
}

void LogFile::Write(const Log::Line& line) {
    stream_ << UtcNow() << ' ' << (line.level == Log::Level::Error ? "error: " : "") << line.text
            << '\n';
    stream_.flush();
}

}  // namespace tess
