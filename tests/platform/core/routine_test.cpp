/*
 * Checks how coroutines started by a behaviour wait, resume and end, using EngineContext as the
 * clock. Sequencer supplies the routines, which note their progress in a journal, and the fixture
 * hands each test a ready Sequencer on its own object. Tests start routines, advance frames and
 * compare the journal; routines that must not finish are recognised by a missing entry and by the
 * count of live routines. The last group lets a wait condition end its own routine during the
 * check. Each RunFrames frame advances game time by 0.02 s, which the expected times build on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine_context.h"

namespace tess {
namespace {

class Sequencer : public Behaviour {
public:
    // Must be set before a routine that logs is started, because the routines write through it
    // unchecked.
    std::vector<std::string>* journal = nullptr;
    std::vector<double> times;

    // The name is taken by value so that it lives in the coroutine frame; a reference to a
    // temporary would dangle after the first wait.
    Routine Timed(std::string name, float wait) {
        journal->push_back(name + ".begin");
        co_await WaitSeconds{wait};
        times.push_back(Context().Time().Time());
        journal->push_back(name + ".end");
    }
    Routine Frames(std::string name, int frames) {
        co_await WaitFrames{frames};
        journal->push_back(name + ".frames");
    }
    Routine Parent() {
        journal->push_back("parent.begin");
        // The child runs as a routine of its own, and the parent is suspended until that one has
        // finished.
        co_await StartRoutine(Frames("child", 2));
        journal->push_back("parent.end");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    EngineContext context;
    std::vector<std::string> journal;
    // Has to stay below context and journal: members are initialised in declaration order, and
    // MakeSequencer uses both.
    Sequencer& seq = MakeSequencer();

    Sequencer& MakeSequencer() {
        auto& s = context.CreateObject("Seq").AddComponent<Sequencer>();
        s.journal = &journal;
        return s;
    }
};

TEST_F(RoutineTest, RunsToTheFirstWaitImmediately) {
    seq.StartRoutine(seq.Timed("a", 1.0f));
    EXPECT_EQ(journal, (std::vector<std::string>{"a.begin"}));
}

TEST_F(RoutineTest, ResumeInStartOrderOnTheSameFrame) {
    context.RunFrames(1);
    seq.StartRoutine(seq.Timed("a", 0.1f));
    seq.StartRoutine(seq.Timed("b", 0.1f));
    seq.StartRoutine(seq.Frames("c", 1));
    journal.clear();
    context.RunFrames(1);
    // After one frame only the one-frame wait is over; the two timed waits need until 0.12 s.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.frames"}));
    context.RunFrames(5);
    // "a" and "b" fall due in the same frame and resume in the order they were started.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.frames", "a.end", "b.end"}));
    ASSERT_EQ(seq.times.size(), 2u);
    EXPECT_NEAR(seq.times[0], 0.12, 1e-6);  // started at 0.02, waited 0.1
}

TEST_F(RoutineTest, ZeroSecondWaitYieldsOneFrame) {
    context.RunFrames(1);
    seq.StartRoutine(seq.Timed("z", 0.0f));
    // Only "z.begin" is there: even a wait of zero seconds suspends instead of running straight
    // on.
    EXPECT_EQ(journal.size(), 1u);
    context.RunFrames(1);
    EXPECT_EQ(journal.back(), "z.end");
}

TEST_F(RoutineTest, AwaitingAChildWaitsForIt) {
    seq.StartRoutine(seq.Parent());
    context.RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"parent.begin"}));
    context.RunFrames(2);
    // Three frames in total cover the child's two-frame wait and the parent's resumption.
    EXPECT_EQ(journal, (std::vector<std::string>{"parent.begin", "child.frames", "parent.end"}));
}

TEST_F(RoutineTest, WaitUntilChecksEachFrame) {
    bool ready = false;
    // Captures nothing and takes its inputs as parameters, because parameters are kept in the
    // coroutine frame while captures would live in the lambda object.
    auto waiter = [](Sequencer& s, bool& flag) -> Routine {
        co_await WaitUntil{[&flag] { return flag; }};
        s.journal->push_back("ready");
    };
    seq.StartRoutine(waiter(seq, ready));
    context.RunFrames(3);
    EXPECT_TRUE(journal.empty());
    ready = true;
    context.RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"ready"}));
}

TEST_F(RoutineTest, StopAndDestroyEndRoutines) {
    RoutineHandle handle = seq.StartRoutine(seq.Timed("stopped", 0.05f));
    seq.StopRoutine(handle);
    EXPECT_FALSE(handle.IsRunning());
    seq.StartRoutine(seq.Timed("orphan", 0.05f));
    context.Destroy(seq.Object());
    // Ten frames are 0.2 s, well past both 0.05 s waits, so a surviving routine would have logged
    // its end.
    context.RunFrames(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"stopped.begin", "orphan.begin"}));
    EXPECT_EQ(context.Routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutines) {
    seq.StartRoutine(seq.Frames("f", 2));
    seq.Object().SetActive(false);
    // Switching the object on again does not revive the routine; five frames would have been
    // enough for its two-frame wait.
    seq.Object().SetActive(true);
    context.RunFrames(5);
    EXPECT_TRUE(journal.empty());
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScale) {
    context.Time().SetTimeScale(0.5f);
    seq.StartRoutine(seq.Timed("slow", 0.1f));
    for (int i = 0; i < 9; ++i) context.Tick(0.02f);  // 0.09 s of game time
    EXPECT_EQ(journal.size(), 1u);
    // Each tick adds 0.01 s of game time, so two more bring it to 0.11 s, clearly past 0.1 s
    // whatever the rounding.
    context.Tick(0.02f);
    context.Tick(0.02f);
    EXPECT_EQ(journal.back(), "slow.end");
}

// Ways a wait condition can end the very routine that is waiting on it.
enum class StopFromCondition { StopHandle, StopOwner, DeactivateOwner, DestroyOwnerNow };

struct ConditionStopCase {
    const char* name;
    StopFromCondition how;
    bool waitWhile;
};

class SelfStoppingWait : public ::testing::TestWithParam<ConditionStopCase> {};

TEST_P(SelfStoppingWait, RoutineIsNotResumed) {
    const ConditionStopCase& c = GetParam();
    EngineContext context;
    GameObject& object = context.CreateObject("Waiter");
    auto& owner = object.AddComponent<Sequencer>();
    bool resumed = false;
    // Captured by reference below, because the handle exists only once StartRoutine has returned.
    RoutineHandle self;
    const auto stop = [&context, &object, &owner, &self, how = c.how] {
        switch (how) {
            case StopFromCondition::StopHandle:
                owner.StopRoutine(self);
                break;
            case StopFromCondition::StopOwner:
                owner.StopAllRoutines();
                break;
            case StopFromCondition::DeactivateOwner:
                object.SetActive(false);
                break;
            case StopFromCondition::DestroyOwnerNow:
                context.DestroyImmediate(object);
                break;
        }
    };
    // Takes the callback by value, and the conditions copy it again, so neither depends on the
    // caller's objects. Both conditions report that the wait is over, so only the stop can keep
    // the routine from resuming.
    const auto waiter = [](std::function<void()> stopNow, bool waitWhile, bool* flag) -> Routine {
        // Named waits: temporaries with captures inside co_await are destroyed twice by GCC 12.
        if (waitWhile) {
            WaitWhile wait{[stopNow] {
                stopNow();
                return false;
            }};
            co_await std::move(wait);
        } else {
            WaitUntil wait{[stopNow] {
                stopNow();
                return true;
            }};
            co_await std::move(wait);
        }
        *flag = true;
    };
    self = owner.StartRoutine(waiter(stop, c.waitWhile, &resumed));
    context.RunFrames(3);
    EXPECT_FALSE(resumed);
    // The handle is asked even after its owner was destroyed, so it must not need the owner to
    // answer.
    EXPECT_FALSE(self.IsRunning());
    EXPECT_EQ(context.Routines().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelfStoppingWait,
    ::testing::Values(
        ConditionStopCase{"StopHandleUntil", StopFromCondition::StopHandle, false},
        ConditionStopCase{"StopHandleWhile", StopFromCondition::StopHandle, true},
        ConditionStopCase{"StopOwner", StopFromCondition::StopOwner, false},
        ConditionStopCase{"DeactivateOwner", StopFromCondition::DeactivateOwner, false},
        ConditionStopCase{"DestroyOwnerNow", StopFromCondition::DestroyOwnerNow, true}),
    [](const ::testing::TestParamInfo<ConditionStopCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace tess
