#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tess {

// The engine's diagnostic log: plain info and error lines. Every line is kept in
// memory (the runner's report lists them) and, when echo is on, written to stderr.
class Log {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };

    void Info(std::string_view text);
    void Error(std::string_view text);

    const std::vector<Line>& Lines() const { return lines_; }
    void SetEcho(bool echo) { echo_ = echo; }
    // Keeps memory bounded in long sessions; the oldest lines go first.
    void SetCapacity(std::size_t capacity) { capacity_ = capacity; }

private:
    void Add(Level level, std::string_view text);

    std::vector<Line> lines_;
    std::size_t capacity_ = 10000;
    bool echo_ = false;
};

}  // namespace tess
