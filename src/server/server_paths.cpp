/*
 * Builds the account database path from environment values as plain path arithmetic, without
 * creating a folder or file.
 */
#include "server/server_paths.h"

#include <cstdlib>

namespace tess::server {

std::filesystem::path ResolveAccountDatabase(const char* xdg_data_home, const char* home) {
    std::filesystem::path base;
    // An empty value fails like an unset one, because an empty path is not absolute.
    if (xdg_data_home && std::filesystem::path(xdg_data_home).is_absolute())
        base = xdg_data_home;
    else if (home && std::filesystem::path(home).is_absolute())
        base = std::filesystem::path(home) / ".local" / "share";
    return base / "tessmara-server" / "accounts.db";
}

std::filesystem::path DefaultAccountDatabase() {
    return ResolveAccountDatabase(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace tess::server
