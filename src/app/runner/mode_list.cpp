/*
 * Lists the game modes by searching the lobby scene's JSON, so the help follows the content.
 * ModesHelp calls ReadModes, which finds the lobby through the build scene table and passes its
 * JSON to the recursive search. An empty list can mean a failure or a lobby without modes; `error`
 * is filled only for a failure, and ModesHelp words its message by that.
 */
#include "app/runner/mode_list.h"

#include "front_end/front_end_services.h"
#include "platform/content/content_file.h"
#include "platform/content/content_library.h"

namespace tess {

namespace {

// Searches the whole tree depth first, including the children of a node that matched. Duplicates
// are kept, and entries of an array come out in array order.
void CollectModes(const nlohmann::json& node, std::vector<ModeEntry>& out) {
    if (node.is_object()) {
        const auto type = node.find("type");
        const auto mode = node.find("TheMode");
        if (type != node.end() && *type == "GameMode" && mode != node.end() && mode->is_string()) {
            // A mode without an "OfflineMode" key counts as offline: the default true is negated,
            // giving online = false.
            out.push_back({mode->get<std::string>(), !node.value("OfflineMode", true)});
        }
        for (const auto& [key, value] : node.items()) CollectModes(value, out);
    } else if (node.is_array()) {
        for (const nlohmann::json& value : node) CollectModes(value, out);
    }
}

}  // namespace

std::vector<ModeEntry> ModesOfScene(const nlohmann::json& scene) {
    std::vector<ModeEntry> modes;
    CollectModes(scene, modes);
    return modes;
}

std::vector<ModeEntry> ReadModes(const std::filesystem::path& contentDir, std::string& error) {
    ContentLibrary library(contentDir.empty() ? ContentLibrary::DefaultRoot() : contentDir);
    std::vector<std::string> scenes;
    if (!library.ReadBuildScenes(scenes, error)) return {};
    // The index must lie inside the table, so at least kLobbySceneIndex + 1 scenes are needed
    // before the lookup below.
    if (scenes.size() <= static_cast<std::size_t>(kLobbySceneIndex)) {
        error = "content/build.json names no lobby scene";
        return {};
    }
    const auto lobby = library.Load(ContentKind::Scene, scenes[kLobbySceneIndex], error);
    return lobby ? ModesOfScene(lobby->json) : std::vector<ModeEntry>{};
}

std::string ModesHelp(const std::filesystem::path& contentDir) {
    std::string error;
    const std::vector<ModeEntry> modes = ReadModes(contentDir, error);
    if (modes.empty()) {
        return "The modes cannot be listed: " + (error.empty() ? "the lobby has none" : error) +
               "\n";
    }
    std::string text = "Modes (--mode NAME):\n";
    for (const ModeEntry& mode : modes) {
        text += "  " + mode.name + (mode.online ? "  (online: needs a server)" : "") + "\n";
    }
    return text;
}

}  // namespace tess
