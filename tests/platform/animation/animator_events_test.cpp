/*
 * Checks which animation events reach which handlers when an animator is stepped by hand. A table
 * covers the timing rules on one looping or one-shot clip: starts, frame boundaries, skipped
 * events and loop wraps. Separate tests then cover the cap on huge steps, arguments, who may
 * receive events, and which clip speaks when states fade, layers weigh nothing or motions blend.
 * Handlers are registered before the step under test, and the recorded order is compared as well
 * as the count.
 */
#include <string>
#include <vector>

#include "platform/animation/animation_test_support.h"

namespace tess::animation_test {
namespace {

// One state on a 1 s clip with events at 0 ("Start"), 0.25 ("A") and 0.75 ("B").
std::string EventClip(bool loop) {
    // The events are listed out of time order on purpose of the expectations: B at 0.75 comes
    // first here, yet a pass must deliver Start, A, B.
    return std::string("{\"length\": 1, \"loop\": ") + (loop ? "true" : "false") +
           ", \"bones\": {\"Bone\": {\"rotation\": [[0, [0, 0, 0]]]}},"
           " \"events\": [{\"time\": 0.75, \"function\": \"B\", \"float\": 2},"
           " {\"time\": 0, \"function\": \"Start\"}, {\"time\": 0.25, \"function\": \"A\", \"float\": 1}]}";
}

const char* kOneState = R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": "c"}]}]})";

struct EventCase {
    const char* name;
    bool loop;
    float start;  // normalized time the state is played from
    // Seconds per Evaluate call; on the 1 s clip they equal normalized time, so the expected
    // events can be added up directly.
    std::vector<float> steps;
    std::vector<std::string> expected;
};

class AnimatorEvents : public AnimationFixture, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimatorEvents, FireOncePerPass) {
    const EventCase& c = GetParam();
    AddClip("c", EventClip(c.loop));
    Animator& animator = MakeAnimator(kOneState);
    Listener& listener = AddListener(animator);
    for (const char* f : {"Start", "A", "B"}) listener.ListenEvent(animator, f);
    // Play sets the start position explicitly, and an event lying exactly on it still counts as
    // ahead.
    animator.Play("S", 0, c.start);
    for (float dt : c.steps) animator.Evaluate(dt);
    EXPECT_EQ(listener.heard, c.expected);
}

// WrapOnLoop goes 0.7 to 0.8, passing B at 0.75, then to 1.3, passing Start at 1.0 and A at 1.25.
// SeveralLoopsInOneFrame goes from 0.1 to 2.6 in its second step and crosses seven events, which
// with the first Start makes eight. In the boundary row a step ends exactly on 0.25 and the next
// begins there, yet A is heard once.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorEvents,
    ::testing::Values(
        EventCase{"NormalSteps", true, 0.0f, {0.1f, 0.1f, 0.1f}, {"Start", "A"}},
        EventCase{"StartAtZeroFiresTheZeroEvent", true, 0.0f, {0.05f}, {"Start"}},
        EventCase{"EventOnAFrameBoundaryFiresOnce", true, 0.0f, {0.25f, 0.25f}, {"Start", "A"}},
        EventCase{"FrameSkipsOverTwoEvents", true, 0.0f, {0.1f, 0.8f}, {"Start", "A", "B"}},
        EventCase{"WrapOnLoop", true, 0.7f, {0.1f, 0.5f}, {"B", "Start", "A"}},
        EventCase{"SeveralLoopsInOneFrame", true, 0.0f, {0.1f, 2.5f},
                  {"Start", "A", "B", "Start", "A", "B", "Start", "A"}},
        EventCase{"PlayFromATimeSkipsEarlierEvents", true, 0.5f, {0.1f}, {}},
        EventCase{"PlayFromAnEventsTimeFiresIt", true, 0.25f, {0.1f}, {"A"}},
        EventCase{"OnceClipFiresEachEventOnce", false, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f}, {"Start", "A", "B"}},
        EventCase{"ZeroStepStillAnnouncesTheStart", true, 0.0f, {0.0f, 0.0f}, {"Start"}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

class AnimatorEventRules : public AnimationFixture {};

TEST_F(AnimatorEventRules, HugeStepIsCappedToTheLastPasses) {
    AddClip("c", EventClip(true));
    Animator& animator = MakeAnimator(kOneState);
    Listener& listener = AddListener(animator);
    for (const char* f : {"Start", "A", "B"}) listener.ListenEvent(animator, f);
    animator.Evaluate(0.1f);
    // The first step has announced Start; clearing it leaves the events of the huge step to be
    // counted alone.
    listener.heard.clear();
    animator.Evaluate(100.0f);
    // A step of 100 s crosses 100 passes of three events, 300 in all, but no more than the capped
    // number of passes is delivered. The clock itself is not capped, as the normalized time of
    // 100.1 shows.
    EXPECT_EQ(listener.heard.size(), 3u * AnimatorLayerPlayer::kMaxLoopPassesPerFrame);
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 100.1f, 1e-3f);
}

TEST_F(AnimatorEventRules, ArgumentsReachTheHandler) {
    AddClip("c", EventClip(false));
    Animator& animator = MakeAnimator(kOneState);
    Listener& listener = AddListener(animator);
    listener.ListenEvent(animator, "A");
    listener.ListenEvent(animator, "B");
    // One step covers the whole clip, so both arguments arrive in time order. Start is passed too
    // but has no handler and adds nothing.
    animator.Evaluate(1.0f);
    EXPECT_EQ(listener.arguments, (std::vector<float>{1.0f, 2.0f}));
}

TEST_F(AnimatorEventRules, HandlersRegisteredBeforeTheControllerHearItsEvents) {
    AddClip("c", EventClip(true));
    std::string error;
    auto controller = ParseController(kOneState, error);
    ASSERT_TRUE(controller) << error;
    // The animator is built by hand because MakeAnimator would set the controller before a handler
    // could be registered.
    Animator& animator = context_.CreateObject("Model").AddComponent<Animator>();
    Listener& listener = AddListener(animator);
    listener.ListenEvent(animator, "A");
    animator.SetController(controller);
    animator.Evaluate(0.5f);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"A"}));
}

TEST_F(AnimatorEventRules, OnlyLiveReceiversOnTheAnimatorsObjectHearEvents) {
    AddClip("c", EventClip(true));
    Animator& animator = MakeAnimator(kOneState);
    Listener& stranger = context_.CreateObject("Other").AddComponent<Listener>();
    // Registration is refused, and returns false, when the receiver sits on another object than
    // the animator.
    EXPECT_FALSE(animator.OnEvent(stranger, "A", [](float) {}));

    Listener& listener = AddListener(animator);
    listener.ListenEvent(animator, "A");
    int destroyedHeard = 0;
    Listener& doomed = AddListener(animator);
    animator.OnEvent(doomed, "A", [&destroyedHeard](float) { ++destroyedHeard; });
    context_.Destroy(doomed);
    context_.RunFrames(1);  // removes it at the end of the frame

    listener.SetEnabled(false);
    // Running a frame may have stepped the animator as well, so the state is put back to 0 before
    // events are counted.
    animator.Play("S", 0, 0.0f);
    animator.Evaluate(0.5f);
    EXPECT_TRUE(listener.heard.empty());
    listener.SetEnabled(true);
    // From 0.5 to 1.5 the clip passes A once, at 1.25. The A at 0.25 went by while the listener
    // was disabled and is not delivered later.
    animator.Evaluate(1.0f);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"A"}));
    EXPECT_EQ(destroyedHeard, 0);
}

TEST_F(AnimatorEventRules, StateBeingFadedOutStaysSilent) {
    AddClip("c", EventClip(true));
    AddTurnClip("quiet", 90.0f);
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "states": [
        {"name": "S", "clip": "c"}, {"name": "Q", "clip": "quiet"}]}]})");
    Listener& listener = AddListener(animator);
    listener.ListenEvent(animator, "B");
    animator.Evaluate(0.6f);
    // The fade lasts 0.5 s, so the 0.3 s step below ends inside it with S at 0.9.
    animator.CrossFade("Q", 0.5f, 0);
    animator.Evaluate(0.3f);  // S passes 0.75 while it fades out
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_TRUE(animator.GetFadingStateInfo(0).IsName("S"));
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(AnimatorEventRules, LayerWithoutWeightStaysSilent) {
    AddTurnClip("base", 0.0f);
    AddClip("c", EventClip(true));
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "base"}]},
        {"name": "Top", "weight": 0, "states": [{"name": "S", "clip": "c"}]}]})");
    Listener& listener = AddListener(animator);
    listener.ListenEvent(animator, "A");
    animator.Evaluate(0.5f);
    EXPECT_TRUE(listener.heard.empty());
    animator.SetLayerWeight(1, 0.5f);
    // A one-second step on a one-second loop meets A once wherever it starts, so a single entry
    // means the A skipped at weight 0 was not saved up.
    animator.Evaluate(1.0f);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"A"}));
}

TEST_F(AnimatorEventRules, BlendFiresOnlyTheDominantClipsEvents) {
    // Both clips step at the same normalized time; a blend between them must step once.
    const std::string step = R"(, "events": [{"time": 0.5, "function": "Step"}])";
    AddTurnClip("walk", 10.0f, 1.0f, true, step);
    // Event times are in seconds: 0.25 of 0.5 s here and 0.5 of 1 s in "walk" are both normalized
    // 0.5.
    AddTurnClip("run", 20.0f, 0.5f, true, R"(, "events": [{"time": 0.25, "function": "Step"}])");
    Animator& animator = MakeAnimator(R"({"parameters": [{"name": "V", "type": "float"}],
        "layers": [{"name": "Base", "states": [{"name": "Move",
        "blend": {"parameter": "V", "motions": [{"clip": "walk", "threshold": 0}, {"clip": "run", "threshold": 1}]}}]}]})");
    Listener& listener = AddListener(animator);
    listener.ListenEvent(animator, "Step");
    // Half-way between the thresholds both clips weigh the same, so even a tie must settle on one
    // clip. Nine steps of 0.25 s make 2.25 s, or three passes; firing both clips would give six
    // steps.
    animator.SetFloat("V", 0.5f);
    // The blended pass lasts 0.75 s; three passes.
    for (int i = 0; i < 9; ++i) animator.Evaluate(0.25f);
    EXPECT_EQ(listener.heard.size(), 3u);
}

TEST_F(AnimatorEventRules, HandlerMayPlayAnotherStateMidDispatch) {
    AddClip("c", EventClip(false));
    AddTurnClip("other", 45.0f);
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "states": [
        {"name": "S", "clip": "c"}, {"name": "O", "clip": "other"}]}]})");
    Listener& listener = AddListener(animator);
    // This handler does not write to `heard`, which is why B alone is expected there. Its Play
    // call changes the state while B is still waiting, and B must survive that.
    animator.OnEvent(listener, "A", [&animator](float) { animator.Play("O", 0, 0.0f); });
    listener.ListenEvent(animator, "B");
    animator.Evaluate(1.0f);  // A and B are queued in the same frame; both are delivered
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"B"}));
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("O"));
}

}  // namespace
}  // namespace tess::animation_test
