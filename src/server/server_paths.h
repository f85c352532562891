#pragma once

#include <filesystem>

namespace tess::server {

// Where the guest accounts live unless --db says otherwise:
// $XDG_DATA_HOME/tessmara-server/accounts.db, else ~/.local/share/tessmara-server/accounts.db,
// so that the server finds the same accounts from any working folder.
std::filesystem::path DefaultAccountDatabase();

// DefaultAccountDatabase's rule over given variable values (nullptr: not set). XDG_DATA_HOME
// counts only when absolute; without any usable value the file is under the working folder.
std::filesystem::path ResolveAccountDatabase(const char* xdg_data_home, const char* home);

}  // namespace tess::server
