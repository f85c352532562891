#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tess {

// `tessmara-paths`: the path authoring operations over the worlds' path files (docs/city.md).
// Returns the exit status: 0 done, 1 a check or an operation failed, 2 a usage error.
int RunPathTool(const std::vector<std::string>& args, const std::filesystem::path& contentRoot,
                std::ostream& out, std::ostream& err);

// The tool's usage text.
std::string PathToolUsage();

}  // namespace tess
