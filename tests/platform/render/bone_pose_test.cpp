/*
 * Checks two pieces of bone posing: a two-bone limb solver that bends a shoulder, elbow and hand
 * chain towards a target, and a cache that works out world matrices with some bones overridden.
 * The solver tests share one straight arm and compare returned positions with plain geometry. The
 * matrix test compares the same hierarchy with and without an override.
 */
#include "platform/render/bone_pose.h"

#include <gtest/gtest.h>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"

namespace tess {
namespace {

// An arm hanging straight down from a shoulder at 1.5 m: 0.3 m upper and 0.3 m lower.
LimbChain HangingArm() {
    LimbChain limb;
    limb.root = {0, 1.5f, 0};
    limb.mid = {0, 1.2f, 0};
    limb.end = {0, 0.9f, 0};
    return limb;
}

// Finds the tip from the solved rotation instead of the returned end point. The original lower
// bone is taken into its own local space and then turned by the solution, so a rotation that
// disagrees with the end position is caught.
Vector3 TipOf(const LimbChain& limb, const LimbSolution& s) {
    const Vector3 localTip = limb.lowerRotation.Inverse() * (limb.end - limb.mid);
    return s.mid + s.lowerRotation * localTip;
}

TEST(TwoBoneIK, TipReachesTargetsWithinReach) {
    const LimbChain limb = HangingArm();
    // The targets lie between 0.41 and 0.46 from the shoulder, inside the 0.6 reach.
    const Vector3 targets[] = {
        {0.3f, 1.3f, 0.2f}, {0, 1.5f, 0.45f}, {-0.2f, 1.1f, -0.1f}, {0.1f, 1.8f, 0.3f}};
    for (const Vector3& target : targets) {
        const LimbSolution s = SolveTwoBoneIK(limb, target, 1.0f, Vector3::Back());
        EXPECT_NEAR(Vector3::Distance(s.end, target), 0.0f, 1e-3f);
        EXPECT_NEAR(Vector3::Distance(TipOf(limb, s), target), 0.0f, 1e-3f);
        // The bones keep their lengths.
        EXPECT_NEAR(Vector3::Distance(limb.root, s.mid), 0.3f, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(s.mid, s.end), 0.3f, 1e-4f);
    }
}

TEST(TwoBoneIK, StraightLimbBendsTowardsTheHint) {
    // A straight arm has no bend plane of its own, so the hint must supply one. With the target
    // 0.45 away the elbow moves out by sqrt(0.3² - 0.225²), about 0.2.
    const LimbSolution s = SolveTwoBoneIK(HangingArm(), {0, 1.05f, 0}, 1.0f, Vector3::Back());
    EXPECT_LT(s.mid.z, -0.05f);  // the elbow goes back, not forward or sideways
    EXPECT_NEAR(s.mid.x, 0.0f, 1e-4f);
}

TEST(TwoBoneIK, OutOfReachStretchesTowardsTheTarget) {
    const LimbSolution s = SolveTwoBoneIK(HangingArm(), {2, 1.5f, 0}, 1.0f, Vector3::Back());
    EXPECT_NEAR(s.end.y, 1.5f, 1e-3f);
    // The target is 2 away but the bones add up to 0.6, so the hand stops near (0.6, 1.5, 0).
    EXPECT_NEAR(Vector3::Distance({0, 1.5f, 0}, s.end), 0.6f, 1e-3f);
}

TEST(TwoBoneIK, WeightMovesPartWayAndZeroLeavesThePose) {
    const LimbChain limb = HangingArm();
    const Vector3 target{0, 1.5f, 0.5f};
    const LimbSolution none = SolveTwoBoneIK(limb, target, 0.0f, Vector3::Back());
    EXPECT_EQ(none.end, limb.end);
    const LimbSolution half = SolveTwoBoneIK(limb, target, 0.5f, Vector3::Back());
    // Halfway is (0, 1.2, 0.25), about 0.39 from the shoulder and so reachable.
    const Vector3 halfway = Vector3::LerpUnclamped(limb.end, target, 0.5f);
    EXPECT_NEAR(Vector3::Distance(half.end, halfway), 0.0f, 1e-3f);
    // A target that is not a number must leave the pose as it was, not spread into the result.
    const LimbSolution bad = SolveTwoBoneIK(limb, {NAN, 0, 0}, 1.0f, Vector3::Back());
    EXPECT_EQ(bad.end, limb.end);
}

TEST(WorldMatrices, ChildrenOfAnOverriddenBoneFollowIt) {
    EngineContext context;
    GameObject& body = context.CreateObject("Body");
    body.GetTransform().SetPosition({0, 1, 0});
    GameObject& arm = context.CreateObject("Arm", &body.GetTransform());
    arm.GetTransform().SetLocalPosition({0.2f, 0.5f, 0});
    GameObject& hand = context.CreateObject("Hand", &arm.GetTransform());
    hand.GetTransform().SetLocalPosition({0, -0.3f, 0});

    WorldMatrixCache plain;
    EXPECT_NEAR(Vector3::Distance(plain.Of(hand.GetTransform()).GetPosition(), {0.2f, 1.2f, 0}), 0,
                1e-5f);

    // Arm raised forward: turned -90 degrees about x points its -y axis along +z.
    PoseOverrides overrides;
    // The override is a world matrix at the arm's usual place, so only the rotation differs. The
    // hand, which has no entry, must swing from 0.3 below the arm to 0.3 along z.
    overrides[&arm.GetTransform()] =
        Matrix4x4::TRS({0.2f, 1.5f, 0}, Quaternion::Euler(-90, 0, 0), Vector3::One());
    WorldMatrixCache posed(&overrides);
    const Vector3 handAt = posed.Of(hand.GetTransform()).GetPosition();
    EXPECT_NEAR(handAt.y, 1.5f, 1e-4f);
    EXPECT_NEAR(std::abs(handAt.z), 0.3f, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(posed.Of(body.GetTransform()).GetPosition(), {0, 1, 0}), 0,
                1e-6f);
}

}  // namespace
}  // namespace tess
