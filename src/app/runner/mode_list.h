#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tess {

// A GameMode record of the lobby scene: the name --mode takes and whether it plays online.
struct ModeEntry {
    std::string name;
    bool online = false;
};

// Every GameMode record anywhere in a scene file's object tree, in file order.
std::vector<ModeEntry> ModesOfScene(const nlohmann::json& scene);

// The modes of the lobby scene under a content folder (the default one when empty);
// empty with the reason in `error` when the content cannot be read.
std::vector<ModeEntry> ReadModes(const std::filesystem::path& contentDir, std::string& error);

// The --help paragraph that lists the modes, or says why they cannot be listed.
std::string ModesHelp(const std::filesystem::path& contentDir);

}  // namespace tess
