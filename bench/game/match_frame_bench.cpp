// A minute of single player in OnlineWorld with the local character running down a street:
// the cost of the whole frame against the cost of the physics step inside it, measured in
// the same run.
//
//   bench_match_frame             wall-clock ratio of the frame to its physics step
//   bench_match_frame --callgrind collects only the measured minute; bench/game/callgrind.sh
//                                 reads instructions per frame and the same ratio from it
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "camera_input_hud/control_source.h"
#include "match/game_components.h"
#include "match/game_manager.h"
#include "platform/core/engine_service.h"
#include "platform/engine.h"
#include "platform/network/network_session.h"
#include "platform/storage/prefs_service.h"
#include "player/player.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMeasuredFrames = 3000;  // 60 s at the 50 Hz step
constexpr double kSetUpSeconds = 5.0;

// Brackets the physics step of each frame. Behaviours' FixedUpdate run before the services'
// FixedStep; the physics world is the first service and this one the last, so the time
// between the last behaviour's FixedUpdate and this service's FixedStep is the physics step
// (the services in between do nothing in their FixedStep).
struct StepTimes {
    Clock::time_point stepStart;
    Clock::duration physics{};
};

class StepStartMarker final : public tess::Behaviour {
public:
    StepTimes* times = nullptr;
    void FixedUpdate() override { times->stepStart = Clock::now(); }
};

class StepEndMarker final : public tess::EngineService {
public:
    explicit StepEndMarker(StepTimes& times) : times_(times) {}
    void FixedStep(float) override { times_.physics += Clock::now() - times_.stepStart; }

private:
    StepTimes& times_;
};

// Holds the run: straight ahead along the street the character starts on.
class RunAhead final : public tess::ControlSource {
public:
    void WriteControls(tess::GameManager& hub) const override {
        hub.V = 1.0f;
    }
};

bool StartSinglePlayer(tess::EngineContext& context) {
    context.Service<tess::PrefsService>()->Store().SetString("LobbyType", "SinglePlayer");
    context.Service<tess::NetworkSession>()->SetOfflineMode(true);
    std::string error;
    if (!context.LoadSceneNow("Match", false, &error)) {
        std::fprintf(stderr, "match scene: %s\n", error.c_str());
        return false;
    }
    context.RunFrames(static_cast<int>(kSetUpSeconds / context.Time().FixedDeltaTime()));
    tess::GameManager* hub = tess::GameManager::Instance(context);
    return hub && hub->Init && hub->LocalCharacter();
}

}  // namespace

int main(int argc, char** argv) {
    const bool callgrind = argc > 1 && std::strcmp(argv[1], "--callgrind") == 0;
    tess::EngineOptions options;
    options.memoryOnlyPrefs = true;
    tess::Engine engine(options);
    tess::EngineContext& context = engine.Context();
    tess::InstallGame(context, engine.Content());
    StepTimes times;
    context.AddService(std::make_unique<StepEndMarker>(times));
    if (!StartSinglePlayer(context)) {
        std::fprintf(stderr, "the match did not start\n");
        return 1;
    }
    context.CreateObject("StepMarker").AddComponent<StepStartMarker>().times = &times;
    tess::GameManager& hub = *tess::GameManager::Instance(context);
    const auto run = std::make_shared<RunAhead>();
    hub.SetControlSource(run);
    const tess::Vector3 from = hub.LocalCharacter()->GetTransform().Position();
    times.physics = {};

    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    const Clock::time_point start = Clock::now();
    context.RunFrames(kMeasuredFrames);
    const Clock::duration whole = Clock::now() - start;
    if (callgrind) {
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT("match");
    }

    const tess::Player* player = hub.LocalCharacter();
    const tess::Vector3 at = player ? player->GetTransform().Position() : tess::Vector3{};
    std::printf("OnlineWorld, %d frames of single player running; %zu objects; %.0f m from the start\n",
                kMeasuredFrames, context.ObjectCount(), (at - from).Magnitude());
    std::printf("whole frame / physics step   time ratio %.2f\n",
                std::chrono::duration<double>(whole).count() /
                    std::chrono::duration<double>(times.physics).count());
    return 0;
}
