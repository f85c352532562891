#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tess {

// Reads the layout file a world scene names, "worlds/<Name>.json" under the content root.
// Any other form of name (other folders, "..", absolute paths) is refused. False with the
// reason when the name is refused or the file is missing or is not JSON.
bool ReadWorldLayout(const std::filesystem::path& contentRoot, std::string_view reference,
                     nlohmann::json& out, std::string& error);

}  // namespace tess
