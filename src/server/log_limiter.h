#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace tess::server {

// Keeps repeated lines from flooding the log: of each kind (a short plural
// phrase such as "refused sign-ins") the first `lines_per_interval` lines of
// an interval are written, the rest only counted, and the count is written
// once when the interval ends: "... and 9,990 more refused sign-ins in the
// last 10 s".
class LogLimiter {
public:
    LogLimiter(Log& log, int lines_per_interval, double interval_seconds)
        : log_(log), lines_per_interval_(lines_per_interval), interval_(interval_seconds) {}

    void Info(std::string_view kind, std::string_view text, double now) {
        Write(Log::Level::Info, kind, text, now);
    }
    void Error(std::string_view kind, std::string_view text, double now) {
        Write(Log::Level::Error, kind, text, now);
    }
    // Writes the counts of the intervals that have ended by `now`.
    void Flush(double now);

private:
    struct Window {
        double start = 0;
        int written = 0;
        std::uint64_t held_back = 0;
        Log::Level level = Log::Level::Info;
    };

    void Write(Log::Level level, std::string_view kind, std::string_view text, double now);
    void Summarise(const std::string& kind, const Window& window);
    void Emit(Log::Level level, std::string_view text);

    Log& log_;
    int lines_per_interval_;
    double interval_;
    std::map<std::string, Window, std::less<>> windows_;
};

// 9990 as "9,990".
std::string GroupThousands(std::uint64_t n);

}  // namespace tess::server
