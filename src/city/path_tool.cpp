/*
 * Implements the command line tool that creates, checks and edits the path files of worlds.
 * RunPathTool strips the optional content root, picks the command and passes the remaining words
 * on in a ToolRun. Editing commands share one route: Edit loads the file, runs the command's
 * callback on the network and writes the file back only if the callback succeeds. Fetch instead
 * builds the network from the world's layout, and Validate only reads. Each command returns the
 * process exit code, with messages on the error stream and results on the output stream.
 */
#include "city/path_tool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "city/path_file.h"
#include "match/world_gen/blueprint_builder.h"
#include "match/world_gen/world_layout_file.h"

namespace tess {

namespace {

// The values rise with severity, which Validate relies on when it keeps the largest status of
// several worlds.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// One run of the tool: the content root, its streams and the command's words.
struct ToolRun {
    // The streams are held by reference, so they have to outlive the run.
    std::filesystem::path root;
    std::ostream& out;
    std::ostream& err;
    std::vector<std::string> words;  // after the command name

    int Fail(const std::string& message) const {
        err << "tessmara-paths: " << message << "\n";
        return kExitFailed;
    }
    int Usage(const std::string& message) const {
        err << "tessmara-paths: " << message << "\n" << PathToolUsage();
        return kExitUsage;
    }
};

// The whole text has to be a finite number: "1.5" passes, while "1.5m", "inf", an empty word and
// "+5" are refused. The target may already have been written when the result is false, so callers
// use it only on success.
bool ParseFloat(const std::string& text, float& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The steps stop at the first failure, whose message is the one left in the error text.
bool LoadLayout(const ToolRun& run, const std::string& world, WorldBlueprint& bp,
                std::string& error) {
    nlohmann::json layout;
    return ReadWorldLayout(run.root, "worlds/" + world + ".json", layout, error) &&
           BuildBlueprint(layout, std::nullopt, bp, error);
}

bool Load(const ToolRun& run, const std::string& world, std::filesystem::path& file,
          PathFile& paths, std::string& error) {
    return PathFileLocation(run.root, world, file, error) && ReadPathFile(file, paths, error);
}

// Pedestrian paths are searched first, so a name found in both lists means the pedestrian path.
// The pointer goes into the network's vector and is valid only until a path is added to that list.
PathBuilder* FindPath(PathNetwork& network, const std::string& name) {
    for (PathType type : {PathType::Npc, PathType::vehicles})
        for (PathBuilder& path : network.Of(type))
            if (path.name == name) return &path;
    return nullptr;
}

void Report(const ToolRun& run, const std::string& world, const PathNetwork& network) {
    run.out << world << ": " << network.NpcPaths.size() << " pedestrian paths, "
            << network.VehPaths.size() << " vehicle paths\n";
}

// Collects the world's paths from its generated layout, recentred, connected and turned,
// and writes them to its path file.
int Fetch(const ToolRun& run) {
    if (run.words.size() != 1) return run.Usage("fetch takes one world");
    const std::string& world = run.words[0];
    std::filesystem::path file;
    std::string error;
    WorldBlueprint bp;
    // The file location is settled before the layout is built, so a world name that is refused
    // there costs no generation work.
    if (!PathFileLocation(run.root, world, file, error) || !LoadLayout(run, world, bp, error))
        return run.Fail(error);
    const PathFile paths{world, PathsFromBlueprint(bp)};
    if (!WritePathFile(file, paths, error)) return run.Fail(error);
    Report(run, world, paths.network);
    return kExitOk;
}

int ValidateOne(const ToolRun& run, const std::string& world) {
    std::filesystem::path file;
    PathFile paths;
    std::string error;
    std::error_code ec;
    // A missing file gets its own message with the command that creates it. If the location itself
    // fails, this test is false and Load repeats the step and reports its error. The error_code
    // overload keeps the existence check from throwing.
    if (PathFileLocation(run.root, world, file, error) && !std::filesystem::exists(file, ec))
        return run.Fail(file.string() + ": missing; `tessmara-paths fetch " + world +
                        "` writes it from the layout");
    if (!Load(run, world, file, paths, error)) return run.Fail(error);
    const std::vector<std::string> problems = ValidatePaths(paths.network);
    // Prints each problem instead of stopping at the first, so one run shows all there is to mend
    // in the file.
    for (const std::string& problem : problems)
        run.err << "tessmara-paths: " << file.string() << ": " << problem << "\n";
    if (!problems.empty()) return kExitFailed;
    run.out << "valid: ";
    Report(run, world, paths.network);
    return kExitOk;
}

// The worlds to check when none is named: every path file, and every world whose layout
// makes paths (so a missing file is reported too).
std::vector<std::string> ShippedWorlds(const ToolRun& run, int& status) {
    // A set, because a world usually turns up in both scans; it also makes the order of checking
    // alphabetical.
    std::set<std::string> worlds;
    std::error_code ec;
    // With the error_code, a directory that cannot be opened yields an empty loop rather than an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(run.root / "worlds" / "paths", ec))
        if (entry.path().extension() == ".json") worlds.insert(entry.path().stem().string());
    for (const auto& entry : std::filesystem::directory_iterator(run.root / "worlds", ec)) {
        if (entry.path().extension() != ".json") continue;
        const std::string world = entry.path().stem().string();
        WorldBlueprint bp;
        std::string error;
        if (!LoadLayout(run, world, bp, error)) {
            // A layout that fails to build marks the whole validation as failed, but the scan goes
            // on with the others. Its world is still checked if the first scan found a path file
            // for it.
            status = run.Fail(error);
            continue;
        }
        if (!bp.paths.empty()) worlds.insert(world);
    }
    return {worlds.begin(), worlds.end()};
}

int Validate(const ToolRun& run) {
    int status = kExitOk;
    const std::vector<std::string> worlds =
        run.words.empty() ? ShippedWorlds(run, status) : run.words;
    // Taking the maximum keeps an earlier failure, including one from ShippedWorlds, when later
    // worlds pass.
    for (const std::string& world : worlds) status = std::max(status, ValidateOne(run, world));
    return status;
}

// Loads the world's file, applies `edit` and writes the file back.
int Edit(const ToolRun& run, const std::string& world,
         const std::function<bool(PathNetwork&, std::string&)>& edit) {
    std::filesystem::path file;
    PathFile paths;
    std::string error;
    if (!Load(run, world, file, paths, error)) return run.Fail(error);
    // A refused edit returns before the write, so the file on disk stays as it was. The callback
    // has to fill in the error text when it returns false.
    if (!edit(paths.network, error)) return run.Fail(error);
    if (!WritePathFile(file, paths, error)) return run.Fail(error);
    Report(run, world, paths.network);
    return kExitOk;
}

// Commands on one named path: remove, clear, reverse.
int EditPath(const ToolRun& run, const std::function<void(PathBuilder&)>& edit) {
    if (run.words.size() != 2) return run.Usage("expected a world and a path name");
    const std::string name = run.words[1];
    return Edit(run, run.words[0], [&](PathNetwork& network, std::string& error) {
        PathBuilder* path = FindPath(network, name);
        // The comma expression sets the message and then yields false, which makes Edit fail with
        // that message.
        if (path == nullptr) return (error = "no path named \"" + name + "\""), false;
        edit(*path);
        return true;
    });
}

// add WORLD PATH X Y Z [--type Npc|vehicles] [--open]: a new path needs its type.
int Add(const ToolRun& run) {
    // Options may stand anywhere among the words; what is left has to be exactly world, path, x, y
    // and z. Only the two known options are picked out, so a negative coordinate such as -3 counts
    // as a plain word.
    std::vector<std::string> plain;
    std::optional<PathType> type;
    bool open = false;
    for (std::size_t i = 0; i < run.words.size(); ++i) {
        const std::string& w = run.words[i];
        if (w == "--open") {
            open = true;
        } else if (w == "--type" && i + 1 < run.words.size()) {
            // The increment consumes the option's value. A --type at the very end has no value,
            // lands among the plain words and so normally leads to the usage message.
            const std::string& t = run.words[++i];
            if (t != "Npc" && t != "vehicles") return run.Usage("--type is Npc or vehicles");
            type = t == "Npc" ? PathType::Npc : PathType::vehicles;
        } else {
            plain.push_back(w);
        }
    }
    Vector3 at;
    if (plain.size() != 5 || !ParseFloat(plain[2], at.x) || !ParseFloat(plain[3], at.y) ||
        !ParseFloat(plain[4], at.z))
        return run.Usage("add takes a world, a path name and x y z");
    const std::string name = plain[1];
    return Edit(run, plain[0], [&](PathNetwork& network, std::string& error) {
        PathBuilder* path = FindPath(network, name);
        // The type and --open matter only here, when the path is made; for an existing path they
        // are ignored.
        if (path == nullptr) {
            if (!type)
                return (error = "no path named \"" + name + "\": give --type to make it"), false;
            PathBuilder made;
            made.name = name;
            made.WhichType = *type;
            made.Looping = !open;
            network.Of(*type).push_back(std::move(made));
            // The address is taken after the insertion, because growing the vector can move its
            // elements.
            path = &network.Of(*type).back();
        }
        // With y given as 2, the stored height is 2.1. Connections and headings are not touched
        // here; the connect and orient commands compute them.
        AddWaypoint(*path, at);
        return true;
    });
}

// Commands over the whole network: recenter, connect, orient.
int EditAll(const ToolRun& run, const std::function<void(PathNetwork&)>& edit) {
    if (run.words.size() != 1) return run.Usage("expected one world");
    return Edit(run, run.words[0], [&](PathNetwork& network, std::string&) {
        edit(network);
        return true;
    });
}

}  // namespace

// Keep this text in step with the command chain in RunPathTool, as neither is derived from the
// other.
std::string PathToolUsage() {
    return "usage: tessmara-paths [--content DIR] COMMAND ...\n"
           "  fetch WORLD                 write the paths the world's layout generates\n"
           "  validate [WORLD...]         check path files (default: every shipped world)\n"
           "  add WORLD PATH X Y Z [--type Npc|vehicles] [--open]\n"
           "                              append a waypoint 0.1 m above the point\n"
           "  remove WORLD PATH           remove the path's last waypoint\n"
           "  clear WORLD PATH            remove every waypoint and both connections\n"
           "  reverse WORLD PATH          reverse the waypoint order\n"
           "  recenter WORLD              recompute every path's centre\n"
           "  connect WORLD               connect every path's ends to the nearest waypoints\n"
           "  orient WORLD                turn every waypoint towards the next\n";
}

int RunPathTool(const std::vector<std::string>& args, const std::filesystem::path& contentRoot,
                std::ostream& out, std::ostream& err) {
    std::vector<std::string> rest = args;
    std::filesystem::path root = contentRoot;
    // The option is recognised only as the first word and only with a value after it. "--content
    // DIR" alone leaves nothing behind and ends in "no command".
    if (rest.size() >= 2 && rest[0] == "--content") {
        root = rest[1];
        rest.erase(rest.begin(), rest.begin() + 2);
    }
    ToolRun run{root, out, err, {}};
    if (rest.empty()) return run.Usage("no command");
    const std::string command = rest[0];
    run.words.assign(rest.begin() + 1, rest.end());
    // Help that was asked for goes to the output stream with exit code 0, unlike the same text
    // after a mistake, which goes to the error stream with code 2.
    if (command == "--help" || command == "help") {
        out << PathToolUsage();
        return kExitOk;
    }
    if (command == "fetch") return Fetch(run);
    if (command == "validate") return Validate(run);
    if (command == "add") return Add(run);
    if (command == "remove") return EditPath(run, [](PathBuilder& p) { RemoveLast(p); });
    if (command == "clear") return EditPath(run, [](PathBuilder& p) { Clear(p); });
    if (command == "reverse") return EditPath(run, [](PathBuilder& p) { ReverseWaypoints(p); });
    if (command == "recenter") return EditAll(run, [](PathNetwork& n) { RecenterAll(n); });
    // Run connect before orient on open paths, since orient reads the connections to turn the last
    // waypoint.
    if (command == "connect") return EditAll(run, [](PathNetwork& n) { SetupConnectingPoints(n); });
    if (command == "orient") return EditAll(run, [](PathNetwork& n) { OrientWaypoints(n); });
    return run.Usage("unknown command \"" + command + "\"");
}

}  // namespace tess
