#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "city/path_network.h"

namespace tess {

struct WorldBlueprint;

// A world's path network as authored: see docs/city.md for the format.
struct PathFile {
    std::string world;
    PathNetwork network;
};

// Where a world's path file lives under the content root: worlds/paths/<World>.json.
// False when `world` is not a plain content name.
bool PathFileLocation(const std::filesystem::path& contentRoot, std::string_view world,
                      std::filesystem::path& out, std::string& error);

// The world's path file when it has one (`out` empty when not, or when `world` is no plain
// name). False with the reason when the file is there but cannot be read or parsed.
bool ReadWorldPaths(const std::filesystem::path& contentRoot, std::string_view world,
                    std::optional<PathNetwork>& out, std::string& error);

// Parses a path file's text. False with the place and the reason when anything is
// malformed: wrong types, non-finite numbers, a connection to an unknown path.
bool ParsePathFile(std::string_view text, PathFile& out, std::string& error);
bool ReadPathFile(const std::filesystem::path& file, PathFile& out, std::string& error);

// The file's text: one waypoint a line, so edits show as small diffs.
std::string FormatPathFile(const PathFile& file);
bool WritePathFile(const std::filesystem::path& file, const PathFile& paths, std::string& error);

// The generator's paths as a network: connected, oriented and recentred.
PathNetwork PathsFromBlueprint(const WorldBlueprint& blueprint);

// Every reason the network cannot populate a town: fewer than two paths of a kind, a path
// without waypoints or with too few for the start-up population, a name used twice, a
// connection that names no waypoint, and a path that ends without a connection in reach.
std::vector<std::string> ValidatePaths(const PathNetwork& network);

}  // namespace tess
