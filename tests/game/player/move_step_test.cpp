/*
 * Drives MoveStep one frame at a time without an engine: a test fills a MoveState, builds a
 * MoveInput, hands in fixed probe answers, and reads what the step leaves in the state or returns.
 * The state carries velocity, flags and the jump request from one call to the next, so multi-frame
 * tests pass the same object again. The last test covers the two height samplers, whose memory
 * lives in variables owned by the caller.
 */
#include "player/move_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tess {
namespace {

// Gravity of 20 changes vertical speed by 20 * 0.02 = 0.4 in one such frame, which the expected
// values below include.
constexpr float kDt = 0.02f;

// Replaces the questions MoveStep asks about its surroundings with preset answers. The defaults
// describe a character with headroom that is neither falling nor sinking.
class FixedProbes final : public MoveProbes {
public:
    bool canStand = true;
    bool falling = false;
    bool sinking = false;
    int standChecks = 0;
    bool CheckShouldStand() override {
        ++standChecks;
        return canStand;
    }
    bool IsFalling() override { return falling; }
    bool IsSinking() override { return sinking; }
};

// The default time of 10.0 is the reference for the jump stamps below. Fields not set here keep
// the defaults of MoveInput.
MoveInput Input(float x, float v, double now = 10.0) {
    MoveInput input;
    input.X = x;
    input.V = v;
    input.deltaTime = kDt;
    input.now = now;
    return input;
}

// Leaves out y, because gravity alters it even in a grounded step. The sign is lost too, so
// walking backward at 3 counts as 3.
float HorizontalSpeed(const Vector3& velocity) {
    return std::hypot(velocity.x, velocity.z);
}

struct SpeedCase {
    std::string name;
    bool crouching;
    // Input length scales speed only up to a point: (0.4, 1) has length 1.077 and gives 6.46,
    // while (1, 1) is cut to 6. Sideways input of 1.0 and of 0.5 both expect 3.
    float x, v;
    float expectedSpeed;
};

class MoveSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(MoveSpeedTest, GroundedSpeedMatchesInput) {
    const SpeedCase& c = GetParam();
    MoveState state;
    state.IsGrounded = true;
    state.IsCrouch = c.crouching;
    FixedProbes probes;
    // The state starts at rest, so a single step must already reach full speed; there is no
    // acceleration phase.
    MoveStep(state, MoveTuning{}, Input(c.x, c.v), probes);
    EXPECT_NEAR(HorizontalSpeed(state.moveDirection), c.expectedSpeed, 1e-3f);
    EXPECT_EQ(state.capsule, c.crouching ? kCrouchingCapsule : kStandingCapsule);
}

// speed 6: standing runs at 6, walks (the keyboard's Shift clamp gives 0.5) at 3; backward
// and pure sideways move at half speed; crouching never exceeds 3.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveSpeedTest,
    ::testing::Values(SpeedCase{"StandRun", false, 0.0f, 1.0f, 6.0f},
                      SpeedCase{"StandRunDiagonalNormalised", false, 1.0f, 1.0f, 6.0f},
                      SpeedCase{"StandRunNearlyStraightNotNormalised", false, 0.4f, 1.0f,
                                6.0f * std::sqrt(1.16f)},
                      SpeedCase{"StandKeyboardWalk", false, 0.0f, 0.5f, 3.0f},
                      SpeedCase{"StandKeyboardWalkDiagonal", false, 0.5f, 0.5f,
                                6.0f * std::sqrt(0.5f)},
                      SpeedCase{"StandBackwardHalfSpeed", false, 0.0f, -0.8f, 3.0f},
                      SpeedCase{"StandBackwardDiagonalHalfSpeed", false, 1.0f, -0.8f, 3.0f},
                      SpeedCase{"StandSidewaysHalfSpeed", false, 1.0f, 0.0f, 3.0f},
                      SpeedCase{"StandSlightSideways", false, 0.5f, 0.0f, 3.0f},
                      SpeedCase{"StandStill", false, 0.0f, 0.0f, 0.0f},
                      SpeedCase{"CrouchForward", true, 0.0f, 1.0f, 3.0f},
                      SpeedCase{"CrouchDiagonal", true, 1.0f, 1.0f, 3.0f},
                      SpeedCase{"CrouchSideways", true, 1.0f, 0.0f, 3.0f},
                      SpeedCase{"CrouchBackward", true, 0.0f, -0.8f, 3.0f},
                      SpeedCase{"CrouchCreep", true, 0.1f, 0.1f, 6.0f * std::sqrt(0.02f)}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

TEST(MoveStep, VelocityFollowsTheCharacterHeading) {
    MoveState state;
    state.IsGrounded = true;
    state.rotation = Quaternion::Euler(0.0f, 90.0f, 0.0f);
    FixedProbes probes;
    MoveStep(state, MoveTuning{}, Input(0.0f, 1.0f), probes);
    EXPECT_NEAR(state.moveDirection.x, 6.0f, 1e-3f);
    EXPECT_NEAR(state.moveDirection.z, 0.0f, 1e-3f);
}

// Jumps on flat ground at y = 0 until the character lands again; returns the highest point.
float JumpApex(float dt) {
    MoveState state;
    state.IsGrounded = true;
    FixedProbes probes;
    float y = 0.0f;
    float apex = 0.0f;
    double now = 1.0;
    // The stamp is the time until which the request stays valid, so the jump has to start on the
    // first frame.
    state.ShouldJumpTimestamp = now + 0.1;
    // The limit only ends a flight that never lands. A normal one lasts about 0.8 s, or 400 frames
    // at the smallest dt used here.
    for (int frame = 0; frame < 10000; ++frame) {
        MoveInput input = Input(0.0f, 0.0f, now);
        input.deltaTime = dt;
        y += MoveStep(state, MoveTuning{}, input, probes).displacement.y;
        // The first frame is exempt because the character starts on the ground. If the jump fails
        // to start, the second frame ends the loop with an apex of 0.
        if (y <= 0.0f && frame > 0) break;
        // MoveStep does not see the ground here, so the loop must report it; otherwise the whole
        // flight would be treated as a grounded walk.
        state.IsGrounded = y <= 0.0f;
        if (state.IsGrounded) y = 0.0f;
        apex = std::max(apex, y);
        now += dt;
    }
    return apex;
}

TEST(MoveStep, JumpReachesTheHeightOfJumpSpeedAndGravity) {
    const float ideal = 8.0f * 8.0f / (2.0f * 20.0f);  // 1.6 m
    // At 0.02 the rise per frame is 0.152 m, then 0.144 m and so on, adding up to 1.52 m: 0.08 m
    // under the ideal, which is 8 * 0.02 / 2.
    for (const float dt : {0.02f, 1.0f / 60.0f, 0.002f}) {
        // Gravity is applied before each move, so a frame's step loses half a frame of rise.
        EXPECT_NEAR(JumpApex(dt), ideal, 8.0f * dt / 2.0f + 1e-3f) << "dt " << dt;
        EXPECT_LE(JumpApex(dt), ideal + 1e-4f) << "dt " << dt;
    }
}

TEST(MoveStep, JumpRequestIsConsumedOnceAndExpires) {
    MoveState state;
    state.IsGrounded = true;
    FixedProbes probes;
    state.ShouldJumpTimestamp = 10.05;
    EXPECT_TRUE(MoveStep(state, MoveTuning{}, Input(0, 0, 10.0), probes).jumped);
    // Zero means that no request is pending, so the next grounded frame cannot jump again.
    EXPECT_EQ(state.ShouldJumpTimestamp, 0.0);
    EXPECT_FLOAT_EQ(state.moveDirection.y, 8.0f - 20.0f * kDt);

    MoveState late;
    late.IsGrounded = true;
    late.ShouldJumpTimestamp = 10.0;  // requested more than 0.1 s before this frame
    EXPECT_FALSE(MoveStep(late, MoveTuning{}, Input(0, 0, 10.01), probes).jumped);
}

TEST(MoveStep, JumpWhileCrouchingOnlyStandsUpWhenThereIsRoom) {
    for (const bool room : {true, false}) {
        MoveState state;
        state.IsGrounded = true;
        state.IsCrouch = true;
        state.ShouldJumpTimestamp = 10.05;
        FixedProbes probes;
        probes.canStand = room;
        const MoveResult result = MoveStep(state, MoveTuning{}, Input(0, 0, 10.0), probes);
        EXPECT_FALSE(result.jumped);
        EXPECT_EQ(state.IsCrouch, !room);
        EXPECT_LT(state.moveDirection.y, 0.0f);
        // The request is spent even without headroom; left pending, it could act on a later frame.
        EXPECT_EQ(state.ShouldJumpTimestamp, 0.0);
    }
}

TEST(MoveStep, AirborneKeepsHorizontalVelocityAndGainsFallSpeed) {
    MoveState state;
    state.IsGrounded = false;
    state.moveDirection = {0.0f, 0.0f, 6.0f};
    FixedProbes probes;
    // The input points backward and sideways on purpose: in the air it must not steer. Ten frames
    // of gravity add up to a fall speed of 4.
    for (int i = 0; i < 10; ++i) MoveStep(state, MoveTuning{}, Input(1.0f, -1.0f), probes);
    EXPECT_FLOAT_EQ(state.moveDirection.z, 6.0f);
    EXPECT_FLOAT_EQ(state.moveDirection.x, 0.0f);
    EXPECT_NEAR(state.moveDirection.y, -20.0f * kDt * 10.0f, 1e-4f);
}

TEST(MoveStep, VehicleKnockBackThrowsAStandingCharacterAndStandsACrouchingOne) {
    MoveState standing;
    standing.IsGrounded = true;
    standing.KnockedBack = true;
    standing.HitVelocity = 10.0f;
    standing.VehHitDir = {1.0f, 0.0f, 0.0f};
    FixedProbes probes;
    MoveStep(standing, MoveTuning{}, Input(0, 1), probes);
    // The hit speed is applied along the hit direction and upward as well, and replaces the
    // forward input: x is 10, y is 10 - 0.4 = 9.6 and z stays 0.
    EXPECT_NEAR(standing.moveDirection.x, 10.0f, 1e-4f);
    EXPECT_NEAR(standing.moveDirection.y, 10.0f - 20.0f * kDt, 1e-4f);
    EXPECT_NEAR(standing.moveDirection.z, 0.0f, 1e-4f);

    // The copy takes the hit fields as the first step left them, so this half relies on them still
    // describing a knock-back.
    MoveState crouching = standing;
    crouching.moveDirection = {};
    crouching.IsCrouch = true;
    MoveStep(crouching, MoveTuning{}, Input(0, 0), probes);
    EXPECT_FALSE(crouching.IsCrouch);
    EXPECT_NEAR(crouching.moveDirection.x, 0.0f, 1e-4f);
}

TEST(MoveStep, OnlyAMovingPlayerCharacterTurnsTowardTheCamera) {
    FixedProbes probes;
    for (const bool turns : {true, false}) {
        for (const float v : {0.0f, 1.0f}) {
            MoveState state;
            state.IsGrounded = true;
            MoveInput input = Input(0.0f, v);
            input.turnsTowardCamera = turns;
            input.cameraYaw = 90.0f;
            MoveStep(state, MoveTuning{}, input, probes);
            const float yaw = state.rotation.EulerAngles().y;
            if (turns && v != 0.0f) {
                // One frame closes 5 * 0.02 = a tenth of the 90 degree gap, so about 9 degrees.
                EXPECT_NEAR(yaw, 90.0f * 5.0f * kDt, 0.5f);
            } else {
                EXPECT_NEAR(yaw, 0.0f, 1e-3f) << "turns " << turns << " v " << v;
            }
        }
    }
}

TEST(MoveStep, WaterFloatsSinksAndLetsTheCharacterJumpOut) {
    FixedProbes probes;
    MoveState floating;
    floating.InWater = true;
    floating.IsFloating = true;
    floating.moveDirection.y = -3.0f;
    MoveStep(floating, MoveTuning{}, Input(0, 1), probes);
    EXPECT_EQ(floating.moveDirection.y, 0.0f);
    EXPECT_EQ(floating.capsule, kSwimmingCapsule);
    EXPECT_NEAR(HorizontalSpeed(floating.moveDirection), 6.0f, 1e-3f);

    MoveState sinking;
    sinking.InWater = true;
    probes.sinking = true;
    MoveStep(sinking, MoveTuning{}, Input(0, 0), probes);
    // Sinking is answered with an upward push: 200 * 0.02 = 4 after one frame.
    EXPECT_NEAR(sinking.moveDirection.y, 200.0f * kDt, 1e-4f);

    MoveState jumping;
    jumping.InWater = true;
    jumping.ShouldJumpTimestamp = 10.05;
    // The probes are shared by the three parts, so the sinking answer has to be withdrawn before
    // the jump.
    probes.sinking = false;
    EXPECT_TRUE(MoveStep(jumping, MoveTuning{}, Input(0, 0, 10.0), probes).jumped);
    EXPECT_FALSE(jumping.InWater);
    EXPECT_NEAR(jumping.moveDirection.y, 8.0f - 20.0f * kDt, 1e-4f);
    // The stamp lies one second after the frame's time of 10.0.
    EXPECT_DOUBLE_EQ(jumping.JumpTimestamp, 11.0);
}

TEST(MoveStep, GliderCannotFlyBackward) {
    MoveState state;
    state.IsGliding = true;
    FixedProbes probes;
    // The input is normalised before its backward part is dropped: 0.5 / 1.118 = 0.447, times 24
    // gives 10.73. Dropping it first would give 12.
    MoveStep(state, MoveTuning{}, Input(0.5f, -1.0f), probes);
    EXPECT_NEAR(state.moveDirection.z, 0.0f, 1e-4f);
    // Only the sideways share of the input is left, at four times the walking speed.
    EXPECT_NEAR(state.moveDirection.x, 6.0f * 4.0f * 0.5f / std::sqrt(1.25f), 1e-3f);
}

TEST(MoveStep, HeightSamplersLookEveryTenthOfASecond) {
    double fallTimestamp = 0.0;
    float fallHeight = 10.0f;
    bool fallCheck = false;
    EXPECT_TRUE(SampleFalling(1.0, 9.0f, fallTimestamp, fallHeight, fallCheck));
    // Between samples the last answer holds, whatever the height does.
    EXPECT_TRUE(SampleFalling(1.05, 20.0f, fallTimestamp, fallHeight, fallCheck));
    // The next sample is due at 1.1 and compares 20 with the 9 stored at 1.0, so the character is
    // no longer falling.
    EXPECT_FALSE(SampleFalling(1.1, 20.0f, fallTimestamp, fallHeight, fallCheck));

    double sinkTimestamp = 0.0;
    float sinkHeight = 10.0f;
    EXPECT_TRUE(SampleSinking(1.0, 9.0f, sinkTimestamp, sinkHeight));
    // Unlike the falling sampler, this one answers false between samples instead of holding its
    // last answer.
    EXPECT_FALSE(SampleSinking(1.05, 8.0f, sinkTimestamp, sinkHeight));
    // Still true because 8 is compared with the 9 from time 1.0; the call at 1.05 must not have
    // stored its height.
    EXPECT_TRUE(SampleSinking(1.1, 8.0f, sinkTimestamp, sinkHeight));
}

}  // namespace
}  // namespace tess
