/*
 * Builds the JSON report of a run from the engine's current state and writes it out. BuildReport
 * starts from MatchReport's object or an empty one, then adds the front end, online, screen,
 * clock, scene and log parts that both kinds of run share. MatchReport turns readout structs into
 * JSON and uses null for a missing local player or seat. WriteReport is separate and takes the
 * finished JSON, so building a report touches no file.
 */
#include "app/runner/runner_report.h"

#include <fstream>
#include <ostream>

#include "app/runner/front_end_start.h"
#include "app/runner/online_report.h"
#include "app/runner/screen_report.h"
#include "match/game_manager.h"
#include "match/match_readout.h"
#include "platform/physics/character_controller.h"
#include "player/player.h"
#include "vehicles/vehicle_readout.h"
#include "platform/core/engine_context.h"

namespace tess {

namespace {

nlohmann::json Vec(const Vector3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

nlohmann::json LogLines(const Log& log) {
    nlohmann::json lines = nlohmann::json::array();
    for (const Log::Line& line : log.Lines()) {
        // Errors alone get a prefix; lines of other levels are copied as they are and cannot be
        // told apart in the report.
        lines.push_back((line.level == Log::Level::Error ? "error: " : "") + line.text);
    }
    return lines;
}

// A missing manager, character or controller gives null and not a zero vector, so a reader can
// tell "no character" from "standing still".
nlohmann::json LocalVelocity(const EngineContext& context) {
    const GameManager* hub = GameManager::Instance(context);
    const Player* player = hub ? hub->LocalCharacter() : nullptr;
    const CharacterController* controller = player ? player->controller.Get() : nullptr;
    return controller ? Vec(controller->Velocity()) : nlohmann::json(nullptr);
}

nlohmann::json MatchReport(const EngineContext& context) {
    const MatchReadout match = ReadMatch(context);
    nlohmann::json report;
    report["mode"] = match.mode;
    report["world"] = match.world;
    report["setUp"] = match.setUp;
    report["players"] = match.players;
    report["infoFeed"] = match.infoFeed;
    if (match.localPlayer) {
        const PlayerReadout& p = *match.localPlayer;
        report["localPlayer"] = {
            {"position", Vec(p.position)},     {"euler", Vec(p.euler)}, {"grounded", p.grounded},
            {"crouching", p.crouching},        {"health", p.health},    {"shield", p.shield},
            {"IsGameStarted", p.IsGameStarted}};
        // Velocity is not taken from the readout like the fields above but from the character's
        // controller.
        report["localPlayer"]["velocity"] = LocalVelocity(context);
        report["localPlayer"]["heldItem"] = p.heldItem;
        report["localPlayer"]["bullets"] = p.bullets;
        report["localPlayer"]["ammo"] = {
            {"ARAmmo", p.ARAmmo}, {"ShotGunAmmo", p.ShotGunAmmo}, {"RocketAmmo", p.RocketAmmo}};
    } else {
        // The key stays present with null, so readers need not test for it, and the seat step
        // below can tell that there is no player.
        report["localPlayer"] = nullptr;
    }
    report["killFeed"] = match.killFeed;
    // Starting from array() makes an empty list come out as []; a default json value would be
    // written as null.
    nlohmann::json characters = nlohmann::json::array();
    for (const CharacterReadout& c : match.characters) {
        characters.push_back({{"name", c.name},
                              {"type", c.type},
                              {"local", c.local},
                              {"kills", c.kills},
                              {"deaths", c.deaths},
                              {"health", c.health},
                              {"heldItem", c.heldItem}});
    }
    report["characters"] = characters;
    nlohmann::json vehicles = nlohmann::json::array();
    for (const VehicleReadout& v : ReadVehicles(context)) {
        vehicles.push_back({{"name", v.name}, {"position", Vec(v.position)}, {"health", v.health},
                            {"fuel", v.fuel}, {"velocity", v.velocity}, {"driver", v.driver}});
    }
    report["vehicles"] = vehicles;
    // True exactly when the readout had a local player. Indexing the null value with "seat" would
    // turn it into an object and make a player appear.
    if (report["localPlayer"].is_object()) {
        const SeatReadout seat = ReadLocalSeat(context);
        // A negative seat means not seated and gives null; seat 0 is a real seat. Both branches
        // are spelled as json because the conditional needs one common type.
        report["localPlayer"]["seat"] =
            seat.seat < 0 ? nlohmann::json(nullptr)
                          : nlohmann::json{{"vehicle", seat.vehicle}, {"seat", seat.seat},
                                           {"driving", seat.driving}};
    }
    return report;
}

}  // namespace

nlohmann::json BuildReport(EngineContext& context, bool match) {
    // A run from the boot scene may have gone on into a match.
    match = match || GameManager::Instance(context) != nullptr;
    // `match` may have been raised from false just above, so from here on it tells what was found
    // and not just what the caller asked for.
    nlohmann::json report = match ? MatchReport(context) : nlohmann::json::object();
    report["frontEnd"] = FrontEndReport(context);
    report["online"] = OnlineReport(context);
    report["screen"] = ScreenReport(context);
    if (match) report["match"] = MatchStateReport(context);
    const Clock& clock = context.Time();
    report["frames"] = clock.FrameCount();
    report["gameTime"] = clock.Time();
    nlohmann::json scenes = nlohmann::json::array();
    // Names are listed in the order in which the context holds its loaded scenes.
    for (const Scene* scene : context.LoadedScenes()) scenes.push_back(scene->Name());
    report["scenes"] = scenes;
    report["objects"] = context.ObjectCount();
    report["log"] = LogLines(context.GetLog());
    return report;
}

bool WriteReport(const nlohmann::json& report, const std::string& target, std::ostream& out,
                 std::ostream& err) {
    // No target means no report was asked for, which counts as success.
    if (target.empty()) return true;
    // Indented by two spaces, with a final newline; the stream and the file get the same text.
    const std::string text = report.dump(2) + "\n";
    if (target == "-") {
        out << text;
        return true;
    }
    // Opening this way empties an existing file, so an earlier report at the same path is
    // replaced.
    std::ofstream file(target);
    if (!file) {
        err << "tessmara: cannot write the report to \"" << target << "\"\n";
        return false;
    }
    file << text;
    return static_cast<bool>(file);
}

}  // namespace tess
