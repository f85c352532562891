/*
 * Checks what an evaluation leaves behind: bone rotations, curve-driven parameters and IK goals.
 * Most poses are read after Play to a chosen time and Evaluate(0), which computes the result
 * without moving the clock. Layer blending is table-driven and read through the animator, while
 * the rest-pose test builds a real bone hierarchy and reads its transforms. The IK tests follow
 * weights and goals across several evaluations, with and without a handler.
 */
#include <cmath>
#include <string>
#include <vector>

#include "platform/animation/animation_test_support.h"
#include "platform/core/transform.h"

namespace tess::animation_test {
namespace {

// A clip that holds "Bone" at yaw `bone` and "Other" at yaw `other`.
std::string HoldClip(float bone, float other) {
    // A single key at time 0 holds its value through the clip, so the time at which the pose is
    // sampled does not matter.
    return "{\"length\": 1, \"loop\": true, \"bones\": {\"Bone\": {\"rotation\": [[0, [0, " + std::to_string(bone) +
           ", 0]]]}, \"Other\": {\"rotation\": [[0, [0, " + std::to_string(other) + ", 0]]]}}}";
}

// The mask names "Bone" alone, so `other` stays at the base layer's 10 in each row while `bone`
// shows the blend.
struct LayerCase {
    const char* name;
    const char* blending;
    float weight;
    float bone;   // expected yaw of the masked bone
    float other;  // expected yaw of the bone outside the mask
};

class AnimatorLayerWeights : public AnimationFixture, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(AnimatorLayerWeights, BlendThePose) {
    const LayerCase& c = GetParam();
    AddClip("base", HoldClip(10.0f, 10.0f));
    AddClip("top", HoldClip(50.0f, 50.0f));
    // Additive: yaw 0 at the start (the reference), 20 from 0.5 s on.
    AddClip("delta", R"({"length": 1, "loop": true, "bones": {"Bone": {"interpolation": "step",
        "rotation": [[0, [0, 0, 0]], [0.5, [0, 20, 0]]]}}})");
    // The additive rows need a clip that differs from its own first frame; a held pose such as
    // "top" would add nothing.
    const std::string clip = std::string(c.blending) == "additive" ? "delta" : "top";
    Animator& animator = MakeAnimator(std::string(R"({"layers": [
        {"name": "Base", "states": [{"name": "S", "clip": "base"}]},
        {"name": "Top", "blending": ")") + c.blending + R"(", "mask": ["Bone"], "states": [{"name": "T", "clip": ")" +
                                      clip + R"("}]}]})");
    animator.SetLayerWeight(1, c.weight);
    animator.SetLayerWeight(0, 0.0f);  // the base layer always weighs 1
    // 0.75 lies past the step key at 0.5, so "delta" contributes its full 20 degrees.
    animator.Play("T", 1, 0.75f);
    animator.Evaluate(0.0f);
    EXPECT_NEAR(BoneYaw(animator, "Bone"), c.bone, 0.05f);
    EXPECT_NEAR(BoneYaw(animator, "Other"), c.other, 0.05f);
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(0), 1.0f);
}

// Override moves from 10 towards 50: weight 0.5 gives 10 + 40 * 0.5 = 30. Additive adds to the 10
// instead: weight 0.5 gives 10 + 20 * 0.5 = 20, and weight 1 gives 30. A weight of 3 behaves as 1;
// unclamped it would overshoot to 130.
INSTANTIATE_TEST_SUITE_P(Table, AnimatorLayerWeights,
                         ::testing::Values(LayerCase{"OverrideOff", "override", 0.0f, 10.0f, 10.0f},
                                           LayerCase{"OverrideHalf", "override", 0.5f, 30.0f, 10.0f},
                                           LayerCase{"OverrideFull", "override", 1.0f, 50.0f, 10.0f},
                                           LayerCase{"WeightAboveOneClamps", "override", 3.0f, 50.0f, 10.0f},
                                           LayerCase{"AdditiveHalf", "additive", 0.5f, 20.0f, 10.0f},
                                           LayerCase{"AdditiveFull", "additive", 1.0f, 30.0f, 10.0f}),
                         [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

class AnimatorPoseAndCurves : public AnimationFixture {};

TEST_F(AnimatorPoseAndCurves, PoseIsWrittenToBonesAndUnanimatedChannelsKeepTheRest) {
    // The hierarchy and its rest pose are in place before the animator is added, so MakeAnimator,
    // which creates an object of its own, does not fit here.
    GameObject& model = context_.CreateObject("Model");
    GameObject& bone = context_.CreateObject("Bone", &model.GetTransform());
    // "Other" hangs below "Bone", so the checks read local angles; its world yaw would include the
    // parent's turn.
    GameObject& other = context_.CreateObject("Other", &bone.GetTransform());
    bone.GetTransform().SetLocalPosition({0, 1, 0});
    other.GetTransform().SetLocalRotation(Quaternion::Euler(0, 40, 0));
    AddTurnClip("turn", 90.0f);
    AddClip("both", HoldClip(0.0f, 0.0f));
    std::string error;
    auto controller = ParseController(R"({"layers": [{"name": "Base", "states": [
        {"name": "Turn", "clip": "turn"}, {"name": "Both", "clip": "both"}]}]})", error);
    ASSERT_TRUE(controller) << error;
    Animator& animator = model.AddComponent<Animator>();
    animator.SetController(controller);
    animator.Play("Turn", 0, 0.5f);
    animator.Evaluate(0.0f);
    // Half of the 90 degree turn. "turn" has no position keys, so the bone keeps its height of 1.
    EXPECT_NEAR(bone.GetTransform().LocalEulerAngles().y, 45.0f, 0.05f);
    EXPECT_EQ(bone.GetTransform().LocalPosition(), (Vector3{0, 1, 0}));
    EXPECT_NEAR(other.GetTransform().LocalEulerAngles().y, 40.0f, 0.05f);  // not animated by "turn"
    // Fading into a clip that animates "Other" starts from its rest rotation.
    animator.CrossFade("Both", 1.0f, 0, 0.0f);
    // Half of the one-second fade has passed: 40 * 0.5 from the rest rotation plus 0 * 0.5 from
    // "both" gives 20.
    animator.Evaluate(0.5f);
    EXPECT_NEAR(other.GetTransform().LocalEulerAngles().y, 20.0f, 0.05f);
    EXPECT_EQ(animator.FindBone("Other"), &other.GetTransform());
}

TEST_F(AnimatorPoseAndCurves, HumanBonesAreFoundByName) {
    GameObject& model = context_.CreateObject("Model");
    GameObject& hips = context_.CreateObject("Hips", &model.GetTransform());
    GameObject& spine = context_.CreateObject("Spine", &hips.GetTransform());
    GameObject& head = context_.CreateObject("Head", &spine.GetTransform());
    // No controller is set: human bones are found from the names in the hierarchy, here down to a
    // great-grandchild, and a bone that is absent gives null.
    Animator& animator = model.AddComponent<Animator>();
    EXPECT_EQ(animator.GetBoneTransform(HumanBone::Hips), &hips.GetTransform());
    EXPECT_EQ(animator.GetBoneTransform(HumanBone::Head), &head.GetTransform());
    EXPECT_EQ(animator.GetBoneTransform(HumanBone::LeftFoot), nullptr);
    EXPECT_EQ(HumanBoneName(HumanBone::RightLowerLeg), "RightLowerLeg");
}

TEST_F(AnimatorPoseAndCurves, CurvesDriveTheirParameterBlendedByWeight) {
    AddTurnClip("plain", 0.0f);
    // "Unused" has no parameter of that name, and the controller must still load and play with it.
    AddClip("melee", R"({"length": 1, "bones": {"Bone": {"rotation": [[0, [0, 0, 0]]]}},
        "curves": {"VCurve": {"keys": [[0, 0], [1, 1]]}, "Unused": {"keys": [[0, 5]]}}})");
    // The default of 0.25 differs from 0, so falling back to the default can be told from falling
    // back to nothing.
    Animator& animator = MakeAnimator(R"({"parameters": [{"name": "VCurve", "type": "float", "default": 0.25}],
        "layers": [{"name": "Base", "states": [{"name": "Move", "clip": "plain"}, {"name": "Melee", "clip": "melee"}]},
        {"name": "Top", "weight": 0.5, "states": [{"name": "Still", "clip": "plain"}, {"name": "Melee", "clip": "melee"}]}]})");
    animator.Evaluate(0.1f);
    EXPECT_FLOAT_EQ(animator.GetFloat("VCurve"), 0.25f);  // no playing clip has the curve
    animator.Play("Melee", 0, 0.5f);
    animator.SetFloat("VCurve", 9.0f);  // overwritten by the curve
    // A zero step is enough to apply curves: at normalized 0.5 the line from 0 to 1 gives 0.5,
    // replacing the 9.
    animator.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(animator.GetFloat("VCurve"), 0.5f);
    animator.CrossFade("Move", 1.0f, 0);
    animator.Evaluate(0.5f);  // half faded: 0.5 * curve(1.0) + 0.5 * default
    EXPECT_NEAR(animator.GetFloat("VCurve"), 0.625f, 1e-5f);
    // This completes the fade, so the base layer no longer plays a clip with the curve and the
    // parameter falls back to 0.25. The upper layer then pulls it to 0.25 + 0.55 * 0.5 = 0.525.
    animator.Evaluate(0.5f);
    animator.Play("Melee", 1, 0.8f);  // an upper layer at weight 0.5 pulls half-way to its curve
    animator.Evaluate(0.0f);
    EXPECT_NEAR(animator.GetFloat("VCurve"), 0.25f + (0.8f - 0.25f) * 0.5f, 1e-5f);
}

TEST_F(AnimatorPoseAndCurves, IKPassStartsFromZeroWeightsAndGoalsAreKept) {
    AddTurnClip("plain", 0.0f);
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "ikPass": true,
        "states": [{"name": "S", "clip": "plain"}]}, {"name": "NoIK", "states": [{"name": "S", "clip": "plain"}]}]})");
    Listener& ik = AddListener(animator);
    bool footSet = true;
    std::vector<int> passes;
    // The lambda holds `footSet` and `passes` by reference, which lets the test change the
    // handler's behaviour between evaluations without registering another one.
    animator.OnAnimatorIK(ik, [&](int layer) {
        passes.push_back(layer);
        if (!footSet) return;
        animator.SetIKPosition(AvatarIKGoal::LeftFoot, {1, 2, 3});
        animator.SetIKRotation(AvatarIKGoal::LeftFoot, Quaternion::Euler(0, 90, 0));
        animator.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1.0f);
        // A NaN weight must not get through; the goal keeps the zero that the pass started with.
        animator.SetIKRotationWeight(AvatarIKGoal::LeftFoot, std::nanf(""));
    });
    animator.SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);  // outside a pass: cleared by the next one
    animator.Evaluate(0.1f);
    // One entry, for layer 0: the second layer does not ask for an IK pass and gets no call.
    EXPECT_EQ(passes, (std::vector<int>{0}));
    const IKGoal& foot = animator.Goal(AvatarIKGoal::LeftFoot);
    EXPECT_EQ(foot.position, (Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(foot.positionWeight, 1.0f);
    EXPECT_FLOAT_EQ(foot.rotationWeight, 0.0f);
    EXPECT_FLOAT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
    // The next pass sets nothing, so the weight drops to 0 while the position stays at its last
    // value. A handler therefore has to set its weights again in each pass.
    footSet = false;
    animator.Evaluate(0.1f);
    EXPECT_FLOAT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0.0f);
    EXPECT_EQ(animator.GetIKPosition(AvatarIKGoal::LeftFoot), (Vector3{1, 2, 3}));
}

// The zeroing of weights belongs to passes that have a handler. Here the layer asks for a pass but
// nobody listens, so values set from outside last through both evaluations.
TEST_F(AnimatorPoseAndCurves, GoalsSetWithoutHandlersPersist) {
    AddTurnClip("plain", 0.0f);
    Animator& animator = MakeAnimator(R"({"layers": [{"name": "Base", "ikPass": true,
        "states": [{"name": "S", "clip": "plain"}]}]})");
    animator.SetIKPosition(AvatarIKGoal::RightHand, {0, 1, 0});
    animator.SetIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
    animator.Evaluate(0.1f);
    animator.Evaluate(0.1f);
    EXPECT_FLOAT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::RightHand), 0.5f);
    EXPECT_EQ(animator.GetIKPosition(AvatarIKGoal::RightHand), (Vector3{0, 1, 0}));
}

}  // namespace
}  // namespace tess::animation_test
