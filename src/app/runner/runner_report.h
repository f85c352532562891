#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace tess {

class EngineContext;

// The JSON report of a run (docs/runner.md); `match` adds the match's view.
nlohmann::json BuildReport(EngineContext& context, bool match);
// To a file, or to `out` for "-"; nothing for an empty target. False when the file
// cannot be written (the reason goes to `err`).
bool WriteReport(const nlohmann::json& report, const std::string& target, std::ostream& out,
                 std::ostream& err);

}  // namespace tess
