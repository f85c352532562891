/*
 * Builds the data folder's path from environment values without touching the disk, so the folder
 * may not exist yet.
 */
#include "platform/storage/data_dir.h"

#include <cstdlib>

namespace tess {
namespace {

constexpr std::string_view kAppFolder = "tessmara";

}  // namespace

std::filesystem::path DefaultDataDir() {
    return ResolveDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::filesystem::path ResolveDataDir(const char* xdg_data_home, const char* home) {
    if (xdg_data_home && std::filesystem::path(xdg_data_home).is_absolute())
        return std::filesystem::path(xdg_data_home) / kAppFolder;
    // An empty HOME counts as unset; an empty XDG_DATA_HOME already failed the absolute test.
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / kAppFolder;
    return std::filesystem::path(kAppFolder);
}

}  // namespace tess
