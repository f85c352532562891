/*
 * Checks the camera rig from its bare arithmetic up to whole matches. The first tests call pitch,
 * swing and speed functions directly with tables of numbers. The rest start a match through the
 * fixture, inject mouse, touch or key input, run frames, and compare the rig's transforms with the
 * player, a pose or a car. Input has an effect once a frame has run, so each test injects first,
 * then steps, then reads. Angles come back as 0 to 360, which is why turns are measured with
 * DeltaAngle.
 */
#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <memory>
#include <string>

#include "camera_input_hud/camera_rules.h"
#include "camera_input_hud/control_source.h"
#include "camera_input_hud/the_cam.h"
#include "game/controls/controls_fixture.h"
#include "match/game_mode.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/ui/text.h"
#include "vehicles/vehicle_manager.h"

namespace tess {
namespace {

// Fifty frames a second. The expected angles per frame are worked out with this step, so they hold
// as long as the fixture's Frame() advances by the same time.
constexpr float kDt = 0.02f;

// ---- Rules as tables ---------------------------------------------------------------------

struct PitchCase {
    // The limits are signed degrees, while pitch and expected are in the 0 to 360 form that
    // EulerAngles reports, so looking 10 up is 350 and not -10.
    float pitch, lower, upper, expected;
};

class PitchClampTest : public ::testing::TestWithParam<PitchCase> {};

TEST_P(PitchClampTest, HoldsThePitchInsideTheLimits) {
    const PitchCase& c = GetParam();
    EXPECT_FLOAT_EQ(ClampRigPitch(c.pitch, c.lower, c.upper), c.expected);
}

// 320 stands for -40, which is held at -30 and comes back as 330. The pair 180 and 181 pins down
// where the sign flips: 180 counts as +180 and ends at the upper limit, 181 counts as -179 and
// ends at the lower one.
INSTANTIATE_TEST_SUITE_P(Table, PitchClampTest,
                         ::testing::Values(PitchCase{350, -30, 30, 350},
                                           PitchCase{320, -30, 30, 330}, PitchCase{40, -30, 30, 30},
                                           PitchCase{0, -30, 30, 0}, PitchCase{181, -30, 30, 330},
                                           PitchCase{180, -30, 30, 30},
                                           // A vehicle gun that may look 10 down and 45 up.
                                           PitchCase{300, -45, 10, 315},
                                           PitchCase{20, -45, 10, 10}));

struct SwingCase {
    std::string name;
    // A swing to 180 needs both values: forward clearly negative (-0.05 is enough, -0.005 is not)
    // and vehSpeed high enough (30 is, 2 is not).
    float forward, vehSpeed;
    float from, goal;
};

class ReverseSwingTest : public ::testing::TestWithParam<SwingCase> {};

// Tests the easing twice, for where it ends and for how fast it goes. The goal alone would also be
// met by a jump, so the single step is checked too: from 0 towards 180 it must give 72, and from
// 180 back to 0 it must give 108.
TEST_P(ReverseSwingTest, TheFollowSwingsAroundOnlyWhileReversingFastEnough) {
    const SwingCase& c = GetParam();
    float angle = c.from;
    // Each step leaves 60 % of the remaining way, so after 100 steps the rest is far below the
    // 0.01 tolerance.
    for (int i = 0; i < 100; ++i) angle = SwingRotAngle(angle, c.forward, c.vehSpeed, kDt);
    EXPECT_NEAR(angle, c.goal, 0.01f);
    // One frame moves 40 % of the way (20 per second at 0.02 s).
    EXPECT_NEAR(SwingRotAngle(c.from, c.forward, c.vehSpeed, kDt),
                c.from + (c.goal - c.from) * 0.4f, 1e-3f);
}

// The last two cases start at their goal of 0, so they prove that the angle stays put when one of
// the two conditions for a swing fails.
INSTANTIATE_TEST_SUITE_P(Table, ReverseSwingTest,
                         ::testing::Values(SwingCase{"Reversing", -0.05f, 30, 0, 180},
                                           SwingCase{"ForwardAgain", 0.05f, 30, 180, 0},
                                           SwingCase{"CreepingBack", -0.005f, 30, 0, 0},
                                           SwingCase{"ReversingTooSlowly", -0.05f, 2, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// The speed is taken as a share of a reference, 100 for ground vehicles and 1000 with the
// aeroplane flag, and the curve's value is scaled back up by it. So 50 gives 0.5 and then 50,
// while 500 in an aeroplane gives 0.5 and then 500. At the full reference the result jumps to 1000
// instead of following the curve.
TEST(VehicleFollowSpeedTest, ScalesTheReferenceByTheCurveAndTopsOut) {
    const CameraCurve identity{{{0.3f, 0.3f}, {1.0f, 1.0f}}};
    EXPECT_FLOAT_EQ(VehicleFollowSpeed(0.0f, false, identity), 30.0f);  // held at 0.3
    EXPECT_FLOAT_EQ(VehicleFollowSpeed(50.0f, false, identity), 50.0f);
    EXPECT_FLOAT_EQ(VehicleFollowSpeed(100.0f, false, identity), 1000.0f);
    EXPECT_FLOAT_EQ(VehicleFollowSpeed(500.0f, true, identity), 500.0f);  // aeroplanes: 1000
    // A curve without keys gives 0, and input outside the keys holds the value of the nearest end
    // key instead of extending the line.
    EXPECT_FLOAT_EQ(CameraCurve{}.Evaluate(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(identity.Evaluate(-4.0f), 0.3f);
    EXPECT_FLOAT_EQ(identity.Evaluate(4.0f), 1.0f);
}

// ---- The rig in a match ------------------------------------------------------------------

TEST(GameplayCameraStartTest, WaitsForTheLocalPlayerThenTakesItAndHidesTheSpectateOverlay) {
    GameFixture game;
    game.SetWorld(WorldType::TestWorld, {{0, 1, 0}});
    ASSERT_TRUE(game.StartMatch("Test"));
    GameManager* hub = game.Hub();
    ASSERT_NE(hub, nullptr);
    GameObject& spectate = game.Context().CreateObject("SpectateHUD");
    GameObject& normal = game.Context().CreateObject("NonSpectateHUD");
    // Starts hidden so that finding it active at the end proves the rig switched it on.
    normal.SetActive(false);
    hub->SpectateHUD = &spectate;
    hub->NonSpectateHUD = &normal;
    // These frames run before the match is set up, so the rig has had its chance to pick a target
    // and must still have none.
    game.Context().RunFrames(5);
    ASSERT_NE(hub->Cam.Get(), nullptr);
    TheCam& rig = *hub->Cam.Get();
    EXPECT_EQ(rig.Target.Get(), nullptr);
    EXPECT_TRUE(spectate.ActiveSelf());
    ASSERT_TRUE(game.RunUntilSetUp());
    game.Context().RunFrames(2);
    ASSERT_NE(game.LocalPlayer(), nullptr);
    EXPECT_EQ(rig.Target.Get(), &game.LocalPlayer()->GetTransform());
    EXPECT_FALSE(spectate.ActiveSelf());
    EXPECT_TRUE(normal.ActiveSelf());
}

TEST_F(ControlsTest, TheRigFollowsTheCharacterAndPublishesItsRotation) {
    StartMatch();
    TheCam& rig = Rig();
    EXPECT_EQ(rig.Target.Get(), &player->GetTransform());
    const Vector3 at = player->GetTransform().Position();
    // The rig itself sits on the character. The camera hangs behind it on child objects, so this
    // distance is nearly zero although the view is from metres away.
    EXPECT_LT(Vector3::Distance(rig.GetTransform().Position(), at), 1e-4f);
    EXPECT_TRUE(player->SendRotInfo);
    input->InjectMouseDelta({10, 0});
    Frame();
    // Ten pixels turn the rig by 3 degrees, so a limit of 3.5 accepts a published rotation that is
    // one frame old but no older.
    EXPECT_LT(Vector3::Distance(player->CamRot, rig.GetTransform().EulerAngles()), 3.5f);
    // The per-layer cull distances of the match camera.
    const Camera* camera = rig.MainCam.Get();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[10], 50.0f);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[12], 150.0f);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[16], 200.0f);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[0], 0.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

struct LookCase {
    std::string name;
    float sens, aimSens;
    bool aiming;
    float degreesPerFrame;
};

// ControlsTest is already a gtest fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second ::testing::Test base.
class MouseLookTest : public ControlsTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(MouseLookTest, TheRigTurnsByRateSensitivityAndInput) {
    const LookCase& c = GetParam();
    StartMatch();
    hub->_Sensitivity.XSens = c.sens;
    hub->_Sensitivity.XAimSens = c.aimSens;
    // The button is never released, so the aim sensitivity applies in all ten frames.
    if (c.aiming) input->InjectMouseButton(kMouseRight, true);
    TheCam& rig = Rig();
    const float before = rig.GetTransform().EulerAngles().y;
    for (int i = 0; i < 10; ++i) {
        input->InjectMouseDelta({10, 0});  // "Mouse X" 1 each frame
        Frame();
    }
    const float turned = DeltaAngle(before, rig.GetTransform().EulerAngles().y);
    // RotSpeedX of the match rig: 150 degrees per second per unit.
    EXPECT_NEAR(turned, 10 * c.degreesPerFrame, 0.05f);
    // Checks the table against the formula, so a changed row can't drift from it: 0.02 * 150 *
    // 0.25 is 0.75 for the aiming case.
    EXPECT_NEAR(c.degreesPerFrame, kDt * 150.0f * (c.aiming ? c.aimSens : c.sens), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, MouseLookTest,
                         ::testing::Values(LookCase{"Default", 1, 1, false, 3.0f},
                                           LookCase{"SlowerLook", 0.5f, 1, false, 1.5f},
                                           LookCase{"AimUsesAimSensitivity", 1, 0.25f, true,
                                                    0.75f}),
                         [](const auto& info) { return info.param.name; });

// Mouse movement is already a distance, so the angle must depend on the pixels moved and not on
// the frame time. A hundred pixels give 30 degrees, or 0.3 each. If the input were scaled by each
// frame's own length, the 0.005 s run would turn 40 * 0.25 * 150 * 0.005, which is 7.5 degrees.
TEST_F(ControlsTest, TheSameMouseMovementTurnsTheSameAngleAtAnyFrameRate) {
    StartMatch();
    TheCam& rig = Rig();
    struct Rate {
        float step;
        int frames;
    };
    std::vector<float> turns;
    // The first two rates cover 0.2 s and the third a full second, so the total time differs as
    // well as the step.
    for (const Rate r : {Rate{0.02f, 10}, Rate{0.005f, 40}, Rate{1.0f / 144.0f, 144}}) {
        const float before = rig.GetTransform().EulerAngles().y;
        // 100 pixels in all, spread over the frames.
        const float perFrame = 100.0f / static_cast<float>(r.frames);
        for (int i = 0; i < r.frames; ++i) {
            input->InjectMouseDelta({perFrame, 0});
            // Ticks the context directly because the step changes from run to run.
            game.Context().Tick(r.step);
        }
        turns.push_back(DeltaAngle(before, rig.GetTransform().EulerAngles().y));
    }
    EXPECT_NEAR(turns[0], 30.0f, 0.05f);
    EXPECT_NEAR(turns[1], turns[0], 0.05f);
    EXPECT_NEAR(turns[2], turns[0], 0.05f);
}

TEST_F(ControlsTest, LookingUpOrDownStopsAtTheRigsLimit) {
    StartMatch();
    TheCam& rig = Rig();
    // Far more movement than the limit allows, so the rig is pushed against its stop for many
    // frames and must neither creep past it nor wrap round.
    for (int i = 0; i < 60; ++i) {
        input->InjectMouseDelta({0, 100});  // up
        Frame();
    }
    // 330 is 30 degrees up. The roll is checked as well, since turning the rig in small steps must
    // not tilt the horizon.
    EXPECT_NEAR(rig.GetTransform().EulerAngles().x, 330.0f, 0.01f);
    EXPECT_NEAR(rig.GetTransform().EulerAngles().z, 0.0f, 0.01f);
    for (int i = 0; i < 60; ++i) {
        input->InjectMouseDelta({0, -100});  // down
        Frame();
    }
    EXPECT_NEAR(rig.GetTransform().EulerAngles().x, 30.0f, 0.01f);
}

TEST_F(ControlsTest, LookingAroundSteersTheWalk) {
    StartMatch();
    for (int i = 0; i < 30; ++i) {
        input->InjectMouseDelta({10, 0});  // 3 degrees a frame: a quarter turn right
        Frame();
    }
    input->InjectKey(KeyCode::W, true);
    Frame(50);  // the body turns towards the view as it starts to move
    // Measured after the first 50 frames, so the curved path of the turning body doesn't count.
    // After a quarter turn right, forward is +x and the z movement must be close to none.
    const Vector3 from = player->GetTransform().Position();
    Frame(50);
    const Vector3 moved = player->GetTransform().Position() - from;
    EXPECT_GT(moved.x, 5.0f);
    EXPECT_LT(std::abs(moved.z), 0.2f);
}

TEST_F(ControlsTest, AWallBehindTheCharacterPullsTheCameraInFrontOfIt) {
    // The camera hangs about 4 m behind (-z) the character; this wall stands 2 m behind it.
    StartMatch([](EngineContext& context, World&) {
        AddBox(context, "Wall", {0, 1.5f, -2.0f}, {8, 3, 0.2f});
    });
    TheCam& rig = Rig();
    Frame(100);
    const Transform& camera = rig.MainCam->GetTransform();
    // The holder rests at 0 and slides forward along its local z when something blocks the view,
    // so a value above 1 means it was pulled in by over a metre.
    EXPECT_GT(rig.CamHolder->LocalPosition().z, 1.0f);
    EXPECT_GT(camera.Position().z, -1.95f);  // at the wall's near face (-1.9)
    // Pulled in, but still behind the character: the camera must not end up inside or ahead of it.
    EXPECT_LT(camera.Position().z, player->GetTransform().Position().z);

    // Removed at once, so the next frame already finds a free line and the holder can ease back to
    // 0 within the 100 frames.
    game.Context().DestroyImmediate(*game.Context().Find("Wall"));
    Frame(100);
    EXPECT_NEAR(rig.CamHolder->LocalPosition().z, 0.0f, 0.01f);
    EXPECT_LT(camera.Position().z, -3.0f);
}

TEST_F(ControlsTest, TheCharactersOwnBodyNeverPullsTheCameraIn) {
    StartMatch();
    TheCam& rig = Rig();
    // Looking down puts the character's capsule across the line from the head to the camera.
    for (int i = 0; i < 30; ++i) {
        input->InjectMouseDelta({0, -100});
        Frame();
    }
    Frame(50);
    EXPECT_NEAR(rig.CamHolder->LocalPosition().z, 0.0f, 1e-4f);
}

// Holds the character in its aiming state after its own frame step, as a held gun would.
class HoldAim final : public Behaviour {
public:
    // Sets the flag again in each frame, because a single write would not last through the
    // player's own step. Destroying the object that carries this component is how the test lets go
    // of the aim.
    void Update() override {
        if (Player* p = player.Get()) p->IsAiming = true;
    }
    Ref<Player> player;
};

struct AimCase {
    std::string name;
    bool crouch;
    // Path of the pose below the rig's transform, as Transform::Find takes it.
    const char* pose;
};

class AimPoseTest : public ControlsTest, public ::testing::WithParamInterface<AimCase> {};

// The pivot must reach both the place and the rotation of the pose for the stance, and the body's
// yaw must match the rig's. The view is turned first, so the matching yaw can't just be left over
// from the start.
TEST_P(AimPoseTest, AimingMovesThePivotToItsPoseAndTurnsTheCharacterWithTheView) {
    const AimCase& c = GetParam();
    StartMatch();
    TheCam& rig = Rig();
    if (c.crouch) player->ToggleCrouch();
    GameObject& holder = game.Context().CreateObject("HoldAim");
    holder.AddComponent<HoldAim>().player = player;
    for (int i = 0; i < 20; ++i) {
        input->InjectMouseDelta({10, 0});
        Frame();
    }
    // No more input here: the pivot eases towards its pose and needs time to arrive before it is
    // compared.
    Frame(80);
    const Transform* pose = rig.GetTransform().Find(c.pose);
    ASSERT_NE(pose, nullptr);
    EXPECT_LT(Vector3::Distance(rig.Pivot->LocalPosition(), pose->LocalPosition()), 0.01f);
    EXPECT_LT(Quaternion::Angle(rig.Pivot->LocalRotation(), pose->LocalRotation()), 0.5f);
    EXPECT_NEAR(
        DeltaAngle(player->GetTransform().EulerAngles().y, rig.GetTransform().EulerAngles().y),
        0.0f, 0.01f);

    // Letting go of the aim brings the pivot back to the idle pose.
    game.Context().DestroyImmediate(holder);
    Frame(100);
    const Transform* idle = rig.GetTransform().Find("Poses/IdlePos");
    EXPECT_LT(Vector3::Distance(rig.Pivot->LocalPosition(), idle->LocalPosition()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Table, AimPoseTest,
                         ::testing::Values(AimCase{"Standing", false, "Poses/AimPos"},
                                           AimCase{"Crouching", true, "Poses/CrouchAimPos"}),
                         [](const auto& info) { return info.param.name; });

// The second argument of SetTarget is a delay in seconds. Without CanSpectate the request is
// dropped, not postponed. With it the overlay and the name appear at once, while the target
// changes when the delay is over.
TEST_F(ControlsTest, SpectatingAnotherCharacterNeedsAModeThatAllowsIt) {
    StartMatch();
    TheCam& rig = Rig();
    GameObject& spectate = game.Context().CreateObject("SpectateHUD");
    spectate.SetActive(false);
    hub->SpectateHUD = &spectate;
    GameObject& label = game.Context().CreateObject("SpectateName");
    hub->_SpectatePart.NameText = &label.AddComponent<Text>();
    GameObject& killer = game.Context().CreateObject("Killer");
    killer.GetTransform().SetPosition({10, 1, 10});
    killer.AddComponent<Player>().TheName = "<color=red>Bob</color>";

    rig.SetTarget(&killer.GetTransform(), 2.0f);
    // 150 frames are 3 seconds, well past the 2 second delay, so a request that was merely waiting
    // would have shown by now.
    Frame(150);
    EXPECT_EQ(rig.Target.Get(), &player->GetTransform());
    EXPECT_FALSE(spectate.ActiveSelf());

    hub->ActiveMode->CanSpectate = true;
    rig.SetTarget(&killer.GetTransform(), 2.0f);
    EXPECT_TRUE(spectate.ActiveSelf());
    // The name shows as the member typed it.
    EXPECT_EQ(hub->_SpectatePart.NameText->DisplayedText(), "Spectating <color=red>Bob</color>");
    // Brackets the 2 second delay: after 90 frames (1.8 s) the rig is still on the player, after
    // 110 (2.2 s) it is on the killer.
    Frame(90);
    EXPECT_EQ(rig.Target.Get(), &player->GetTransform());
    Frame(20);
    EXPECT_EQ(rig.Target.Get(), &killer.GetTransform());
    EXPECT_LT(Vector3::Distance(rig.GetTransform().Position(), {10, 1, 10}), 1e-4f);

    // Respawning takes the camera back at once.
    rig.SetTarget(&player->GetTransform(), 0.0f);
    EXPECT_FALSE(spectate.ActiveSelf());
    Frame();
    EXPECT_EQ(rig.Target.Get(), &player->GetTransform());
}

// Candidates come from hub->ThePlayers, not from the scene: the near object exists from the start
// but counts only once it is listed. With nobody in range the character faces where the rig looks.
TEST_F(ControlsTest, MeleeFacingTurnsTheCharacterToTheNearestOtherWithinTenMetres) {
    StartMatch();
    TheCam& rig = Rig();
    const Vector3 at = player->GetTransform().Position();
    GameObject& far = game.Context().CreateObject("Far");
    // Twelve metres away, so it is listed but out of range. It also lies behind, so turning to it
    // by mistake would show in the yaw.
    far.GetTransform().SetPosition(at + Vector3{0, 0, -12});
    GameObject& near = game.Context().CreateObject("Near");
    near.GetTransform().SetPosition(at + Vector3{6, 0, 0});
    hub->ThePlayers.emplace_back(&far);
    EXPECT_EQ(rig.GetClosestEnemy(), nullptr);
    rig.SetTargetDir();
    EXPECT_NEAR(
        DeltaAngle(player->GetTransform().EulerAngles().y, rig.GetTransform().EulerAngles().y),
        0.0f, 0.01f);
    hub->ThePlayers.emplace_back(&near);
    EXPECT_EQ(rig.GetClosestEnemy(), &near);
    rig.SetTargetDir();
    // The near object is straight along +x from the character, which is a yaw of 90.
    EXPECT_NEAR(DeltaAngle(player->GetTransform().EulerAngles().y, 90.0f), 0.0f, 0.5f);
}

// The water is a box 10 high. Centred at -20 it spans -25 to -15, far below the camera; centred at
// 0 it spans -5 to 5 and covers it. Fog must change on the way in and be restored on the way out,
// so both directions are checked.
TEST_F(ControlsTest, TheCameraKnowsWhenItIsUnderWater) {
    StartMatch([](EngineContext& context, World&) {
        GameObject& water = context.CreateObject("Water");
        water.SetLayer(layer::Water);
        water.GetTransform().SetPosition({0, -20, 0});
        auto& box = water.AddComponent<BoxCollider>();
        box.SetSize({400, 10, 400});
        // A trigger, so the box can cover the character without pushing it away.
        box.SetIsTrigger(true);
        context.CreateObject("Look").AddComponent<RenderSettings>();
    });
    TheCam& rig = Rig();
    const RenderSettings& look = *game.Context().FindObjectOfType<RenderSettings>();
    Frame();
    EXPECT_FALSE(rig.UnderWater);
    EXPECT_EQ(look.fogColor, rig._FogPart.NormalFogColor);
    // Raise the water over the camera.
    game.Context().Find("Water")->GetTransform().SetPosition({0, 0, 0});
    Frame(2);
    EXPECT_TRUE(rig.UnderWater);
    EXPECT_EQ(look.fogColor, rig._FogPart.UnderWaterFogColor);
    EXPECT_FLOAT_EQ(look.fogDensity, rig._FogPart.UnderWaterDensity);
    game.Context().Find("Water")->GetTransform().SetPosition({0, -20, 0});
    Frame(2);
    EXPECT_FALSE(rig.UnderWater);
    EXPECT_EQ(look.fogColor, rig._FogPart.NormalFogColor);
    EXPECT_FLOAT_EQ(look.fogDensity, rig._FogPart.NormalDensity);
}

// The camera looks along +z from about 4 m behind the character. FarRight is in front of it too,
// but 60 to the side at a depth of about 9, some 81 degrees off the axis, so being in front is not
// enough by itself.
TEST_F(ControlsTest, ABoxIsInTheViewportOnlyInFrontOfTheCamera) {
    StartMatch([](EngineContext& context, World&) {
        AddBox(context, "Ahead", {0, 1, 20}, {1, 1, 1});
        AddBox(context, "Behind", {0, 1, -30}, {1, 1, 1});
        AddBox(context, "FarRight", {60, 1, 5}, {1, 1, 1});
    });
    TheCam& rig = Rig();
    const auto collider = [&](const char* name) -> const Collider& {
        return *game.Context().Find(name)->GetComponent<Collider>();
    };
    EXPECT_TRUE(rig.IsInViewPort(collider("Ahead")));
    EXPECT_FALSE(rig.IsInViewPort(collider("Behind")));
    EXPECT_FALSE(rig.IsInViewPort(collider("FarRight")));
}

struct TouchCase {
    std::string name;
    float x;     // where the finger is
    float step;  // pixels it moves right each frame
    float degreesPerFrame;
};

class TouchLookTest : public ControlsTest, public ::testing::WithParamInterface<TouchCase> {};

// On foot the place of the finger decides: the right half looks, the left half belongs to the
// joystick. There is no minimum speed, so 1 pixel a frame still turns 0.2 degrees.
TEST_P(TouchLookTest, OnFootFingersOnTheRightHalfTurnTheRig) {
    const TouchCase& c = GetParam();
    StartMatch();
    hub->ChangeInput(GameManager::InputType::Touch);
    TheCam& rig = Rig();
    // The finger goes down in a frame of its own, so the first move has a position to be measured
    // from and all ten moves count.
    input->InjectTouch(1, TouchPhase::Began, {c.x, 300});
    Frame();
    const float before = rig.GetTransform().EulerAngles().y;
    for (int i = 1; i <= 10; ++i) {
        input->InjectTouch(1, TouchPhase::Moved, {c.x + c.step * i, 300});
        Frame();
    }
    // TouchspeedX 10: degrees per second per pixel of movement in the frame.
    EXPECT_NEAR(DeltaAngle(before, rig.GetTransform().EulerAngles().y), 10 * c.degreesPerFrame,
                0.05f);
}

// 5 pixels a frame give 0.02 * 10 * 5, which is 1 degree, or 10 in all. The last case ends at
// 639.5 after its ten small steps, so the finger never crosses the middle.
INSTANTIATE_TEST_SUITE_P(Table, TouchLookTest,
                         ::testing::Values(TouchCase{"RightHalf", 900, 5, kDt * 10 * 5},
                                           TouchCase{"SlowFingerStillTurnsOnFoot", 900, 1,
                                                     kDt * 10 * 1},
                                           TouchCase{"LeftHalfHoldsTheJoystick", 300, 5, 0},
                                           TouchCase{"JustLeftOfTheMiddle", 639, 0.05f, 0}),
                         [](const auto& info) { return info.param.name; });

// ---- In a vehicle --------------------------------------------------------------------------

// Holds the driving values over the device readers.
class HeldThrottle final : public ControlSource {
public:
    // Writes just this one value of the hub and leaves the rest as it is.
    void WriteControls(GameManager& hub) const override { hub.V = V; }
    float V = 0.0f;
};

class VehicleCameraTest : public ControlsTest {
protected:
    // Starts a match, puts the player into a car and returns it, standing still as the throttle is
    // 0. The throttle is installed before the car is spawned, so no device input can move it. The
    // frames between the steps let the car settle on the ground and the player's entry take
    // effect.
    VehicleManager& DriveCar() {
        StartMatch();
        hub->SetControlSource(throttle);
        GameObject* spawned =
            hub->SpawnVehicle_Name("Saloon", VehicleType::Car, {0, 0.5f, 8}, {}, nullptr, 0, false);
        // EXPECT and not ASSERT, since gtest's fatal checks return without a value and so don't
        // compile in a function that returns one.
        EXPECT_NE(spawned, nullptr);
        Frame(10);
        VehicleManager& car = *spawned->GetComponent<VehicleManager>();
        player->EnterVehicle(&car, true);
        Frame(10);
        EXPECT_EQ(player->TheVehicle.Get(), &car);
        return car;
    }

    // Shared with the hub, so a test changes V here and the hub reads the new value in its next
    // frame.
    std::shared_ptr<HeldThrottle> throttle = std::make_shared<HeldThrottle>();
};

// RotAngle is the turn added to the car's yaw: near 0 behind the car, near 180 while it reverses.
// The limits of 170 and 10 leave room for the easing, which gets close to its goal without quite
// reaching it.
TEST_F(VehicleCameraTest, TheCameraRidesAtTheCarAndSwingsRoundWhileItReverses) {
    VehicleManager& car = DriveCar();
    TheCam& rig = Rig();
    game.RunSeconds(1.5);  // the on-foot free look runs out
    ASSERT_NE(car.CamPos.Get(), nullptr);
    EXPECT_LT(Vector3::Distance(rig.GetTransform().Position(), car.CamPos->Position()), 1e-3f);
    EXPECT_NEAR(rig.RotAngle, 0.0f, 1.0f);

    throttle->V = -1.0f;
    game.RunSeconds(3.0);
    EXPECT_GT(rig.RotAngle, 170.0f);
    const float carYaw = car.GetTransform().EulerAngles().y;
    EXPECT_LT(std::abs(DeltaAngle(carYaw + 180.0f, rig.GetTransform().EulerAngles().y)), 20.0f);

    throttle->V = 1.0f;
    // Longer than the reverse leg, because the car first has to lose its backward speed before the
    // camera may swing back.
    game.RunSeconds(4.0);
    EXPECT_LT(rig.RotAngle, 10.0f);
}

TEST_F(VehicleCameraTest, LookInputInACarTakesOverForASecond) {
    VehicleManager& car = DriveCar();
    TheCam& rig = Rig();
    game.RunSeconds(1.5);
    input->InjectMouseDelta({100, 0});
    Frame();
    // The timestamp is the moment at which free look ends, set about a second ahead by each look
    // input. While it lies in the future the player's rotation is sent; after it the follow takes
    // over again.
    EXPECT_GT(rig.LookTimestamp, game.Context().Time().Time() + 0.9);
    EXPECT_TRUE(player->SendRotInfo);
    game.RunSeconds(1.5);
    EXPECT_FALSE(player->SendRotInfo);
    // Behind the car again.
    game.RunSeconds(2.0);
    EXPECT_LT(std::abs(DeltaAngle(car.GetTransform().EulerAngles().y,
                                  rig.GetTransform().EulerAngles().y)),
              2.0f);
}

TEST_F(VehicleCameraTest, InACarOnlyADragOfMoreThanTenPixelsAFrameStartsTouchLook) {
    DriveCar();
    hub->ChangeInput(GameManager::InputType::Touch);
    TheCam& rig = Rig();
    // Waits out the on-foot free look, so LookTimestamp lies in the past and a new value can come
    // only from the drags below.
    game.RunSeconds(1.5);
    // One complete drag on the left half, from finger down to finger up, which returns the yaw it
    // caused. The finger lifts where the last move left it, so lifting adds no movement, and the
    // next drag can start afresh with the same finger.
    const auto drag = [&](float step) {
        input->InjectTouch(1, TouchPhase::Began, {300, 300});
        Frame();
        const float before = rig.GetTransform().EulerAngles().y;
        for (int i = 1; i <= 5; ++i) {
            input->InjectTouch(1, TouchPhase::Moved, {300 + step * i, 300});
            Frame();
        }
        input->InjectTouch(1, TouchPhase::Ended, {300 + step * 5, 300});
        Frame();
        return DeltaAngle(before, rig.GetTransform().EulerAngles().y);
    };
    // 8 pixels a frame (64 squared) stays with the automatic follow.
    EXPECT_NEAR(drag(8), 0.0f, 0.5f);
    // Must come before the second drag, which moves the timestamp into the future.
    EXPECT_LT(rig.LookTimestamp, game.Context().Time().Time());
    // 12 pixels a frame turns the rig, even on the left half in a car.
    EXPECT_GT(drag(12), 5 * kDt * 10 * 12 * 0.9f);
}

}  // namespace
}  // namespace tess
