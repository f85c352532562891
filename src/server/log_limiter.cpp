#include "server/log_limiter.h"

#include <algorithm>
#include <cmath>

namespace tess::server {

namespace {

std::string FormatSeconds(double seconds) {
    if (seconds >= 1) return std::to_string(std::lround(seconds));
    const long tenths = std::max(1L, std::lround(seconds * 10));
    return "0." + std::to_string(tenths);
}

}  // namespace

std::string GroupThousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

void LogLimiter::Write(Log::Level level, std::string_view kind, std::string_view text, double now) {
    auto it = windows_.find(kind);
    if (it != windows_.end() && now - it->second.start >= interval_) {
        Summarise(it->first, it->second);
        it->second = Window{};
        it->second.start = now;
    }
    if (it == windows_.end()) it = windows_.emplace(std::string(kind), Window{now}).first;
    Window& w = it->second;
    w.level = level;
    if (w.written < lines_per_interval_) {
        ++w.written;
        Emit(level, text);
    } else {
        ++w.held_back;
    }
}

void LogLimiter::Flush(double now) {
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (now - it->second.start < interval_) {
            ++it;
            continue;
        }
        Summarise(it->first, it->second);
        it = windows_.erase(it);
    }
}

void LogLimiter::Summarise(const std::string& kind, const Window& window) {
    if (window.held_back == 0) return;
    Emit(window.level, "... and " + GroupThousands(window.held_back) + " more " + kind +
                           " in the last " + FormatSeconds(interval_) + " s");
}

void LogLimiter::Emit(Log::Level level, std::string_view text) {
    if (level == Log::Level::Error)
        log_.Error(text);
    else
        log_.Info(text);
}

}  // namespace tess::server
