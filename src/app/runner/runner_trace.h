#pragma once

#include <fstream>
#include <iosfwd>
#include <string>

namespace tess {

class EngineContext;

// --trace FILE: one JSON line every `every` frames with the local player's position,
// velocity, health, shield, held item and seat (null fields before there is a player), so a
// script's path can be checked from one run.
class RunnerTrace {
public:
    // False with the reason on `err` when the file cannot be written. An empty path traces
    // nothing.
    bool Open(const std::string& path, int every, std::ostream& err);
    void AfterFrame(const EngineContext& context);

private:
    std::ofstream file_;
    int every_ = 1;
    long long frames_ = 0;
};

}  // namespace tess
