/*
 * Drives rigid bodies through an engine context and checks where they end up and how fast they
 * move. A test places objects with the scene helpers, sets forces, velocities or flags, steps the
 * context by frames or seconds, then reads the transform and the body back. One frame is one
 * physics step of 0.02 s, so 50 frames make a second, and most expected numbers rest on that.
 * Impulses and velocity changes show in the velocity at once, which is why some tests read it
 * without running a frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/physics_test_support.h"

namespace tess {
namespace {

using physics_test::PhysicsScene;

class PhysicsRigidbody : public PhysicsScene {};

struct RestCase {
    const char* name;
    ColliderShape shape;
    float scale;
    float restHeight;  // centre above the ground's top
};

// Three seconds are enough for the drop from y = 3 to finish and the contacts to calm down. The
// bodies stand 10 apart so that they cannot touch each other, and each is checked against the case
// with the same index.
TEST_F(PhysicsRigidbody, FallingBodyComesToRestOnBoxAtItsHeight) {
    Ground();
    const RestCase cases[] = {
        {"unit box", ColliderShape::Box, 1.0f, 0.5f},
        {"sphere", ColliderShape::Sphere, 1.0f, 0.5f},
        {"box scaled by 2", ColliderShape::Box, 2.0f, 1.0f},
    };
    std::vector<Rigidbody*> bodies;
    float x = -10.0f;
    for (const RestCase& c : cases) {
        GameObject& object = Object(c.name, {x, 3.0f, 0});
        object.GetTransform().SetLocalScale(Vector3::One() * c.scale);
        if (c.shape == ColliderShape::Box)
            object.AddComponent<BoxCollider>();
        else
            object.AddComponent<SphereCollider>();
        bodies.push_back(&object.AddComponent<Rigidbody>());
        x += 10.0f;
    }
    context.RunSeconds(3.0);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(bodies[i]->GetTransform().Position().y, cases[i].restHeight, 0.02f);
        EXPECT_LT(bodies[i]->Velocity().Magnitude(), 0.05f);
        // The x a body started from is rebuilt from its index, so index 2 gives -10 + 20 = 10. Any
        // sideways drift while landing shows up here.
        EXPECT_NEAR(bodies[i]->GetTransform().Position().x, -10.0f + 10.0f * static_cast<float>(i),
                    1e-3f);
    }
}

struct ForceCase {
    ForceMode mode;
    float linear;   // velocity change from a push of 10 on a body of mass 2 over one 0.02 s step
    float angular;  // angular velocity change from a torque of 1 on the same sphere (inertia 0.2)
};

TEST_F(PhysicsRigidbody, ForceModesChangeVelocityByModeMassAndStep) {
    // In table order the linear changes are 0.1, 0.2, 5 and 10, and the angular ones 0.1, 0.02, 5
    // and 1. Only the first two modes scale with the step, and only Force and Impulse divide by
    // mass or inertia.
    const ForceCase cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f, 1.0f / 0.2f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f, 1.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f, 1.0f / 0.2f},
        {ForceMode::VelocityChange, 10.0f, 1.0f},
    };
    std::vector<Rigidbody*> bodies;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        bodies.push_back(
            &FreeSphere("Body" + std::to_string(i), {static_cast<float>(i) * 5.0f, 0, 0}, 2.0f));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Push and torque go into the same body before the step, so the test also shows that
        // neither disturbs the other.
        bodies[i]->AddForce({10, 0, 0}, cases[i].mode);
        bodies[i]->AddTorque({0, 1, 0}, cases[i].mode);
    }
    context.RunFrames(1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(static_cast<int>(cases[i].mode));
        // The tolerance is a thousandth of the expected value, which works because no entry in the
        // table is zero or negative.
        EXPECT_NEAR(bodies[i]->Velocity().x, cases[i].linear, cases[i].linear * 1e-3f);
        EXPECT_NEAR(bodies[i]->AngularVelocity().y, cases[i].angular, cases[i].angular * 1e-3f);
        EXPECT_NEAR(bodies[i]->Velocity().y, 0.0f, 1e-6f);
    }
    // Forces last one step; impulses are not repeated.
    context.RunFrames(1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NEAR(bodies[i]->Velocity().x, cases[i].linear, cases[i].linear * 1e-3f);
    }
}

TEST_F(PhysicsRigidbody, ForceAtAPointAlsoTurnsTheBody) {
    Rigidbody& body = FreeSphere("Body", {0, 0, 0}, 2.0f);
    // A push along +z at the body's right side turns it to the left (about -y).
    body.AddForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
    // An impulse of 1 on mass 2 gives 0.5. The torque is (0.5, 0, 0) x (0, 0, 1) = (0, -0.5, 0),
    // hence the negative y spin checked next.
    EXPECT_NEAR(body.Velocity().z, 0.5f, 1e-4f);
    EXPECT_LT(body.AngularVelocity().y, -0.1f);
    // The relative form turns the force with the body: yawed 90 degrees, local forward is +x.
    Rigidbody& turned = FreeSphere("Turned", {5, 0, 0}, 1.0f);
    turned.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The new rotation is set on the transform, so a frame runs first and the relative push then
    // meets a body that has been stepped in that pose.
    context.RunFrames(1);
    turned.AddRelativeForce({0, 0, 1}, ForceMode::VelocityChange);
    EXPECT_NEAR(turned.Velocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(turned.Velocity().z, 0.0f, 1e-4f);
}

struct ExplosionCase {
    Vector3 bodyAt;
    float upwardsModifier;
    Vector3 expectedVelocity;
};

TEST_F(PhysicsRigidbody, ExplosionPushesAwayFadingWithDistanceAndLiftsWithModifier) {
    // Force 100 as an impulse, radius 10, at the origin, on bodies of mass 1.
    const float third = 100.0f * (1.0f - 3.0f / 10.0f);
    // The modifier lowers the apparent source by 2, so the direction to the body becomes (3, 2,
    // 0). The fading still uses the true distance of 3: 70 of the 100 remain, giving about (58.2,
    // 38.8, 0).
    const Vector3 lifted = Vector3{3, 2, 0}.Normalized() * third;
    const ExplosionCase cases[] = {
        {{3, 0, 0}, 0.0f, {third, 0, 0}},
        {{0, 0, -3}, 0.0f, {0, 0, -third}},
        {{3, 0, 0}, 2.0f, lifted},
        {{11, 0, 0}, 0.0f, {0, 0, 0}},  // outside the radius
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Rigidbody& body = FreeSphere("Body" + std::to_string(i), cases[i].bodyAt);
        body.AddExplosionForce(100.0f, {0, 0, 0}, 10.0f, cases[i].upwardsModifier,
                               ForceMode::Impulse);
        const Vector3 v = body.Velocity();
        EXPECT_NEAR(v.x, cases[i].expectedVelocity.x, 1e-3f);
        EXPECT_NEAR(v.y, cases[i].expectedVelocity.y, 1e-3f);
        EXPECT_NEAR(v.z, cases[i].expectedVelocity.z, 1e-3f);
        // Cases 0 and 2 use the same spot, so each body is removed at once to leave an empty scene
        // for the next.
        context.DestroyImmediate(body.Object());
    }
}

TEST_F(PhysicsRigidbody, FrozenAxesDoNotMove) {
    GameObject& object = Object("Body", {0, 5, 0});
    object.AddComponent<BoxCollider>();
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.SetConstraints(RigidbodyConstraints::FreezePositionY |
                        RigidbodyConstraints::FreezeRotation);
    body.AddForce({1, 0, 0}, ForceMode::VelocityChange);
    body.AddTorque({3, 4, 5}, ForceMode::VelocityChange);
    // Setting the velocity replaces the 1 m/s gained from the push above instead of adding to it.
    // That is why x ends at 1 after one second and not at 2.
    body.SetVelocity({1, 7, 0});  // the frozen part of a set velocity is dropped too
    context.RunFrames(50);
    const Transform& t = object.GetTransform();
    EXPECT_NEAR(t.Position().y, 5.0f, 1e-5f);  // gravity does not pull it down
    EXPECT_NEAR(t.Position().x, 1.0f, 0.01f);
    EXPECT_LT(Quaternion::Angle(t.Rotation(), Quaternion::Identity()), 1e-3f);
    EXPECT_EQ(body.AngularVelocity(), Vector3{});
}

// The pusher covers 60 x 0.05 = 3 units, from -2 to 1, and meets the crate after about 20 frames.
// Its leading face ends at 1.5, so a crate of width 1 should be near 2; the limit of 1.4 leaves
// slack.
TEST_F(PhysicsRigidbody, KinematicBodyMovedByItsTransformPushesDynamicBody) {
    Ground();
    GameObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Rigidbody& crateBody = crate.AddComponent<Rigidbody>();
    GameObject& pusher = Box("Pusher", {-2, 0.6f, 0}, {1, 1.2f, 3});
    Rigidbody& pusherBody = pusher.AddComponent<Rigidbody>();
    pusherBody.SetIsKinematic(true);
    for (int frame = 0; frame < 60; ++frame) {
        // The move comes before the frame so that the step sees it and derives a velocity of 0.05
        // / 0.02 = 2.5 from it.
        pusher.GetTransform().Translate({0.05f, 0, 0}, Space::World);
        context.RunFrames(1);
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 1.0f, 1e-4f);  // the world never moves it
    EXPECT_GT(crate.GetTransform().Position().x, 1.4f);            // pushed ahead of it
    EXPECT_NEAR(pusherBody.Velocity().x, 2.5f, 0.01f);             // from its motion
    EXPECT_FALSE(crateBody.IsKinematic());
}

TEST_F(PhysicsRigidbody, DynamicBodyPlacedByItsTransformContinuesFromThere) {
    Rigidbody& body = FreeSphere("Body", {0, 0, 0});
    body.SetVelocity({1, 0, 0});
    context.RunFrames(10);
    EXPECT_NEAR(body.GetTransform().Position().x, 0.2f, 1e-4f);
    // Placing a dynamic body is a jump, not a motion: the velocity must stay 1 and not turn into
    // distance over step time, as it does for a kinematic body. Ten more frames then add 0.2 to
    // the new x.
    body.GetTransform().SetPosition({10, 0, 0});
    context.RunFrames(10);
    EXPECT_NEAR(body.GetTransform().Position().x, 10.2f, 1e-4f);
    EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-4f);
}

// The Euler convention: +x pitches the nose down, +y turns right; spins follow it.
TEST_F(PhysicsRigidbody, PositiveSpinsFollowTheEulerConvention) {
    Rigidbody& pitch = FreeSphere("Pitch", {0, 0, 0});
    pitch.SetAngularVelocity({1, 0, 0});
    Rigidbody& yaw = FreeSphere("Yaw", {5, 0, 0});
    yaw.SetAngularVelocity({0, 1, 0});
    context.RunFrames(10);  // 0.2 rad
    const float degrees = 0.2f * kRad2Deg;
    // After 0.2 rad the forward vector has tilted by sin(0.2), about 0.199, which the 0.19 limits
    // here and for the yaw sit just below.
    EXPECT_LT(pitch.GetTransform().Forward().y, -0.19f);
    EXPECT_NEAR(pitch.GetTransform().EulerAngles().x, degrees, 0.05f);
    EXPECT_GT(yaw.GetTransform().Forward().x, 0.19f);
    EXPECT_NEAR(yaw.GetTransform().EulerAngles().y, degrees, 0.05f);
}

TEST_F(PhysicsRigidbody, ChildCollidersMakeOneBodyWithVolumeWeightedCentre) {
    Ground();
    GameObject& root = Object("Cart", {0, 3, 0});
    // The body is added before any collider exists, so the child colliders have to join it as they
    // arrive.
    Rigidbody& body = root.AddComponent<Rigidbody>();
    GameObject& big = context.CreateObject("Big", &root.GetTransform());
    big.GetTransform().SetLocalPosition({-1, 0, 0});
    big.AddComponent<BoxCollider>().SetSize({2, 1, 1});
    GameObject& small = context.CreateObject("Small", &root.GetTransform());
    small.GetTransform().SetLocalPosition({1, 0, 0});
    small.AddComponent<BoxCollider>();
    // Volumes 2 and 1 at x = -1 and +1.
    EXPECT_NEAR(body.CenterOfMass().x, -1.0f / 3.0f, 1e-5f);
    EXPECT_EQ(world.ObjectCount(), 2u);  // the ground and one compound body
    // An explicit centre replaces the computed one. Zero lies between the outer ends of the two
    // boxes, so the cart can land level, which the equal heights below confirm.
    body.SetCenterOfMass({0, 0, 0});
    EXPECT_EQ(body.CenterOfMass(), Vector3{});
    context.RunSeconds(3.0);
    EXPECT_NEAR(root.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(small.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_EQ(big.GetComponent<BoxCollider>()->AttachedRigidbody(), &body);
}

TEST_F(PhysicsRigidbody, RemovingTheBodyLeavesItsCollidersStatic) {
    GameObject& object = Box("Crate", {0, 5, 0}, {1, 1, 1});
    Rigidbody& body = object.AddComponent<Rigidbody>();
    context.RunFrames(10);
    EXPECT_LT(object.GetTransform().Position().y, 5.0f);
    context.Destroy(body);
    context.RunFrames(1);  // removed at the end of this frame
    // The height is sampled only after the frame that carries out the removal, since the body may
    // still fall during it. From then on the value must not change.
    const float y = object.GetTransform().Position().y;
    context.RunFrames(10);
    EXPECT_EQ(object.GetTransform().Position().y, y);
    EXPECT_EQ(object.GetComponent<BoxCollider>()->AttachedRigidbody(), nullptr);
    // This scene has no ground, so the ray can only hit the crate's own collider, which must have
    // outlived the body.
    EXPECT_TRUE(world.Raycast({0, 10, 0}, Vector3::Down()));
}

TEST_F(PhysicsRigidbody, WithoutAWorldComponentsKeepTheirValuesAndDoNothing) {
    // This context is separate from the fixture's and gets no physics world. A set velocity must
    // still read back unchanged, while the force and the five frames have no effect.
    EngineContext bare;
    GameObject& object = bare.CreateObject("Loose");
    object.AddComponent<BoxCollider>();
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.SetVelocity({1, 2, 3});
    body.AddForce({100, 0, 0});
    bare.RunFrames(5);
    EXPECT_EQ(body.Velocity(), (Vector3{1, 2, 3}));
    EXPECT_EQ(object.GetTransform().Position(), Vector3{});
}

TEST_F(PhysicsRigidbody, DragSlowsAndGravityFlagStopsFalling) {
    Rigidbody& dragged = FreeSphere("Dragged", {0, 0, 0});
    dragged.SetDrag(1.0f);
    dragged.SetVelocity({10, 0, 0});
    Rigidbody& floating = FreeSphere("Floating", {0, 0, 5});
    Rigidbody& falling = FreeSphere("Falling", {0, 0, 10});
    falling.SetUseGravity(true);
    context.RunFrames(50);  // one second: each step keeps 1 / (1 + drag dt)
    // The result is about 3.715. Smooth exponential decay would give 3.679, which is outside the
    // tolerance, so the per-step formula itself is being checked.
    EXPECT_NEAR(dragged.Velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 0.01f);
    EXPECT_EQ(floating.GetTransform().Position().y, 0.0f);
    EXPECT_NEAR(falling.Velocity().y, -9.81f, 0.01f);
}

}  // namespace
}  // namespace tess
