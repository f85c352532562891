/*
 * Writes one JSON object per sampled frame to a text file, with the frame number, game time, local
 * player and online members if there are any. Open must come first: it sets the sampling step and
 * the file that AfterFrame checks before doing any work. The helpers give JSON null for a missing
 * player or seat, so those keys stay in the line.
 */
#include "app/runner/runner_trace.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/runner/online_report.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/physics/character_controller.h"
#include "player/player.h"
#include "vehicles/vehicle_readout.h"
#include "weapons/item.h"

namespace tess {

namespace {

nlohmann::json Vec(const Vector3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

nlohmann::json SeatOf(const EngineContext& context) {
    const SeatReadout seat = ReadLocalSeat(context);
    // A negative seat means the player sits nowhere; 0 is a real seat and is reported.
    if (seat.seat < 0) return nullptr;
    return {{"vehicle", seat.vehicle}, {"seat", seat.seat}, {"driving", seat.driving}};
}

nlohmann::json PlayerLine(const EngineContext& context) {
    const GameManager* hub = GameManager::Instance(context);
    const Player* player = hub ? hub->LocalCharacter() : nullptr;
    if (!player) return nullptr;
    const CharacterController* controller = player->controller.Get();
    const Item* held = player->TheActiveItem.Get();
    return {{"position", Vec(player->GetTransform().Position())},
            {"velocity", controller ? Vec(controller->Velocity()) : nlohmann::json(nullptr)},
            {"health", player->HealthAmount},
            {"shield", player->ShieldAmount},
            {"heldItem", held ? held->TheName : ""},
            {"seat", SeatOf(context)}};
}

}  // namespace

bool RunnerTrace::Open(const std::string& path, int every, std::ostream& err) {
    // Zero or a negative step becomes 1, since AfterFrame divides by this value.
    every_ = every > 0 ? every : 1;
    if (path.empty()) return true;
    file_.open(path);
    if (file_) return true;
    err << "tessmara: cannot write the trace to \"" << path << "\"\n";
    return false;
}

void RunnerTrace::AfterFrame(const EngineContext& context) {
    // The counter moves only while a file is open and is tested before it is raised: with a step
    // of 3, calls 0, 3 and 6 write a line.
    if (!file_.is_open() || frames_++ % every_ != 0) return;
    nlohmann::json line = {{"frame", context.Time().FrameCount()},
                           {"gameTime", context.Time().Time()},
                           {"localPlayer", PlayerLine(context)}};
    // A null result leaves the key out instead of writing null.
    if (nlohmann::json members = OnlineMembers(context); !members.is_null()) {
        line["members"] = std::move(members);
    }
    // Whole lines as they come, for a reader following the run.
    file_ << line.dump() << "\n" << std::flush;
}

}  // namespace tess
