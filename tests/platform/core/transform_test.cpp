/*
 * Pins down the conventions that code placing objects relies on: the axes and signs of Euler
 * angles, how local and world poses convert, and how the hierarchy is edited and searched. Further
 * tests cover the layer table and the clock's split of frame time into fixed steps. Tests that
 * need objects build their own context, so they share no state.
 */
#include <gtest/gtest.h>

#include "platform/core/engine_context.h"
#include "platform/core/layers.h"

namespace tess {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerConvention, PositiveXPitchesNoseDownAndPositiveYTurnsRight) {
    // Forward turning to down, and to right for yaw, fixes both the axis and the sign. A flipped
    // handedness would give up or left instead.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(EulerConvention, AnglesRoundTripIntoZeroTo360) {
    const Vector3 cases[] = {{10, 20, 30}, {350, 5, 0}, {0, 270, 0}, {80, 190, 45}, {0, 0, 0}};
    for (const Vector3& euler : cases) {
        const Vector3 back = Quaternion::Euler(euler).EulerAngles();
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
        // Rotations are compared rather than angle triples, since different Euler angles can
        // describe the same rotation.
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(euler)), 0.01f);
    }
    // Negative input comes back wrapped: -10 + 360 = 350 and -90 + 360 = 270. The wider tolerance
    // suits values in degrees.
    ExpectNear(Quaternion::Euler(-10, -90, 0).EulerAngles(), {350, 270, 0}, 1e-3f);
}

TEST(Transform, WorldPoseFollowsParents) {
    EngineContext context;
    GameObject& parent = context.CreateObject("P");
    GameObject& child = context.CreateObject("C", &parent.GetTransform());
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // Scale comes first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), the 90
    // degree yaw turns it to (2, 0, 0), and adding the parent's position gives (12, 0, 0).
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    ExpectNear(child.GetTransform().Forward(), Vector3::Right());
    child.GetTransform().SetPosition({10, 4, 0});
    // Setting a world position runs the same steps backwards: the offset (0, 4, 0) is unaffected
    // by undoing the yaw and halves to (0, 2, 0).
    ExpectNear(child.GetTransform().LocalPosition(), {0, 2, 0});
    ExpectNear(parent.GetTransform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST(Transform, ReparentingKeepsTheWorldPoseAndRefusesCycles) {
    EngineContext context;
    Transform& a = context.CreateObject("A").GetTransform();
    Transform& b = context.CreateObject("B").GetTransform();
    a.SetPosition({1, 2, 3});
    b.SetPosition({5, 0, 0});
    b.SetEulerAngles({0, 45, 0});
    // By default the local pose is recomputed so that the world pose stays put, even under a
    // parent that is moved and turned.
    a.SetParent(&b);
    ExpectNear(a.Position(), {1, 2, 3});
    b.SetParent(&a);  // would make a cycle
    // A refused call leaves the old parent in place, here none.
    EXPECT_EQ(b.Parent(), nullptr);
    a.SetParent(&b, false);
    EXPECT_EQ(a.Parent(), &b);
}

TEST(Transform, SiblingsAndPaths) {
    EngineContext context;
    Transform& root = context.CreateObject("Root").GetTransform();
    Transform& body = context.CreateObject("Body", &root).GetTransform();
    context.CreateObject("Wheel FL", &body);
    Transform& second = context.CreateObject("Wheel FR", &body).GetTransform();
    // Find walks a path of names separated by slashes, starting at the children, and gives null on
    // a miss. FindDeep takes a bare name and also reaches grandchildren.
    EXPECT_EQ(root.Find("Body/Wheel FR"), &second);
    EXPECT_EQ(root.Find("Body/Nope"), nullptr);
    EXPECT_EQ(root.FindDeep("Wheel FL")->SiblingIndex(), 0);
    second.SetAsFirstSibling();
    EXPECT_EQ(second.SiblingIndex(), 0);
    // Moving the second wheel to index 0 pushes the first one to index 1.
    EXPECT_EQ(body.Child(1).Object().Name(), "Wheel FL");
}

TEST(Transform, LookAtAndHelpers) {
    EngineContext context;
    Transform& t = context.CreateObject("Eye").GetTransform();
    t.LookAt({0, 0, -5});
    ExpectNear(t.Forward(), Vector3::Back());
    t.LookAt({3, 0, 0});
    ExpectNear(t.Forward(), Vector3::Right());
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // A step longer than the remaining distance stops at the target instead of overshooting it.
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f),
                                  Quaternion::Euler(0, 45, 0)),
                0.0f, 0.01f);
    EXPECT_FLOAT_EQ(MoveTowards(5.0f, 0.0f, 2.0f), 3.0f);
    // The difference is taken the short way round through 360, giving 20 and not -340.
    EXPECT_FLOAT_EQ(DeltaAngle(350.0f, 10.0f), 20.0f);
}

TEST(Layers, NamedTableAndMasks) {
    EXPECT_EQ(NameToLayer("Default"), 0);
    EXPECT_EQ(NameToLayer("Waypoints"), 19);
    EXPECT_EQ(NameToLayer("Bones"), 10);
    EXPECT_EQ(NameToLayer("NoSuchLayer"), -1);
    const std::uint32_t mask = LayerMask({"Player", "PlayerClient", "NoSuchLayer"});
    // The unknown name adds no bit. Shifting by its index of -1 would be undefined, so it has to
    // be skipped when the mask is built.
    EXPECT_EQ(mask, (1u << 8) | (1u << 13));
    EXPECT_EQ(NameToLayer("PlayerClient"), 13);  // remote characters are moved to layer 13
    EXPECT_TRUE(MaskHasLayer(mask, layer::Player));
    EXPECT_FALSE(MaskHasLayer(mask, layer::Default));
    for (std::string_view name : {"Default", "Player", "PlayerClient", "Bones", "Vehicle", "Bullet", "Water",
                                  "Waypoints", "PlayerTrigger", "Cash", "ParkingSpot", "TriggerCollider"}) {
        EXPECT_GE(NameToLayer(name), 0) << name;
    }
}

TEST(Clock, FixedStepsFollowTheFrameTime) {
    Clock clock;
    int total = 0;
    for (int i = 0; i < 60; ++i) {
        // A frame of 1/60 s is shorter than a 0.02 s step, so the remainder must carry over
        // between frames. Without that no step would ever come due.
        clock.BeginFrame(1.0f / 60.0f);
        total += clock.TakeFixedSteps();
    }
    EXPECT_EQ(total, 50);  // one second of 50 Hz steps
    clock.BeginFrame(5.0f);  // a stall is clamped
    // Unclamped, five seconds would ask for 250 steps in a single frame.
    EXPECT_LE(clock.TakeFixedSteps(), 17);
}

}  // namespace
}  // namespace tess
