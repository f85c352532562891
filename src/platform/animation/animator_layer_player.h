#pragma once

#include <cstdint>
#include <vector>

#include "platform/animation/animator_controller.h"

namespace tess {

// Current values of a controller's parameters; bools and triggers live in `flag`,
// ints in `whole`, floats in `number`.
struct AnimatorParameterValue {
    float number = 0.0f;
    int whole = 0;
    bool flag = false;
};

// Something a layer step wants delivered once the whole animator has been evaluated.
struct AnimatorCallback {
    enum class Kind : std::uint8_t { StateEnter, Event };
    Kind kind = Kind::Event;
    int layer = 0;
    int state = 0;
    int eventId = -1;
    float argument = 0.0f;
};

// Where a 1D blend sits: at most two neighbouring motions carry weight.
struct AnimatorBlendPoint {
    int first = 0;
    int second = 0;
    float secondWeight = 0.0f;

    int Dominant() const { return secondWeight >= 0.5f ? second : first; }
};

AnimatorBlendPoint BlendStateAt(const AnimatorState& state, const std::vector<AnimatorParameterValue>& values);
// Seconds one pass of the state takes at speed 1 (the blend of its motions' lengths).
float StateLength(const AnimatorState& state, const AnimatorBlendPoint& blend);

struct AnimatorPlayingState {
    int state = -1;
    // Grows past 1 on a looping state: the whole part counts finished loops.
    double normalizedTime = 0.0;
    // Start of the last advance, so that exit times see what the last frame passed.
    double advancedFrom = 0.0;
    // False until the first advance after entering: that window includes its start.
    bool started = false;
    // False until the enter callback was queued.
    bool announced = false;
};

// The state machine of one layer: transitions, cross-fades and time. It queues enter
// callbacks and the events of the current state; the animator delivers them.
class AnimatorLayerPlayer {
public:
    // More loops than this in one frame fire the events of the last passes only.
    static constexpr int kMaxLoopPassesPerFrame = 4;

    void Reset(const AnimatorLayer& layer);
    // Cuts to `state` at `normalizedTime`.
    void Play(int state, double normalizedTime);
    // Fades from the current state to `state` over `seconds`.
    void CrossFade(int state, float seconds, double normalizedTime);

    void Step(const AnimatorController& controller, int layerIndex, float dt,
              std::vector<AnimatorParameterValue>& values, bool fireEvents, std::vector<AnimatorCallback>& out);

    const AnimatorPlayingState& Current() const { return current_; }
    const AnimatorPlayingState& Previous() const { return previous_; }
    bool InTransition() const { return fading_; }
    // Weight of the current state within the layer (1 unless a cross-fade runs).
    float CurrentWeight() const;

    float weight = 1.0f;

private:
    void Announce(int layerIndex, std::vector<AnimatorCallback>& out);
    bool TryTransitions(const AnimatorController& controller, const AnimatorLayer& layer,
                        std::vector<AnimatorParameterValue>& values);
    bool Allowed(const AnimatorTransition& transition, const AnimatorState& source,
                 const std::vector<AnimatorParameterValue>& values) const;
    bool ExitTimeReached(const AnimatorTransition& transition, const AnimatorState& source) const;
    void Start(const AnimatorTransition& transition, const AnimatorController& controller,
               std::vector<AnimatorParameterValue>& values);
    void Advance(AnimatorPlayingState& playing, const AnimatorLayer& layer, int layerIndex, float dt,
                 const std::vector<AnimatorParameterValue>& values, bool fireEvents,
                 std::vector<AnimatorCallback>& out) const;

    AnimatorPlayingState current_;
    AnimatorPlayingState previous_;
    bool fading_ = false;
    float fadeElapsed_ = 0.0f;
    float fadeDuration_ = 0.0f;
};

bool ConditionHolds(const AnimatorCondition& condition, const AnimatorParameterValue& value);

// Queues the events of `motion` whose times lie in the window from `from` to `to`
// (normalized, unwrapped): the start is included only when `includeStart`, the end always.
void CollectEvents(const AnimatorMotion& motion, bool loop, double from, double to, bool includeStart,
                   int layer, int state, std::vector<AnimatorCallback>& out);

}  // namespace tess
