/*
 * Moves one layer's state machine forward by a frame and queues what happened as callbacks. Step
 * drives it: the current state is announced and advanced, an outgoing state is advanced beside it
 * while a cross-fade runs, and then transitions are tested against the time just reached. Play and
 * CrossFade enter a state with a fresh AnimatorPlayingState, whose cleared flags make it announce
 * itself once and count its start time in its first event window. Parameter values belong to the
 * caller and are changed here only when a starting transition clears triggers, which a layer
 * stepped later with the same values will notice.
 */
#include "platform/animation/animator_layer_player.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {
// A state shorter than this is treated as this long, so time never divides by zero.
constexpr float kMinStateLength = 1e-4f;
}  // namespace

// Relies on motions being sorted by ascending threshold. With thresholds 0, 2 and 6, a value of 3
// gives first 1, second 2 and weight (3 - 2) / (6 - 2) = 0.25. Values at or below the first
// threshold keep the default point, motion 0 alone; values past the end use the last motion for
// both indices.
AnimatorBlendPoint BlendStateAt(const AnimatorState& state, const std::vector<AnimatorParameterValue>& values) {
    AnimatorBlendPoint point;
    const std::size_t count = state.motions.size();
    if (count < 2 || state.blendParameter < 0) return point;
    const float value = values[static_cast<std::size_t>(state.blendParameter)].number;
    if (!(value > state.motions.front().threshold)) return point;  // also catches NaN
    if (value >= state.motions.back().threshold) {
        point.first = point.second = static_cast<int>(count - 1);
        return point;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const float lo = state.motions[i].threshold;
        const float hi = state.motions[i + 1].threshold;
        // Two equal thresholds make this half-open range empty, so the search passes on to the
        // next pair.
        if (value >= lo && value < hi) {
            point.first = static_cast<int>(i);
            point.second = static_cast<int>(i + 1);
            point.secondWeight = hi > lo ? (value - lo) / (hi - lo) : 0.0f;
            break;
        }
    }
    return point;
}

float StateLength(const AnimatorState& state, const AnimatorBlendPoint& blend) {
    const float a = state.motions[static_cast<std::size_t>(blend.first)].clip->length;
    const float b = state.motions[static_cast<std::size_t>(blend.second)].clip->length;
    return std::max(LerpUnclamped(a, b, blend.secondWeight), kMinStateLength);
}

// Only reads the value; a trigger stays set until Start consumes it.
bool ConditionHolds(const AnimatorCondition& condition, const AnimatorParameterValue& value) {
    switch (condition.mode) {
        case ConditionMode::True:
            return value.flag;
        case ConditionMode::False:
            return !value.flag;
        // Int parameters keep `number` in step with `whole`, so one comparison serves both.
        case ConditionMode::Greater:
            return value.number > condition.threshold;
        case ConditionMode::Less:
            return value.number < condition.threshold;
        case ConditionMode::Equals:
            // The threshold is stored as a float, so it is rounded to the nearest integer first:
            // 2.6 compares as 3.
            return value.whole == static_cast<int>(std::lround(condition.threshold));
        case ConditionMode::NotEqual:
            return value.whole != static_cast<int>(std::lround(condition.threshold));
    }
    return false;
}

// Forward playback emits events in list order and backward playback in reverse. For a looping
// window from 0.9 to 1.2, an event a tenth into the clip is tried at -0.9, 0.1 and 1.1, and only
// the last one fires.
void CollectEvents(const AnimatorMotion& motion, bool loop, double from, double to, bool includeStart, int layer,
                   int state, std::vector<AnimatorCallback>& out) {
    const auto& events = motion.clip->events;
    if (events.empty() || (from == to && !includeStart)) return;
    const bool forward = to >= from;
    const double cap = AnimatorLayerPlayer::kMaxLoopPassesPerFrame;
    // A window from 0 to 10 shrinks to 6 to 10. Its new start is left out, since counting both
    // ends would fire an event at a loop boundary five times instead of four.
    if (loop && std::abs(to - from) > cap) {
        from = forward ? to - cap : to + cap;
        includeStart = false;
    }
    // One frame's end is the next frame's start, so leaving the start out keeps an event on that
    // edge from firing twice.
    const auto inWindow = [&](double x) {
        if (x == from) return includeStart;
        return forward ? (x > from && x <= to) : (x < from && x >= to);
    };
    const double length = motion.clip->length;
    const auto emit = [&](std::size_t i) {
        AnimatorCallback callback;
        callback.kind = AnimatorCallback::Kind::Event;
        callback.layer = layer;
        callback.state = state;
        callback.eventId = motion.eventIds[i];
        callback.argument = events[i].argument;
        out.push_back(callback);
    };
    const std::size_t count = events.size();
    if (!loop) {
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = forward ? n : count - 1 - n;
            if (inWindow(events[i].time / length)) emit(i);
        }
        return;
    }
    // Pass k of a looping state puts an event at normalized time k + time / length.
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    // Starts one pass early because an event at the very end of the clip lies at pass + 1: playing
    // backward from 1.2 to 1.0, the one from pass 0 sits at 1.0 and must fire.
    const auto firstPass = static_cast<long long>(std::floor(lo)) - 1;
    const auto lastPass = static_cast<long long>(std::floor(hi));
    for (long long p = 0; p <= lastPass - firstPass; ++p) {
        const long long pass = forward ? firstPass + p : lastPass - p;
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = forward ? n : count - 1 - n;
            if (inWindow(static_cast<double>(pass) + events[i].time / length)) emit(i);
        }
    }
}

void AnimatorLayerPlayer::Reset(const AnimatorLayer& layer) {
    weight = layer.defaultWeight;
    Play(layer.defaultState, 0.0);
}

// Equal advancedFrom and normalizedTime mean nothing has been passed yet. Replaying the state that
// is already current also resets its flags, so it is announced again.
void AnimatorLayerPlayer::Play(int state, double normalizedTime) {
    fading_ = false;
    previous_ = AnimatorPlayingState{};
    current_ = AnimatorPlayingState{};
    current_.state = state;
    current_.normalizedTime = normalizedTime;
    current_.advancedFrom = normalizedTime;
}

void AnimatorLayerPlayer::CrossFade(int state, float seconds, double normalizedTime) {
    // The negated test sends a NaN length to the cut as well, so fadeDuration_ is above zero
    // whenever fading_ is set and CurrentWeight can divide by it.
    if (!(seconds > 0.0f) || current_.state < 0) {
        Play(state, normalizedTime);
        return;
    }
    // When this interrupts a running fade, the older outgoing state is dropped and the state that
    // was fading in becomes the outgoing one.
    previous_ = current_;
    fading_ = true;
    fadeElapsed_ = 0.0f;
    fadeDuration_ = seconds;
    current_ = AnimatorPlayingState{};
    current_.state = state;
    current_.normalizedTime = normalizedTime;
    current_.advancedFrom = normalizedTime;
}

float AnimatorLayerPlayer::CurrentWeight() const {
    return fading_ ? Clamp01(fadeElapsed_ / fadeDuration_) : 1.0f;
}

bool AnimatorLayerPlayer::ExitTimeReached(const AnimatorTransition& transition, const AnimatorState& source) const {
    const double exit = transition.exitTime;
    // Here the total time counts, so an exit time of 2 on a looping state means after two full
    // loops, and it keeps holding from then on.
    if (!source.loop || exit >= 1.0) return current_.normalizedTime >= exit;
    // Below 1 on a looping state: once per loop, when the last advance passed it.
    const double lo = std::min(current_.advancedFrom, current_.normalizedTime);
    const double hi = std::max(current_.advancedFrom, current_.normalizedTime);
    if (lo == hi) return false;
    // Finds the latest occurrence of the exit time at or before hi. With exit 0.75 and an advance
    // from 1.6 to 1.8 that is 1.75, so it was passed; from 1.8 to 2.0 it is still 1.75, which lies
    // before the window.
    const double passed = std::floor(hi - exit) + exit;
    return passed > lo && passed <= hi;
}

// All conditions must hold together. With no exit time and no conditions the transition is allowed
// at once.
bool AnimatorLayerPlayer::Allowed(const AnimatorTransition& transition, const AnimatorState& source,
                                  const std::vector<AnimatorParameterValue>& values) const {
    if (transition.hasExitTime && !ExitTimeReached(transition, source)) return false;
    for (const AnimatorCondition& condition : transition.conditions) {
        if (!ConditionHolds(condition, values[static_cast<std::size_t>(condition.parameter)])) return false;
    }
    return true;
}

void AnimatorLayerPlayer::Start(const AnimatorTransition& transition, const AnimatorController& controller,
                                std::vector<AnimatorParameterValue>& values) {
    for (const AnimatorCondition& condition : transition.conditions) {
        const auto index = static_cast<std::size_t>(condition.parameter);
        // Bools share the flag field with triggers, so the type check keeps a transition from
        // switching a bool off.
        if (controller.parameters[index].type == AnimatorParameterType::Trigger) values[index].flag = false;
    }
    CrossFade(transition.destination, transition.duration, transition.offset);
}

void AnimatorLayerPlayer::Advance(AnimatorPlayingState& playing, const AnimatorLayer& layer, int layerIndex, float dt,
                                  const std::vector<AnimatorParameterValue>& values, bool fireEvents,
                                  std::vector<AnimatorCallback>& out) const {
    const AnimatorState& state = layer.states[static_cast<std::size_t>(playing.state)];
    float speed = state.speed;
    if (state.speedParameter >= 0) speed *= values[static_cast<std::size_t>(state.speedParameter)].number;
    // An infinite or NaN speed parameter pauses the state; otherwise it would spoil normalizedTime
    // for all later frames.
    if (!std::isfinite(speed)) speed = 0.0f;
    const AnimatorBlendPoint blend = BlendStateAt(state, values);
    const double from = playing.normalizedTime;
    double to = from + static_cast<double>(dt) * speed / StateLength(state, blend);
    // Backward playback stops at the start. There is no upper limit, so exit times above 1 can be
    // reached on a state that does not loop.
    if (!state.loop) to = std::max(to, 0.0);
    if (fireEvents) {
        // Only the heavier motion of a blend reports events, so two walk clips blended together do
        // not double each footstep.
        CollectEvents(state.motions[static_cast<std::size_t>(blend.Dominant())], state.loop, from, to,
                      !playing.started, layerIndex, playing.state, out);
    }
    playing.advancedFrom = from;
    playing.normalizedTime = to;
    playing.started = true;
}

void AnimatorLayerPlayer::Announce(int layerIndex, std::vector<AnimatorCallback>& out) {
    if (current_.announced) return;
    current_.announced = true;
    AnimatorCallback callback;
    callback.kind = AnimatorCallback::Kind::StateEnter;
    callback.layer = layerIndex;
    callback.state = current_.state;
    out.push_back(callback);
}

// Starts at most one transition per call, and the first allowed one in list order wins. Exit times
// of any-state transitions are measured on the current state.
bool AnimatorLayerPlayer::TryTransitions(const AnimatorController& controller, const AnimatorLayer& layer,
                                         std::vector<AnimatorParameterValue>& values) {
    const AnimatorState& source = layer.states[static_cast<std::size_t>(current_.state)];
    // Any-state transitions first; they may cut into a running cross-fade.
    for (const AnimatorTransition& transition : layer.anyStateTransitions) {
        if (transition.destination == current_.state && !transition.canTransitionToSelf) continue;
        if (Allowed(transition, source, values)) {
            Start(transition, controller, values);
            return true;
        }
    }
    // A state's own transitions wait until the fade into it has finished.
    if (fading_) return false;
    for (const AnimatorTransition& transition : source.transitions) {
        if (Allowed(transition, source, values)) {
            Start(transition, controller, values);
            return true;
        }
    }
    return false;
}

void AnimatorLayerPlayer::Step(const AnimatorController& controller, int layerIndex, float dt,
                               std::vector<AnimatorParameterValue>& values, bool fireEvents,
                               std::vector<AnimatorCallback>& out) {
    const AnimatorLayer& layer = controller.layers[static_cast<std::size_t>(layerIndex)];
    if (current_.state < 0) return;
    // Comes before Advance so that the enter callback is queued ahead of the state's own events.
    Announce(layerIndex, out);
    Advance(current_, layer, layerIndex, dt, values, fireEvents, out);
    if (fading_) {
        // The state being faded out keeps moving but its events stay silent.
        Advance(previous_, layer, layerIndex, dt, values, false, out);
        fadeElapsed_ += dt;
        if (fadeElapsed_ >= fadeDuration_) {
            fading_ = false;
            previous_ = AnimatorPlayingState{};
        }
    }
    // Transitions see the time this frame reached, so an exit time is left on the frame
    // that passes it; the new state's events at its start time fire right away.
    if (TryTransitions(controller, layer, values)) {
        Announce(layerIndex, out);
        // A zero-length advance covers just the start time and sets started, so the next frame
        // does not fire those events again.
        Advance(current_, layer, layerIndex, 0.0f, values, fireEvents, out);
    }
}

}  // namespace tess
