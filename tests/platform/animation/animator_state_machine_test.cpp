/*
 * Checks how an animator chooses states and moves their time. A table proves each kind of
 * condition by holding it false for one step and true for the next. The other tests cover
 * triggers, exit times, any-state transitions, fades, speed, direct Play calls, refused input,
 * enter callbacks and stepping by the engine's own frame loop. Parameters are set between steps,
 * since transitions are decided inside Evaluate, whereas Play changes the reported state at once.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/animation/animation_test_support.h"

namespace tess::animation_test {
namespace {

// The two JSON fragments are pasted into one controller, so each must be a complete object and
// both must use the same parameter name.
struct ConditionCase {
    const char* name;
    const char* parameter;  // JSON of the one parameter
    const char* condition;  // JSON of the condition of A -> B
    std::function<void(Animator&)> before;  // leaves the condition false
    std::function<void(Animator&)> after;   // makes it true
};

class AnimatorConditions : public AnimationFixture, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimatorConditions, TransitionWaitsForItsCondition) {
    const ConditionCase& c = GetParam();
    AddTurnClip("a", 10.0f);
    AddTurnClip("b", 20.0f);
    // A duration of 0 makes B current within the step that takes the transition, so one Evaluate
    // after the change is enough.
    Animator& animator = MakeAnimator(std::string(R"({"parameters": [)") + c.parameter +
                                      R"(], "layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "a", "transitions": [{"to": "B", "duration": 0, "conditions": [)" +
                                      c.condition + R"(]}]}, {"name": "B", "clip": "b"}]}]})");
    // The step that follows must leave A in place; without it, a transition that ignores its
    // condition would pass the test too.
    c.before(animator);
    animator.Evaluate(0.1f);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("A"));
    c.after(animator);
    animator.Evaluate(0.1f);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("B"));
}

// The comparison rows sit on the border to show that it is excluded: 0.5 is neither greater nor
// less than 0.5, while 0.51 and 0.49 are. For integers, 2 fails "greater than 2" and 3 passes.
// BoolFalse defaults to true, because a false start would satisfy its condition at once. The rows
// with an empty `before` rely on the parameter's starting value to keep the condition false.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorConditions,
    ::testing::Values(
        ConditionCase{"BoolTrue", R"({"name": "p", "type": "bool"})", R"({"parameter": "p", "mode": "true"})",
                      [](Animator&) {}, [](Animator& a) { a.SetBool("p", true); }},
        ConditionCase{"BoolFalse", R"({"name": "p", "type": "bool", "default": true})",
                      R"({"parameter": "p", "mode": "false"})", [](Animator&) {},
                      [](Animator& a) { a.SetBool("p", false); }},
        ConditionCase{"FloatGreater", R"({"name": "p", "type": "float"})",
                      R"({"parameter": "p", "mode": "greater", "value": 0.5})",
                      [](Animator& a) { a.SetFloat("p", 0.5f); }, [](Animator& a) { a.SetFloat("p", 0.51f); }},
        ConditionCase{"FloatLess", R"({"name": "p", "type": "float", "default": 1})",
                      R"({"parameter": "p", "mode": "less", "value": 0.5})",
                      [](Animator& a) { a.SetFloat("p", 0.5f); }, [](Animator& a) { a.SetFloat("p", 0.49f); }},
        ConditionCase{"IntEquals", R"({"name": "p", "type": "int"})",
                      R"({"parameter": "p", "mode": "equals", "value": 3})",
                      [](Animator& a) { a.SetInteger("p", 2); }, [](Animator& a) { a.SetInteger("p", 3); }},
        ConditionCase{"IntNotEqual", R"({"name": "p", "type": "int"})",
                      R"({"parameter": "p", "mode": "notEqual", "value": 0})", [](Animator&) {},
                      [](Animator& a) { a.SetInteger("p", -1); }},
        ConditionCase{"IntGreater", R"({"name": "p", "type": "int"})",
                      R"({"parameter": "p", "mode": "greater", "value": 2})",
                      [](Animator& a) { a.SetInteger("p", 2); }, [](Animator& a) { a.SetInteger("p", 3); }},
        ConditionCase{"IntLess", R"({"name": "p", "type": "int", "default": 5})",
                      R"({"parameter": "p", "mode": "less", "value": 2})",
                      [](Animator& a) { a.SetInteger("p", 2); }, [](Animator& a) { a.SetInteger("p", 1); }},
        ConditionCase{"Trigger", R"({"name": "p", "type": "trigger"})", R"({"parameter": "p", "mode": "true"})",
                      [](Animator& a) {
                          // Setting and resetting before any step must leave nothing behind, or
                          // the first Evaluate would already go to B.
                          a.SetTrigger("p");
                          a.ResetTrigger("p");
                      },
                      [](Animator& a) { a.SetTrigger("p"); }}),
    [](const ::testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.name); });

// The three clips last one second, so at speed 1 seconds and normalized time are the same number
// throughout these tests. The different end angles let a yaw tell which clip is playing and how
// far it is.
class AnimatorStateMachine : public AnimationFixture {
protected:
    void SetUp() override {
        AddTurnClip("a", 10.0f);
        AddTurnClip("b", 20.0f);
        AddTurnClip("once", 30.0f, 1.0f, false);
    }
};

TEST_F(AnimatorStateMachine, TriggerIsConsumedByTheTransitionThatUsesIt) {
    // Both states wait for the same trigger. If taking A to B left it set, the second step would
    // go straight back to A.
    Animator& animator = MakeAnimator(R"({"parameters": [{"name": "t", "type": "trigger"}],
        "layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "a", "transitions": [{"to": "B", "duration": 0, "conditions": [{"parameter": "t", "mode": "true"}]}]},
        {"name": "B", "clip": "b", "transitions": [{"to": "A", "duration": 0, "conditions": [{"parameter": "t", "mode": "true"}]}]}]}]})");
    animator.SetTrigger("t");
    animator.Evaluate(0.1f);
    animator.Evaluate(0.1f);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("B"));
}

TEST_F(AnimatorStateMachine, ExitTimeOfAOnceStateIsLeftOnTheFrameThatPassesIt) {
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "states": [
        {"name": "Once", "clip": "once", "transitions": [{"to": "A", "exitTime": 1, "duration": 0}]},
        {"name": "A", "clip": "a"}]}]})");
    animator.Evaluate(0.5f);
    // Brings the state to 0.95, just short of the exit point; the next step of 0.1 crosses 1 and
    // leaves.
    animator.Evaluate(0.45f);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("Once"));
    animator.Evaluate(0.1f);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("A"));
    // The new state starts at 0, so the 0.05 s by which the step overran the exit point is not
    // carried into it.
    EXPECT_FLOAT_EQ(animator.GetCurrentStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorStateMachine, ExitTimeBelowOneOnALoopWaitsForTheConditionNextLoop) {
    // With an exit time below 1 on a loop, the exit point comes round once per loop, at 0.5, 1.5
    // and so on. The condition counts on the step that crosses such a point, so setting it later
    // means waiting for the next one.
    Animator& animator = MakeAnimator(R"({"parameters": [{"name": "go", "type": "bool"}],
        "layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "a", "transitions": [{"to": "B", "exitTime": 0.5, "duration": 0,
            "conditions": [{"parameter": "go", "mode": "true"}]}]},
        {"name": "B", "clip": "b"}]}]})");
    animator.Evaluate(0.4f);
    animator.Evaluate(0.2f);  // passes 0.5 with the condition false
    animator.SetBool("go", true);
    animator.Evaluate(0.2f);  // 0.8: the exit point is behind
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("A"));
    animator.Evaluate(0.6f);  // 1.4: not yet in the second loop
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("A"));
    animator.Evaluate(0.2f);  // 1.6 passes 1.5
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("B"));
}

TEST_F(AnimatorStateMachine, AnyStateTransitionDoesNotRestartItsOwnState) {
    Animator& animator = MakeAnimator(R"({"parameters": [{"name": "dead", "type": "bool"}],
        "layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}, {"name": "Dead", "clip": "b"}],
        "anyState": [{"to": "Dead", "duration": 0, "conditions": [{"parameter": "dead", "mode": "true"}]}]}]})");
    Listener& listener = AddListener(animator);
    listener.ListenEnter(animator);
    // The parameter stays true through the five steps, so the any-state condition holds in each of
    // them, also once Dead is playing.
    animator.SetBool("dead", true);
    for (int i = 0; i < 5; ++i) animator.Evaluate(0.1f);
    // A is reported although the very first step leaves it, since the default state counts as
    // entered.
    EXPECT_EQ(listener.entered, (std::vector<std::string>{"A", "Dead"}));
    // The first step spends its time in A and switches; the other four move Dead by 0.1 each. A
    // restart in each step would leave it near 0.
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.4f, 1e-5f);
}

TEST_F(AnimatorStateMachine, CrossFadeBlendsThenDropsTheSource) {
    Animator& animator = MakeAnimator(R"({"parameters": [{"name": "go", "type": "bool"}],
        "layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "a", "transitions": [{"to": "B", "duration": 0.4, "conditions": [{"parameter": "go", "mode": "true"}]}]},
        {"name": "B", "clip": "b"}]}]})");
    animator.Play("A", 0, 0.0f);
    animator.SetBool("go", true);
    animator.Evaluate(0.0f);  // B becomes current, A fades out from time 0
    // The fade is 0.4 s long, so 0.2 s gives both states weight 0.5: (2 + 4) / 2 = 3.
    animator.Evaluate(0.2f);  // half-way: A at 0.2 turns 2, B at 0.2 turns 4
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_NEAR(BoneYaw(animator), 3.0f, 0.05f);
    animator.Evaluate(0.2f);
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_FALSE(animator.GetFadingStateInfo(0).Valid());
    // With A gone, the pose is B alone at 0.4 of its 20 degree turn.
    EXPECT_NEAR(BoneYaw(animator), 8.0f, 0.05f);
}

TEST_F(AnimatorStateMachine, NormalizedTimeCountsLoops) {
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}]}]})");
    for (int i = 0; i < 5; ++i) animator.Evaluate(0.5f);
    const AnimatorStateInfo info = animator.GetCurrentStateInfo(0);
    // The reported time is not wrapped: the whole part counts finished loops and the fraction is
    // the place in the clip.
    EXPECT_FLOAT_EQ(info.normalizedTime, 2.5f);
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_TRUE(info.loop);
    EXPECT_NEAR(BoneYaw(animator), 5.0f, 0.05f);  // the pose is half-way through the clip
}

TEST_F(AnimatorStateMachine, SpeedParameterScalesTime) {
    Animator& animator = MakeAnimator(R"({"parameters": [{"name": "rate", "type": "float", "default": 2}],
        "layers": [{"name": "Base", "states": [{"name": "A", "clip": "a", "speed": 0.5, "speedParameter": "rate"}]}]})");
    // The state's speed and its parameter multiply: 0.2 s * 0.5 * 3 = 0.3. The default rate of 2
    // would give 0.2.
    animator.SetFloat("rate", 3.0f);
    animator.Evaluate(0.2f);
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.3f, 1e-6f);
    // The animator's own speed is a third factor and affects later steps alone: 0.2 * 0.5 * 3 * 2
    // = 0.6, added to the 0.3 already reached.
    animator.SetSpeed(2.0f);
    animator.Evaluate(0.2f);
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.9f, 1e-6f);
}

TEST_F(AnimatorStateMachine, PlayFromANormalizedTime) {
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "a"}, {"name": "Once", "clip": "once"}]}]})");
    animator.Play("Once", 0, 0.5f);
    // No step has run yet, so Play itself has changed the current state. The name is accepted with
    // its layer in front as well as without.
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("Base.Once"));
    EXPECT_FLOAT_EQ(animator.GetCurrentStateInfo(0).normalizedTime, 0.5f);
    animator.Evaluate(0.0f);
    EXPECT_NEAR(BoneYaw(animator), 15.0f, 0.05f);
    // The default time keeps a state that already plays where it is.
    animator.Evaluate(0.25f);
    animator.Play("Once");
    EXPECT_FLOAT_EQ(animator.GetCurrentStateInfo(0).normalizedTime, 0.75f);
    // An explicit time does restart a state that is already playing, unlike the call without one
    // above.
    animator.Play("Once", 0, 0.0f);
    EXPECT_FLOAT_EQ(animator.GetCurrentStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorStateMachine, PlayingAMissingStateDoesNothingAndLogsOnce) {
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}]}]})");
    animator.Evaluate(0.3f);
    const std::size_t before = context_.GetLog().Lines().size();
    for (int i = 0; i < 3; ++i) animator.Play("Nope", 0, 0.0f);
    // Layer 7 does not exist, and this call must leave the playing state alone as well.
    animator.Play("A", 7, 0.0f);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("A"));
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.3f, 1e-6f);
    // Three calls for the same missing state add one line and the missing layer adds another, so a
    // call repeated each frame does not flood the log.
    EXPECT_EQ(context_.GetLog().Lines().size(), before + 2);
    // Asking about a layer out of range, above or below, gives an info that is not valid and
    // matches no name.
    EXPECT_FALSE(animator.GetCurrentStateInfo(7).Valid());
    EXPECT_FALSE(animator.GetCurrentStateInfo(-1).IsName("A"));
}

TEST_F(AnimatorStateMachine, UnknownParametersAndWrongTypesAreIgnored) {
    Animator& animator = MakeAnimator(R"({"parameters": [{"name": "b", "type": "bool"}, {"name": "f", "type": "float"}],
        "layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}]}]})");
    animator.SetFloat("missing", 1.0f);
    // "b" exists but is a bool; neither the float nor the trigger setter may turn it true.
    animator.SetFloat("b", 1.0f);
    animator.SetTrigger("b");
    EXPECT_FALSE(animator.GetBool("b"));
    EXPECT_EQ(animator.GetFloat("missing"), 0.0f);
    animator.SetFloat("f", 0.5f);
    // NaN is dropped and the earlier 0.5 stays, so it cannot reach blends or comparisons through a
    // parameter.
    animator.SetFloat("f", std::nanf(""));
    EXPECT_EQ(animator.GetFloat("f"), 0.5f);
}

TEST_F(AnimatorStateMachine, EnterCallbackOncePerEntry) {
    Animator& animator = MakeAnimator(R"({"parameters": [{"name": "go", "type": "bool"}],
        "layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "a", "transitions": [{"to": "B", "duration": 0.2, "conditions": [{"parameter": "go", "mode": "true"}]}]},
        {"name": "B", "clip": "b"}]},
        {"name": "Top", "weight": 0, "states": [{"name": "B", "clip": "b"}]}]})");
    Listener& any = AddListener(animator);
    any.ListenEnter(animator);
    // A second listener on the same object; `any` is used again later, so the test relies on
    // references to components staying valid when another is added.
    Listener& baseB = AddListener(animator);
    // Filtered to layer 0, so the B that the top layer enters on its first step must not be
    // recorded here.
    baseB.ListenEnter(animator, 0, "B");
    animator.Evaluate(0.1f);
    // The top layer weighs 0, yet entering its default state is still reported.
    EXPECT_EQ(any.entered, (std::vector<std::string>{"A", "B"}));  // both layers' defaults
    animator.SetBool("go", true);
    // Four steps cover the 0.2 s fade and go beyond it, so a second report at the end of the fade
    // would show up.
    for (int i = 0; i < 4; ++i) animator.Evaluate(0.1f);
    EXPECT_EQ(baseB.entered, (std::vector<std::string>{"B"}));
    animator.Play("B", 0);  // already current: nothing
    animator.Evaluate(0.1f);
    animator.Play("B", 0, 0.0f);  // restarted: entered again
    animator.Evaluate(0.1f);
    EXPECT_EQ(baseB.entered, (std::vector<std::string>{"B", "B"}));
    // A and the top layer's B at the start, the base layer's B through the transition, and its
    // restart make four.
    EXPECT_EQ(any.entered.size(), 4u);
}

TEST_F(AnimatorStateMachine, SystemStepsLiveAnimatorsAfterUpdate) {
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}]}]})");
    EXPECT_EQ(system_.AnimatorCount(), 1u);
    // No Evaluate here: the system steps the animator. Ten frames reach 0.2, which means 0.02 s a
    // frame.
    context_.RunFrames(10);
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.2f, 1e-4f);
    animator.SetEnabled(false);
    // A disabled animator keeps its time, and the frames it missed are not made up once it is
    // enabled again.
    context_.RunFrames(10);
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.2f, 1e-4f);
    animator.SetEnabled(true);
    animator.SetUpdateMode(AnimatorUpdateMode::AnimatePhysics);
    // In this mode too, five frames add 0.1, the same 0.02 s a frame, so changing the mode neither
    // skips nor doubles a step.
    context_.RunFrames(5);
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.3f, 1e-4f);
    context_.Destroy(animator.Object());
    // Destruction takes effect at the end of a frame, so one must run before the animator leaves
    // the system's count. `animator` must not be used after this.
    context_.RunFrames(1);
    EXPECT_EQ(system_.AnimatorCount(), 0u);
}

}  // namespace
}  // namespace tess::animation_test
