#pragma once

#include <filesystem>
#include <string_view>

namespace tess {

// The preference store's file name inside the data folder.
inline constexpr std::string_view kPrefsFileName = "prefs.db";

// The folder for the player's persistent data: $XDG_DATA_HOME/tessmara, else
// $HOME/.local/share/tessmara. The app applies its --data-dir override on top.
std::filesystem::path DefaultDataDir();

// DefaultDataDir's rule over given variable values (nullptr: not set).
// XDG_DATA_HOME counts only when absolute, as the XDG rules say; without any
// usable value the folder is "tessmara" under the working directory.
std::filesystem::path ResolveDataDir(const char* xdg_data_home, const char* home);

}  // namespace tess
