/*
 * Drives a CharacterController through small scenes and checks where it ends up, which collision
 * flags it returns and which hits it reports. The fixture builds the ground and a walker and
 * presses the walker down with Settle; a test then adds boxes or a ramp, moves the walker and
 * reads its position, flags and recorded hits. Move acts at once, so frames are run only where a
 * test needs a frame time, a simulated body or trigger callbacks. Most expected heights follow one
 * rule: on flat ground the capsule's centre is half its height plus the skin width above the
 * surface.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/physics_test_support.h"

namespace tess {
namespace {

using physics_test::ContactRecorder;
using physics_test::PhysicsScene;

// Seconds per step, used to turn speeds into the displacements Move takes: 4 m/s for 50 steps is 4
// * 0.02 * 50 = 4 m.
constexpr float kDt = 0.02f;

// Keeps a copy of each hit until a test clears the list, so hits from several Move calls add up.
class HitRecorder : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void OnControllerColliderHit(const ControllerColliderHit& hit) override { hits.push_back(hit); }
    std::vector<ControllerColliderHit> hits;
};

// A 2 m capsule of radius 0.5 (the defaults) standing on a 40 m ground whose top is y = 0.
class CharacterControllerTest : public PhysicsScene {
protected:
    // The walker starts at 1.2 m, a little above its resting height, so it comes down onto the
    // ground instead of starting inside it.
    CharacterControllerTest() {
        Ground();
        GameObject& object = Object("Walker", {0, 1.2f, 0}, layer::Player);
        controller = &object.AddComponent<CharacterController>();
        recorder = &object.AddComponent<HitRecorder>();
        Settle();
    }
    void Settle() {
        // Ten moves of 0.1 m can lower the walker by up to 1 m, enough for the small drops the
        // tests start from. The hits are then cleared so that a test sees only those of its own
        // moves.
        for (int i = 0; i < 10; ++i) controller->Move({0, -0.1f, 0});
        recorder->hits.clear();
    }
    // Walks with a horizontal velocity for a number of frames, with gravity's share of a frame.
    void Walk(const Vector3& velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The vertical part of `velocity` is ignored; each step pushes down by a fixed 0.05 m
            // instead, which keeps the walker pressed to the ground.
            controller->Move(Vector3{velocity.x, 0, velocity.z} * kDt + Vector3{0, -0.05f, 0});
            grounded += controller->IsGrounded() ? 1 : 0;
        }
    }
    Vector3 Position() const { return controller->GetTransform().Position(); }
    // A ramp rising toward +x from the line x = 2 on the ground.
    void Ramp(float degrees) {
        const float a = degrees * kDeg2Rad;
        const Vector3 along{std::cos(a), std::sin(a), 0};
        const Vector3 normal{-std::sin(a), std::cos(a), 0};
        // The centre of the ramp's top face lies 10 m up the slope from x = 2. The box is 20 m
        // long, so its lower top edge falls exactly on that line, and its centre is half the 2 m
        // thickness below the face. At 30 degrees the face centre is (10.66, 5) and the box centre
        // about (11.16, 4.13).
        const Vector3 top = Vector3{2, 0, 0} + along * 10.0f;
        GameObject& ramp = Object("Ramp", top - normal * 1.0f);
        ramp.GetTransform().SetRotation(Quaternion::AngleAxis(degrees, {0, 0, 1}));
        ramp.AddComponent<BoxCollider>().SetSize({20, 2, 10});
    }

    CharacterController* controller = nullptr;
    HitRecorder* recorder = nullptr;
    // Steps that ended on the ground, summed over all Walk calls. Walk does not reset it, so a
    // test that walks more than once must.
    int grounded = 0;
};

TEST_F(CharacterControllerTest, StandsOnTheGroundAtSkinWidthWithoutJitter) {
    const float skin = controller->SkinWidth();
    EXPECT_NEAR(Position().y, 1.0f + skin, 0.002f);
    EXPECT_TRUE(controller->IsGrounded());
    const float y = Position().y;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(controller->Move({0, -0.4f * kDt, 0}), CollisionFlags::Below);
        // Compared exactly on purpose: with a tolerance, a slow creep or a tiny bounce between
        // frames would go unnoticed.
        ASSERT_EQ(Position().y, y) << "frame " << i;
    }
    EXPECT_EQ(controller->Velocity().y, 0.0f);
    // Walking keeps the height within Bullet's sweep tolerance of a millimetre.
    context.RunFrames(1);  // a frame time for Velocity()
    for (int i = 0; i < 100; ++i) {
        // The step is (0.08, 0, 0.06), 0.1 m long, so 100 steps cover 10 m and stay well within
        // the 40 m ground.
        controller->Move(Vector3{4, 0, 3} * kDt + Vector3{0, -0.4f * kDt, 0});
        ASSERT_TRUE(controller->IsGrounded()) << "frame " << i;
        ASSERT_NEAR(Position().y, y, 0.0011f) << "frame " << i;
    }
    EXPECT_NEAR(controller->Velocity().x, 4.0f, 1e-3f);
}

TEST_F(CharacterControllerTest, FastFallsAndRunsDoNotPassThroughThinFloorsAndWalls) {
    Box("Deck", {0, 10, 0}, {6, 0.05f, 6});
    Box("Wall", {10, 1, 0}, {0.05f, 4, 6});
    controller->GetTransform().SetPosition({0, 12, 0});
    // A single move of 500 m against a deck 0.05 m thick. Testing only the end position would miss
    // the deck, so the whole path has to be swept. The deck's top is at 10 + 0.025 m.
    controller->Move({0, -500, 0});
    EXPECT_NEAR(Position().y, 10.025f + 1.0f + controller->SkinWidth(), 0.002f);
    EXPECT_TRUE(controller->IsGrounded());
    controller->GetTransform().SetPosition({0, 1.08f, 0});
    const CollisionFlags flags = controller->Move({500, 0, 0});
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    // The wall's near face is at 9.975, so a capsule of radius 0.5 must stop before 9.475. The
    // lower bound of 9 shows that it did reach the wall.
    EXPECT_LT(Position().x, 10.0f - 0.025f - 0.5f);
    EXPECT_GT(Position().x, 9.0f);
}

// One step height in metres and whether the walker should get onto it. A step exactly as high as
// StepOffset still counts as climbable.
struct StepCase {
    float height;
    bool climbs;
};

TEST_F(CharacterControllerTest, ClimbsStepsUpToStepOffsetButNotHigherOnes) {
    ASSERT_EQ(controller->StepOffset(), 0.3f);
    const StepCase cases[] = {{0.15f, true}, {0.3f, true}, {0.45f, false}, {1.2f, false}};
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.height);
        // Centred at half its height, so the step stands on the ground and its top is at c.height.
        // It covers x = 3 to 7, so a full 4 m walk ends on top of it, while a blocked capsule
        // stops short of 3 - 0.5 = 2.5.
        GameObject& step = Box("Step", {5, c.height / 2.0f, 0}, {4, c.height, 6});
        controller->GetTransform().SetPosition({0, 1.2f, 0});
        Settle();
        Walk({4, 0, 0}, 50);  // 4 m toward a step that starts at x = 3
        if (c.climbs) {
            EXPECT_GT(Position().x, 3.9f);
            EXPECT_NEAR(Position().y, c.height + 1.0f + controller->SkinWidth(), 0.01f);
            EXPECT_TRUE(controller->IsGrounded());
        } else {
            EXPECT_LT(Position().x, 3.0f - 0.5f);
            EXPECT_NEAR(Position().y, 1.0f + controller->SkinWidth(), 0.01f);
            EXPECT_TRUE(HasFlag(controller->Flags(), CollisionFlags::Sides));
        }
        // Removed at once, so that the next, differently sized step does not share the space with
        // this one.
        context.DestroyImmediate(step);
    }
}

TEST_F(CharacterControllerTest, SlidesAlongAWallWhenRunningIntoItAtAnAngle) {
    GameObject& wall = Box("Wall", {2, 1, 0}, {1, 4, 40});  // face at x = 1.5
    const Vector3 diagonal = Vector3{1, 0, 1}.Normalized() * 4.0f;
    Walk(diagonal, 50);
    // The wall takes away the x part of the motion: the capsule stops one radius and one skin
    // width before the face at 1.5, while z goes on.
    EXPECT_NEAR(Position().x, 1.5f - 0.5f - controller->SkinWidth(), 0.01f);
    // Along the wall it keeps most of its along-wall speed (2.83 m/s over 1 s).
    EXPECT_GT(Position().z, 2.6f);
    EXPECT_LT(Position().z, 2.9f);
    EXPECT_EQ(grounded, 50);
    EXPECT_TRUE(HasFlag(controller->Flags(), CollisionFlags::Sides));
    EXPECT_TRUE(HasFlag(controller->Flags(), CollisionFlags::Below));
    // Each Move reports each collider once: the ground and the wall.
    recorder->hits.clear();
    controller->Move(Vector3{1, 0, 1} * 0.2f + Vector3{0, -0.05f, 0});
    ASSERT_EQ(recorder->hits.size(), 2u);
    // Points into `recorder->hits`, so it is valid only until the next Move adds to or a clear
    // empties that list.
    const ControllerColliderHit* wallHit = nullptr;
    for (const ControllerColliderHit& hit : recorder->hits) {
        EXPECT_EQ(hit.controller, controller);
        EXPECT_NEAR(hit.moveDirection.Magnitude(), 1.0f, 1e-4f);
        if (hit.object == &wall) wallHit = &hit;
    }
    ASSERT_NE(wallHit, nullptr);
    EXPECT_EQ(wallHit->collider, wall.GetComponent<BoxCollider>());
    // The normal points from the wall back toward the walker, against its +x motion.
    EXPECT_NEAR(wallHit->normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(wallHit->point.x, 1.5f, 1e-3f);
    EXPECT_GE(wallHit->moveLength, 0.0f);
}

// One ramp angle and whether it can be walked. The cases lie on both sides of the 45 degree limit,
// the closest being 40 and 55.
struct SlopeCase {
    float degrees;
    bool walkable;
};

TEST_F(CharacterControllerTest, WalksUpSlopesUnderTheLimitButNotSteeperOnes) {
    ASSERT_EQ(controller->SlopeLimit(), 45.0f);
    const SlopeCase cases[] = {{25.0f, true}, {40.0f, true}, {55.0f, false}, {70.0f, false}};
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        Ramp(c.degrees);
        controller->GetTransform().SetPosition({0, 1.2f, 0});
        Settle();
        // Reset because the count would otherwise carry over from the previous ramp.
        grounded = 0;
        Walk({3, 0, 0}, 100);  // 6 m toward a ramp that starts 1.5 m ahead
        const float climbed = Position().y - (1.0f + controller->SkinWidth());
        if (c.walkable) {
            // The full walk would end at x = 6, 4 m past the foot of the ramp. Asking for the
            // height of only 2 m of ramp, about 0.93 m at 25 degrees, leaves room for speed lost
            // on the slope.
            EXPECT_GT(climbed, 2.0f * std::tan(c.degrees * kDeg2Rad));
            // Up to two of the 100 steps may be off the ground, for instance where the flat meets
            // the ramp.
            EXPECT_GE(grounded, 98);
            // Standing on it, it does not slide down.
            const Vector3 before = Position();
            // These moves push down by 2.5 m in total, yet the walker may shift by less than a
            // centimetre.
            for (int i = 0; i < 50; ++i) controller->Move({0, -0.05f, 0});
            EXPECT_LT(Vector3::Distance(Position(), before), 0.01f);
            EXPECT_TRUE(controller->IsGrounded());
        } else {
            EXPECT_LT(climbed, 0.05f);
            EXPECT_LT(Position().x, 2.0f);
        }
        // Ramp() returns nothing, so the object is found by name. It must go before the next pass
        // builds another one in the same place.
        context.DestroyImmediate(*context.Find("Ramp"));
    }
}

TEST_F(CharacterControllerTest, StaysGroundedWalkingDownAWalkableSlope) {
    Ramp(30.0f);
    // At x = 8, 6 m past the foot, the surface is 6 * tan(30) = 3.46 m high; the extra 1.3 m
    // starts the capsule just above it.
    controller->GetTransform().SetPosition({8, 6 * std::tan(30.0f * kDeg2Rad) + 1.3f, 0});
    Settle();
    ASSERT_TRUE(controller->IsGrounded());
    const float startY = Position().y;
    Walk({-4, 0, 0}, 40);  // down the ramp, faster than gravity's share of a frame would follow
    EXPECT_EQ(grounded, 40);
    // 40 steps of 0.08 m cover 3.2 m, over which the ramp falls by about 1.85 m, so a drop of 1.5
    // m shows that the walker followed it.
    EXPECT_LT(Position().y, startY - 1.5f);
}

TEST_F(CharacterControllerTest, SlidesDownSlopesTooSteepToStandOn) {
    Ramp(60.0f);
    // Dropped onto the ramp 2 m in: it slides back down toward its foot.
    controller->GetTransform().SetPosition({4.5f, 6, 0});
    // The moves are straight down, so any sideways motion comes from the controller sliding along
    // a slope steeper than its limit. It must end on the flat ground before the ramp's foot.
    for (int i = 0; i < 150; ++i) controller->Move({0, -0.2f, 0});
    EXPECT_LT(Position().x, 2.0f);
    EXPECT_NEAR(Position().y, 1.0f + controller->SkinWidth(), 0.02f);
    EXPECT_TRUE(controller->IsGrounded());
}

TEST_F(CharacterControllerTest, DoesNotPushBodiesAndIgnoresItsOwnChildren) {
    GameObject& crate = Box("Crate", {1.5f, 0.5f, 0}, {1, 1, 1});
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    // Lets the crate come to rest, so that the position saved next does not include its own
    // settling.
    context.RunFrames(5);
    const Vector3 crateAt = crate.GetTransform().Position();
    GameObject& hitBox = context.CreateObject("HitBox", &controller->GetTransform());
    // With a radius of 0.6 the sphere encloses the capsule's 0.5, so the walker would be caught in
    // its own child from the first step if it did not ignore it.
    hitBox.AddComponent<SphereCollider>().SetRadius(0.6f);
    Walk({4, 0, 0}, 25);
    context.RunFrames(5);
    // The crate's near face is at x = 1, so the capsule's centre must stay below 0.5.
    EXPECT_LT(Position().x, 1.0f - 0.5f);
    EXPECT_LT(Vector3::Distance(crate.GetTransform().Position(), crateAt), 0.01f);
    EXPECT_FALSE(body.IsKinematic());
    ASSERT_FALSE(recorder->hits.empty());
    for (const ControllerColliderHit& hit : recorder->hits) EXPECT_NE(hit.object, &hitBox);
}

TEST_F(CharacterControllerTest, WalkingThroughATriggerReportsEnterAndExit) {
    GameObject& pad = Box("Pad", {2, 1, 0}, {1, 2, 2});
    pad.GetComponent<BoxCollider>()->SetIsTrigger(true);
    pad.AddComponent<ContactRecorder>(&journal, "pad");
    controller->Object().AddComponent<ContactRecorder>(&journal, "walker");
    for (int i = 0; i < 60; ++i) {
        // Crouching and standing up inside the trigger changes the capsule, not the overlap.
        if (i == 25 || i == 27) controller->SetHeight(i == 25 ? 1.0f : 2.0f);
        // Half the height with the centre lowered by 0.5 keeps the feet in place: -0.5 - 0.5 is
        // the same bottom as 0 - 1. At step 25 the walker is at x = 2, in the middle of the pad.
        if (i == 25 || i == 27) controller->SetCenter({0, i == 25 ? -0.5f : 0.0f, 0});
        controller->Move({4 * kDt, -0.05f, 0});
        context.RunFrames(1);
    }
    EXPECT_GT(Position().x, 4.0f);  // triggers do not stop it
    auto count = [&](const std::string& line) {
        return std::count(journal.begin(), journal.end(), line);
    };
    // Exactly one enter and one exit on each side: resizing the capsule inside the trigger must
    // not look like leaving and coming back.
    EXPECT_EQ(count("pad.TriggerEnter:Walker"), 1);
    EXPECT_EQ(count("pad.TriggerExit:Walker"), 1);
    EXPECT_EQ(count("walker.TriggerEnter:Pad"), 1);
    EXPECT_EQ(count("walker.TriggerExit:Pad"), 1);
    EXPECT_GT(count("walker.TriggerStay:Pad"), 3);
}

TEST_F(CharacterControllerTest, DisabledControllerDoesNotMove) {
    const Vector3 before = Position();
    controller->SetEnabled(false);
    EXPECT_EQ(controller->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(Position(), before);
    // The mask leaves out the ground, and the ray ends at y = 1.5, below the top of the standing
    // capsule. So the result depends only on whether the controller's own shape can be found.
    EXPECT_FALSE(world.Raycast({0, 5, 0}, Vector3::Down(), 3.5f, LayerMask({"Player"})));
    controller->SetEnabled(true);
    EXPECT_TRUE(world.Raycast({0, 5, 0}, Vector3::Down(), 3.5f, LayerMask({"Player"})));
}

TEST_F(CharacterControllerTest, PushedIntoGeometryItRecoversUpward) {
    controller->GetTransform().SetPosition({0, 0.7f, 0});  // 0.3 m into the ground
    controller->Move({0, -0.05f, 0});
    // One Move has to lift the walker by about 0.3 m, even though the move itself points down.
    EXPECT_GT(Position().y, 0.999f);
    EXPECT_TRUE(controller->IsGrounded());
}

}  // namespace
}  // namespace tess
