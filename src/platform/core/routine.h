#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tess {

// What a routine waits for. Written as `co_await WaitSeconds{0.5f};`.
struct WaitSeconds {
    float seconds = 0.0f;  // game time, follows the time scale
};
struct WaitRealSeconds {
    float seconds = 0.0f;  // unscaled time, for fades that must run during slow motion
};
struct WaitFrames {
    int frames = 1;
};
inline WaitFrames NextFrame() { return {1}; }
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

struct RoutineState {
    bool done = false;
};

// Returned by StartRoutine; awaiting it waits for that routine to finish.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool IsRunning() const { return state_ && !state_->done; }
    const std::shared_ptr<RoutineState>& State() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

// The scheduler's view of the current frame, read when a routine starts waiting.
struct RoutineTime {
    double time = 0.0;
    double unscaledTime = 0.0;
    std::int64_t frame = 0;
};

// A timed sequence written as a coroutine. It starts suspended; the scheduler runs it to
// its first wait at once (inside StartRoutine) and resumes it on the frame loop.
class Routine {
public:
    struct Wait {
        enum class Kind { None, Time, RealTime, Frames, Until, While, Routine };
        Kind kind = Kind::None;
        double until = 0.0;
        std::int64_t frame = 0;
        std::function<bool()> condition;
        std::shared_ptr<RoutineState> routine;
    };

    struct promise_type {
        Wait wait;
        const RoutineTime* clock = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealSeconds w);
        std::suspend_always await_transform(WaitFrames w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
        std::suspend_always await_transform(const RoutineHandle& h);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Runs the routines of one engine context in the order they were started. Frames of
// finished, stopped or orphaned routines are destroyed only between resumptions, so a
// routine may stop itself (or its owner) safely.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // `owner` identifies the routines to stop together; `ownerLife` ends them when it expires
    // (a null owner means the routine lives until it finishes or the scheduler goes).
    RoutineHandle Start(const void* owner, std::weak_ptr<void> ownerLife, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopOwner(const void* owner);
    // Resumes every routine whose wait is over; called once per frame after Update.
    void ResumeReady(const RoutineTime& now);
    // Sets the frame that newly started routines measure their waits from.
    void SetTime(const RoutineTime& now) { clock_ = now; }
    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        Routine::Handle handle;
        const void* owner = nullptr;
        std::weak_ptr<void> ownerLife;
        bool owned = false;
        std::shared_ptr<RoutineState> state;
        bool stopped = false;

        bool Orphaned() const { return owned && ownerLife.expired(); }
    };

    bool IsReady(const Entry& entry, const RoutineTime& now) const;
    void Step(Entry& entry);
    void Sweep();

    std::vector<Entry> entries_;
    RoutineTime clock_;
    int resumeDepth_ = 0;
};

}  // namespace tess
