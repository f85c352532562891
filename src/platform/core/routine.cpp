/*
 * Drives coroutines from the frame loop. A co_await stores in the promise what the routine waits
 * for, measured from the scheduler's clock_, and suspends; ResumeReady later checks the stored
 * waits and steps the routines that are ready. Stopping only sets flags while resumeDepth_ is
 * above zero, because Sweep destroys coroutine frames and must not run while one of them is
 * executing. SetTime or ResumeReady has to bring the clock up to date before a new wait is
 * measured from it.
 */
#include "platform/core/routine.h"

#include <algorithm>

namespace tess {

namespace {
// Frame times are floats; without slack a wait of exactly n frames can end one frame late.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = {};
    wait.kind = Wait::Kind::Time;
    // An absolute deadline: 0.5 seconds awaited at time 2.0 in frame 100 gives 2.5, and not before
    // frame 101.
    wait.until = clock->time + static_cast<double>(w.seconds);
    // Waiting zero seconds still yields to the next frame.
    wait.frame = clock->frame + 1;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    wait = {};
    wait.kind = Wait::Kind::RealTime;
    wait.until = clock->unscaledTime + static_cast<double>(w.seconds);
    wait.frame = clock->frame + 1;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitFrames w) {
    wait = {};
    wait.kind = Wait::Kind::Frames;
    // Zero or negative counts still wait one frame.
    wait.frame = clock->frame + std::max(1, w.frames);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = {};
    wait.kind = Wait::Kind::Until;
    wait.condition = std::move(w.condition);
    wait.frame = clock->frame + 1;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitWhile w) {
    wait = {};
    wait.kind = Wait::Kind::While;
    wait.condition = std::move(w.condition);
    wait.frame = clock->frame + 1;
    return {};
}

// Suspends even if h is empty or its routine is already done; IsReady then lets the waiting
// routine go on in a later ResumeReady, without looking at the frame number.
std::suspend_always Routine::promise_type::await_transform(const RoutineHandle& h) {
    wait = {};
    wait.kind = Wait::Kind::Routine;
    wait.routine = h.State();
    wait.frame = clock->frame;
    return {};
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& entry : entries_) entry.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(const void* owner, std::weak_ptr<void> ownerLife,
                                      Routine routine) {
    // From here the scheduler owns the coroutine frame and has to destroy it.
    Routine::Handle handle = routine.Release();
    auto state = std::make_shared<RoutineState>();
    if (!handle) {
        state->done = true;
        return RoutineHandle(state);
    }
    // The promise keeps the address of clock_, which stays valid because the scheduler can be
    // neither copied nor moved.
    handle.promise().clock = &clock_;
    entries_.push_back({handle, owner, std::move(ownerLife), owner != nullptr, state, false});
    // Runs up to the first wait right away, like a plain call would.
    ++resumeDepth_;
    Step(entries_.back());
    --resumeDepth_;
    if (resumeDepth_ == 0) Sweep();
    return RoutineHandle(state);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    for (auto& entry : entries_) {
        if (entry.state == handle.State()) entry.stopped = true;
    }
    // Set at once, so IsRunning turns false and routines awaiting this one can go on, even when
    // the sweep has to wait.
    if (handle.State()) handle.State()->done = true;
    if (resumeDepth_ == 0) Sweep();
}

void RoutineScheduler::StopOwner(const void* owner) {
    for (auto& entry : entries_) {
        if (entry.owner == owner) {
            entry.stopped = true;
            entry.state->done = true;
        }
    }
    if (resumeDepth_ == 0) Sweep();
}

bool RoutineScheduler::IsReady(const Entry& entry, const RoutineTime& now) const {
    // The wait lives in the coroutine frame, so it stays put if calling the condition starts a
    // routine and entries_ reallocates.
    const Routine::Wait& wait = entry.handle.promise().wait;
    switch (wait.kind) {
        case Routine::Wait::Kind::None:
            return true;
        case Routine::Wait::Kind::Time:
            return now.frame >= wait.frame && now.time + kTimeEpsilon >= wait.until;
        case Routine::Wait::Kind::RealTime:
            return now.frame >= wait.frame && now.unscaledTime + kTimeEpsilon >= wait.until;
        case Routine::Wait::Kind::Frames:
            return now.frame >= wait.frame;
        case Routine::Wait::Kind::Until:
            // The frame test comes first, so the condition is not called in the frame the wait
            // began. An empty condition counts as met.
            return now.frame >= wait.frame && (!wait.condition || wait.condition());
        case Routine::Wait::Kind::While:
            return now.frame >= wait.frame && !(wait.condition && wait.condition());
        case Routine::Wait::Kind::Routine:
            // A routine that starts another and awaits it sits earlier in entries_, so it goes on
            // one pass after the other finishes.
            return !wait.routine || wait.routine->done;
    }
    return true;
}

void RoutineScheduler::Step(Entry& entry) {
    // `entry` may move if the routine starts another one, so work on copies.
    Routine::Handle handle = entry.handle;
    std::shared_ptr<RoutineState> state = entry.state;
    handle.promise().wait = {};
    handle.resume();
    if (handle.done()) state->done = true;
}

void RoutineScheduler::ResumeReady(const RoutineTime& now) {
    clock_ = now;
    // Keeps Start, Stop and StopOwner from sweeping, so index i stays valid through the loop.
    ++resumeDepth_;
    // Routines started while resuming wait for the next frame: iterate a fixed count.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = entries_[i];
        if (entry.stopped || entry.state->done) continue;
        if (entry.Orphaned()) {
            entry.stopped = true;
            entry.state->done = true;
            continue;
        }
        if (!IsReady(entry, now)) continue;
        // The wait condition may have stopped this routine, its owner, or started others.
        Entry& ready = entries_[i];
        if (ready.stopped || ready.state->done || ready.Orphaned()) continue;
        Step(ready);
    }
    --resumeDepth_;
    Sweep();
}

void RoutineScheduler::Sweep() {
    std::erase_if(entries_, [](Entry& entry) {
        const bool finished = entry.stopped || entry.state->done || entry.Orphaned();
        if (finished) {
            entry.state->done = true;
            // This also runs the destructors of the routine's locals. The coroutine must be
            // suspended for it, which the depth count ensures.
            entry.handle.destroy();
        }
        return finished;
    });
}

}  // namespace tess
