/*
 * Collects info and error lines in one list through Add, which echoes them to stderr first if
 * asked.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace tess {

void Log::Info(std::string_view text) { Add(Level::Info, text); }

void Log::Error(std::string_view text) { Add(Level::Error, text); }

void Log::Add(Level level, std::string_view text) {
    if (echo_) {
        std::fprintf(stderr, "%s%.*s\n", level == Level::Error ? "error: " : "",
                     static_cast<int>(text.size()), text.data());
    }
    if (lines_.size() >= capacity_ && !lines_.empty()) {
        // Dropping half at once keeps front erasure rare: at 10000 lines, 5000 go.
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(lines_.size() / 2));
    }
    lines_.push_back({level, std::string(text)});
}

}  // namespace tess
