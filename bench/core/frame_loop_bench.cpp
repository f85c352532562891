// Frame loop over 10,000 behaviours against a plain loop of virtual calls over objects of the
// same size, measured side by side. The plain loop makes the same three calls per object that
// a frame of one physics step makes (FixedUpdate, Update, LateUpdate), so the ratio is the
// frame loop's own overhead: lifecycle checks, ordering, routines and destroy bookkeeping.
//
//   bench_frame_loop             processor-time ratios over 7 rounds
//   bench_frame_loop --callgrind one round of each, collected apart for callgrind, then the
//                                destroy of all 10,000 objects in one frame;
//                                bench/core/callgrind.sh prints instructions per behaviour
//                                and callback, their ratio (the goal is at most 2) and
//                                instructions per destroyed object
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/engine_context.h"

namespace {

constexpr int kBehaviours = 10000;
constexpr int kFrames = 200;
constexpr int kRounds = 7;

class Spinner : public tess::Behaviour {
public:
    void FixedUpdate() override { fixed += 1; }
    void Update() override { angle += 0.5f; }
    void LateUpdate() override { late += 1; }
    float angle = 0.0f;
    int fixed = 0;
    int late = 0;
};

class PlainBase {
public:
    virtual ~PlainBase() = default;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void LateUpdate() = 0;
};

class PlainSpinner final : public PlainBase {
public:
    void FixedUpdate() override { fixed += 1; }
    void Update() override { angle += 0.5f; }
    void LateUpdate() override { late += 1; }
    float angle = 0.0f;
    int fixed = 0;
    int late = 0;
    char padding[sizeof(Spinner) - sizeof(PlainBase) - 12] = {};
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double TimeEngine(tess::EngineContext& context) {
    const auto start = std::chrono::steady_clock::now();
    context.RunFrames(kFrames);
    return Seconds(std::chrono::steady_clock::now() - start);
}

double TimePlain(std::vector<PlainBase*>& objects) {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        for (PlainBase* o : objects) o->FixedUpdate();
        for (PlainBase* o : objects) o->Update();
        for (PlainBase* o : objects) o->LateUpdate();
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

// One round of each under callgrind, each in a dump of its own.
void CountInstructions(tess::EngineContext& context, std::vector<PlainBase*>& plain) {
    CALLGRIND_TOGGLE_COLLECT;
    TimeEngine(context);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("engine");
    CALLGRIND_TOGGLE_COLLECT;
    TimePlain(plain);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("plain");
    const std::vector<tess::GameObject*> roots = context.ActiveScene()->RootObjects();
    CALLGRIND_TOGGLE_COLLECT;
    for (tess::GameObject* root : roots) context.Destroy(*root);
    context.RunFrames(1);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("destroy");
    std::printf("frame loop: %d behaviours, %d frames, 3 callbacks each\n", kBehaviours, kFrames);
}

}  // namespace

int main(int argc, char** argv) {
    const bool callgrind = argc > 1 && std::strcmp(argv[1], "--callgrind") == 0;
    tess::EngineContext context;
    for (int i = 0; i < kBehaviours; ++i) context.CreateObject("Spinner").AddComponent<Spinner>();
    std::vector<std::unique_ptr<PlainSpinner>> owned;
    std::vector<PlainBase*> plain;
    for (int i = 0; i < kBehaviours; ++i) {
        owned.push_back(std::make_unique<PlainSpinner>());
        plain.push_back(owned.back().get());
    }
    context.RunFrames(2);  // Awake/Start out of the way
    if (callgrind) {
        CountInstructions(context, plain);
        return 0;
    }

    std::vector<double> ratios;
    double engineBest = 1e9, plainBest = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double e = TimeEngine(context);
        const double p = TimePlain(plain);
        engineBest = std::min(engineBest, e);
        plainBest = std::min(plainBest, p);
        ratios.push_back(e / p);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("frame loop: %d behaviours, %d frames x %d rounds (one physics step per frame)\n",
                kBehaviours, kFrames, kRounds);
    std::printf(
        "median ratio engine/plain virtual loop: %.2f (best-of ratio %.2f; the goal, at "
        "most 2, is by instructions: bench/core/callgrind.sh)\n",
        ratios[ratios.size() / 2], engineBest / plainBest);
    return 0;
}
