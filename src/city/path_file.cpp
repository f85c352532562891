/*
 * Converts path networks between JSON text and memory, builds one from the generator's plans, and
 * checks a finished network. The text names a connection's path, while the network holds an index
 * into the list of the same type, so parsing first collects all paths and then resolves the names.
 * Parsing stops at the first error and leaves the caller's result untouched. Validation is
 * separate and gathers its findings in a list, so a file can parse well and still be unfit to
 * populate a world.
 */
#include "city/path_file.h"

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "match/world_gen/world_blueprint.h"
#include "platform/content/content_library.h"
#include "platform/content/json_record.h"
#include "platform/core/file_read.h"

namespace tess {

namespace {

using nlohmann::json;

// A connection farther than this from the path's end is not one a car can drive to.
constexpr float kConnectionReach = 30.0f;
// A longer list is refused before ParsePathFile sets aside one ParsedPath per entry.
constexpr std::size_t kMaxPaths = 100000;

const char* KindName(PathType type) {
    return type == PathType::Npc ? "pedestrian" : "vehicle";
}

// Takes integers and fractions up to ten million either way; `out` changes only on success.
bool ReadNumber(const json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1.0e7) return false;
    out = static_cast<float>(d);
    return true;
}

// A bad component leaves the ones before it already written, so a caller must discard `out` on
// failure, as ParsePath does by giving up the whole entry.
bool ReadPoint(const json& value, Vector3& out) {
    return value.is_array() && value.size() == 3 && ReadNumber(value[0], out.x) &&
           ReadNumber(value[1], out.y) && ReadNumber(value[2], out.z);
}

bool ReadWaypoint(const json& value, WayPoint& out) {
    return value.is_array() && value.size() == 4 && ReadNumber(value[0], out.position.x) &&
           ReadNumber(value[1], out.position.y) && ReadNumber(value[2], out.position.z) &&
           ReadNumber(value[3], out.yaw);
}

// A missing key means the fallback, but an explicit null is an error here, unlike in
// ReadConnection.
bool ReadFlag(const json& path, const char* key, bool fallback, bool& out) {
    const auto it = path.find(key);
    if (it == path.end()) {
        out = fallback;
        return true;
    }
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// A connection as written: the other path's name and a waypoint index.
struct NamedConnection {
    std::string path;
    int point = 0;
};

// Returns true for an absent connection too, so the caller needs `present` to tell the cases
// apart. Null counts as absent because ConnectionJson writes null for an end without a connection.
// A point must be written as an integer: 3 passes, 3.0 does not. Whether the other path has that
// many waypoints is left to ValidateConnection.
bool ReadConnection(const json& path, const char* key, NamedConnection& out, bool& present) {
    const auto it = path.find(key);
    present = it != path.end() && !it->is_null();
    if (!present) return true;
    if (!it->is_object()) return false;
    const auto name = it->find("path");
    const auto point = it->find("point");
    if (name == it->end() || !name->is_string() || point == it->end() ||
        !point->is_number_integer())
        return false;
    const long long index = point->get<long long>();
    if (index < 0 || index > 1000000) return false;
    out = {name->get<std::string>(), static_cast<int>(index)};
    return true;
}

// Keeps the connection names beside the builder until the whole list is read, since a path may
// name one that comes later in the file.
struct ParsedPath {
    PathBuilder builder;
    bool hasStart = false;
    bool hasLast = false;
    NamedConnection start;
    NamedConnection last;
};

// `why` is worded relative to this entry; ParsePathFile puts the place in front, giving for
// example "paths[3].looping: expected true or false". The comma expressions set the message and
// then return false.
bool ParsePath(const json& value, ParsedPath& out, std::string& why) {
    if (!value.is_object()) return (why = "expected an object"), false;
    PathBuilder& path = out.builder;
    const auto name = value.find("name");
    if (name == value.end() || !name->is_string() || name->get<std::string>().empty())
        return (why = "name: expected a text"), false;
    path.name = name->get<std::string>();
    const auto type = value.find("type");
    if (type == value.end() || !type->is_string() || (*type != "Npc" && *type != "vehicles"))
        return (why = "type: expected \"Npc\" or \"vehicles\""), false;
    path.WhichType = *type == "Npc" ? PathType::Npc : PathType::vehicles;
    if (!ReadFlag(value, "looping", true, path.Looping))
        return (why = "looping: expected true or false"), false;
    if (!ReadFlag(value, "forward", true, path.IsForward))
        return (why = "forward: expected true or false"), false;
    const auto waypoints = value.find("waypoints");
    if (waypoints == value.end() || !waypoints->is_array())
        return (why = "waypoints: expected a list"), false;
    for (std::size_t i = 0; i < waypoints->size(); ++i) {
        WayPoint point;
        if (!ReadWaypoint((*waypoints)[i], point))
            return (why = "waypoints[" + std::to_string(i) + "]: expected [x, y, z, yaw]"), false;
        path.WaypointObjs.push_back(point);
    }
    // Both need the complete waypoint list. Recenter also has to come before the "center" key is
    // read, so that a written centre replaces the computed one and a file without the key keeps
    // the latter.
    Renumber(path);
    Recenter(path);
    if (const auto c = value.find("center"); c != value.end() && !ReadPoint(*c, path.TheCenter))
        return (why = "center: expected [x, y, z]"), false;
    if (const auto d = value.find("closePointDist");
        d != value.end() && !ReadNumber(*d, path.ClosePointDist))
        return (why = "closePointDist: expected a number"), false;
    if (!ReadConnection(value, "startConnection", out.start, out.hasStart))
        return (why = "startConnection: expected {\"path\": name, \"point\": index}"), false;
    if (!ReadConnection(value, "lastConnection", out.last, out.hasLast))
        return (why = "lastConnection: expected {\"path\": name, \"point\": index}"), false;
    return true;
}

// The index of the path of that type with that name, or -1.
int IndexOf(const std::vector<PathBuilder>& paths, const std::string& name) {
    // When a name is used twice the first path wins; ValidateKind reports the duplicate.
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i].name == name) return static_cast<int>(i);
    return -1;
}

// Writes `path` and `point` even on failure, when `path` becomes -1. The point is not compared
// with the target's waypoint count here. `paths` must be the list of the connecting path's own
// type, because the resulting index has no meaning in the other one.
bool Resolve(const std::vector<PathBuilder>& paths, const NamedConnection& named, int& path,
             int& point, std::string& why) {
    path = IndexOf(paths, named.path);
    point = named.point;
    if (path < 0) why = "no path of the same type named \"" + named.path + "\"";
    return path >= 0;
}

using OrderedJson = nlohmann::ordered_json;

// An index outside the list, such as -1 for no connection, becomes null, which ReadConnection
// takes as absent, so the state survives writing and reading back.
OrderedJson ConnectionJson(const std::vector<PathBuilder>& paths, int path, int point) {
    if (path < 0 || static_cast<std::size_t>(path) >= paths.size()) return nullptr;
    return {{"path", paths[static_cast<std::size_t>(path)].name}, {"point", point}};
}

// Millimetres are plenty, and keep the file free of float noise.
double Rounded(float v) {
    // 1.23456 becomes 1234.56, then 1235, then 1.235. The division is done in double, so the value
    // prints with few digits.
    return std::round(static_cast<double>(v) * 1000.0) / 1000.0;
}

OrderedJson Triple(const Vector3& v) {
    return OrderedJson::array({Rounded(v.x), Rounded(v.y), Rounded(v.z)});
}

// `first` is carried over from one call to the next, so the comma between the last pedestrian path
// and the first vehicle path comes out right. Connection names are looked up in `paths`, hence
// each call must get the full list of one type.
void FormatPaths(const std::vector<PathBuilder>& paths, bool& first, std::string& out) {
    for (const PathBuilder& path : paths) {
        OrderedJson head = {{"name", path.name},
                            {"type", path.WhichType == PathType::Npc ? "Npc" : "vehicles"},
                            {"looping", path.Looping},
                            {"forward", path.IsForward},
                            {"center", Triple(path.TheCenter)},
                            {"closePointDist", Rounded(path.ClosePointDist)},
                            {"startConnection", ConnectionJson(paths, path.StartConnectingPath,
                                                               path.StartConnectingPoint)},
                            {"lastConnection", ConnectionJson(paths, path.LastConnectingPath,
                                                              path.LastConnectingPoint)}};
        // Dumped without an indent, the head fits on one line; the waypoints are added by hand to
        // get one line each.
        std::string text = head.dump();
        text.pop_back();  // reopen the object for the waypoints
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += text + ", \"waypoints\": [";
        for (std::size_t i = 0; i < path.WaypointObjs.size(); ++i) {
            const WayPoint& p = path.WaypointObjs[i];
            out += (i == 0 ? "\n      " : ",\n      ") +
                   OrderedJson::array({Rounded(p.position.x), Rounded(p.position.y),
                                       Rounded(p.position.z), Rounded(p.yaw)})
                       .dump();
        }
        // An empty list closes on the same line as its opening bracket, a filled one on a line of
        // its own.
        out += path.WaypointObjs.empty() ? "]}" : "\n    ]}";
    }
}

// `from` is the position of the path's own end that the connection leaves. The checks run from
// path index to point index to distance and stop at the first problem, since each one relies on
// the indices tested before it.
void ValidateConnection(const std::vector<PathBuilder>& paths, const PathBuilder& path, int other,
                        int point, const char* end, const Vector3& from,
                        std::vector<std::string>& problems) {
    const std::string where = std::string(KindName(path.WhichType)) + " path \"" + path.name +
                              "\": " + end + " connection ";
    if (other < 0) {
        // Only the last end of a path that does not loop has to lead somewhere; a missing start
        // connection is accepted. The string_view makes this compare the text rather than the
        // pointers.
        if (!path.Looping && std::string_view(end) == "last")
            problems.push_back(where + "missing: the path ends nowhere");
        return;
    }
    if (static_cast<std::size_t>(other) >= paths.size()) {
        problems.push_back(where + "names no path");
        return;
    }
    const PathBuilder& target = paths[static_cast<std::size_t>(other)];
    if (point < 0 || static_cast<std::size_t>(point) >= target.WaypointObjs.size()) {
        problems.push_back(where + "to \"" + target.name + "\" point " + std::to_string(point) +
                           ", which has " + std::to_string(target.WaypointObjs.size()) +
                           " waypoints");
        return;
    }
    const float gap =
        Vector3::Distance(from, target.WaypointObjs[static_cast<std::size_t>(point)].position);
    // Looping paths may connect over any distance. A gap of exactly 30 m still passes, and the
    // message cuts the gap to whole metres, so 42.7 shows as 42.
    if (!path.Looping && gap > kConnectionReach)
        problems.push_back(where + "to \"" + target.name + "\" is " +
                           std::to_string(static_cast<int>(gap)) + " m away (at most " +
                           std::to_string(static_cast<int>(kConnectionReach)) + ")");
}

void ValidateKind(const std::vector<PathBuilder>& paths, PathType type,
                  std::vector<std::string>& problems) {
    const char* kind = KindName(type);
    // PathMan::StartSpawn fills two different paths of each kind: walkers and cops, traffic and
    // cop cars.
    if (paths.size() < 2)
        problems.push_back(std::string("only ") + std::to_string(paths.size()) + " " + kind +
                           " paths: at least two are needed");
    // The same constants set the group sizes in StartSpawn, which puts one agent on each waypoint.
    const std::size_t needed =
        type == PathType::Npc ? kStartSpawnNpcWaypoints : kStartSpawnVehicleWaypoints;
    std::set<std::string> names;
    for (const PathBuilder& path : paths) {
        const std::string where = std::string(kind) + " path \"" + path.name + "\": ";
        if (!names.insert(path.name).second) problems.push_back(where + "name used twice");
        // The rest is skipped for an empty path because front() and back() need at least one
        // waypoint. A path that merely has too few goes on to the connection checks.
        if (path.WaypointObjs.empty()) {
            problems.push_back(where + "no waypoints");
            continue;
        }
        if (path.WaypointObjs.size() < needed)
            problems.push_back(where + std::to_string(path.WaypointObjs.size()) +
                               " waypoints, the start-up population needs " +
                               std::to_string(needed));
        ValidateConnection(paths, path, path.StartConnectingPath, path.StartConnectingPoint,
                           "start", path.WaypointObjs.front().position, problems);
        ValidateConnection(paths, path, path.LastConnectingPath, path.LastConnectingPoint, "last",
                           path.WaypointObjs.back().position, problems);
    }
}

}  // namespace

// The slash test comes first and skips CheckName, which leaves `why` empty; "not a plain name"
// fills in for that case. `out` is set only on success.
bool PathFileLocation(const std::filesystem::path& contentRoot, std::string_view world,
                      std::filesystem::path& out, std::string& error) {
    std::string why;
    if (world.find('/') != std::string_view::npos || !ContentLibrary::CheckName(world, &why)) {
        error = "world \"" + std::string(world) + "\": " + (why.empty() ? "not a plain name" : why);
        return false;
    }
    out = contentRoot / "worlds" / "paths" / (std::string(world) + ".json");
    return true;
}

// True covers both a file that was read and no file at all, so the caller has to look at `out` as
// well. It is reset first, so a network from an earlier call cannot pass for this world's.
bool ReadWorldPaths(const std::filesystem::path& contentRoot, std::string_view world,
                    std::optional<PathNetwork>& out, std::string& error) {
    out.reset();
    std::filesystem::path file;
    std::string ignored;
    std::error_code ec;
    // The overload with an error code does not throw; a failed lookup counts as no file.
    if (!PathFileLocation(contentRoot, world, file, ignored) || !std::filesystem::exists(file, ec))
        return true;
    PathFile paths;
    if (!ReadPathFile(file, paths, error)) return false;
    out = std::move(paths.network);
    return true;
}

bool ParsePathFile(std::string_view text, PathFile& out, std::string& error) {
    json root;
    if (!ParseJsonText(text, root, error)) return false;
    if (!root.is_object()) return (error = "expected an object"), false;
    const auto world = root.find("world");
    if (world == root.end() || !world->is_string())
        return (error = "world: expected a text"), false;
    const auto paths = root.find("paths");
    if (paths == root.end() || !paths->is_array() || paths->size() > kMaxPaths)
        return (error = "paths: expected a list"), false;
    // Everything is built in a local and moved out at the end, so a failure part way leaves `out`
    // as it was.
    PathFile file;
    file.world = world->get<std::string>();
    // Sized up front so that parsed[i] belongs to paths[i], which the second pass and its messages
    // rely on.
    std::vector<ParsedPath> parsed(paths->size());
    for (std::size_t i = 0; i < paths->size(); ++i) {
        std::string why;
        if (!ParsePath((*paths)[i], parsed[i], why)) {
            error = "paths[" + std::to_string(i) + "]." + why;
            return false;
        }
        file.network.Of(parsed[i].builder.WhichType).push_back(parsed[i].builder);
    }
    // Counts, for each type, how many entries the second pass has seen, which recovers each path's
    // place in its list. Entries of type Npc, vehicles, Npc map to Npc 0, vehicles 0, Npc 1. This
    // works because the first pass appended in the same order.
    std::map<PathType, std::size_t> next;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const PathType type = parsed[i].builder.WhichType;
        std::vector<PathBuilder>& list = file.network.Of(type);
        PathBuilder& path = list[next[type]++];
        std::string why;
        // Ends without a connection are not touched and keep the builder's initial values.
        if ((parsed[i].hasStart && !Resolve(list, parsed[i].start, path.StartConnectingPath,
                                            path.StartConnectingPoint, why)) ||
            (parsed[i].hasLast && !Resolve(list, parsed[i].last, path.LastConnectingPath,
                                           path.LastConnectingPoint, why))) {
            error = "paths[" + std::to_string(i) + "] (\"" + path.name + "\"): " + why;
            return false;
        }
    }
    out = std::move(file);
    return true;
}

bool ReadPathFile(const std::filesystem::path& file, PathFile& out, std::string& error) {
    std::string text;
    std::string why;
    // Parsing runs only after a successful read; whichever step fails leaves its reason in `why`,
    // and the file name goes in front.
    if (!ReadRegularFileBounded(file, kDefaultFileReadLimit, text, why) ||
        !ParsePathFile(text, out, why)) {
        error = file.string() + ": " + why;
        return false;
    }
    return true;
}

// Pedestrian paths come before vehicle paths, so a file that mixed them is regrouped when written.
// The order within each type stays, and with it the indices. Dumping the world name through json
// adds the quotes and escapes.
std::string FormatPathFile(const PathFile& file) {
    std::string out = "{\n  \"world\": " + json(file.world).dump() + ",\n  \"paths\": [";
    bool first = true;
    FormatPaths(file.network.NpcPaths, first, out);
    FormatPaths(file.network.VehPaths, first, out);
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

bool WritePathFile(const std::filesystem::path& file, const PathFile& paths, std::string& error) {
    std::error_code ec;
    // The error code is not looked at: if the folder is missing after this, the stream fails to
    // open and the test below reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << FormatPathFile(paths);
    // Closing flushes the buffer, so the test after it also catches a write that fails late, as on
    // a full disk.
    stream.close();
    if (!stream) {
        error = file.string() + ": cannot be written";
        return false;
    }
    return true;
}

// Any kind other than Traffic becomes a pedestrian path. Points start with yaw 0, number 0 and no
// user; the numbering and orienting steps work on them afterwards.
PathNetwork PathsFromBlueprint(const WorldBlueprint& blueprint) {
    PathNetwork network;
    for (const PathPlan& plan : blueprint.paths) {
        PathBuilder path;
        path.name = plan.name;
        path.WhichType = plan.kind == PathKind::Traffic ? PathType::vehicles : PathType::Npc;
        path.Looping = plan.looping;
        for (const Vector3& at : plan.points) path.WaypointObjs.push_back({at, 0.0f, 0, kNoAgent});
        Renumber(path);
        Recenter(path);
        network.Of(path.WhichType).push_back(std::move(path));
    }
    // These work on the whole network, so they wait until all paths have been added.
    SetupConnectingPoints(network);
    OrientWaypoints(network);
    return network;
}

// An empty result means no problem was found. The kinds are checked apart, so a pedestrian and a
// vehicle path may share a name.
std::vector<std::string> ValidatePaths(const PathNetwork& network) {
    std::vector<std::string> problems;
    ValidateKind(network.NpcPaths, PathType::Npc, problems);
    ValidateKind(network.VehPaths, PathType::vehicles, problems);
    return problems;
}

}  // namespace tess
