/*
 * Runs cars on raycast wheels through simulated seconds and checks how they stand, sleep, hold,
 * drive, steer and stop. MakeCar builds a body with four wheels; tests write motor torque, brake
 * torque or steer angle straight into the wheels, advance time with Run, and read back ground
 * hits, rpm and world poses. The settings stay on a wheel until overwritten. Most tests let the
 * car settle first, since measurements taken while it still drops onto its springs would mix that
 * motion with the effect under test.
 */
#include "platform/physics/wheel_collider.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "physics_test_support.h"
#include "platform/physics/character_controller.h"

namespace tess::physics_test {
namespace {

// Gives a weight of 1200 * 9.81 = 11772 N, or 2943 N on each of four wheels; the settling test
// allows 5% of the whole weight, about 589 N, either way.
constexpr float kMass = 1200.0f;
constexpr float kRadius = 0.35f;

// A box-bodied car on four raycast wheels, 2.6 m between the axles.
class WheelScene : public PhysicsScene {
protected:
    // Plain pointers into components of the scene's objects. They own nothing and must not be used
    // once the car is destroyed.
    struct Car {
        Rigidbody* body = nullptr;
        std::array<WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right
    };

    // The position is that of the root, not of the wheels: the mounts sit 0.3 above it and the
    // shell's underside 0.45 - 0.3 = 0.15 above it. Wheel indices 0 and 1 are the front pair and 2
    // and 3 the rear pair, which the tests rely on when they steer or drive.
    Car MakeCar(const Vector3& position, const Vector3& euler = {}, bool kinematic = false) {
        GameObject& root = Object("Car", position);
        root.GetTransform().SetEulerAngles(euler);
        // The box is on a child, so it can be raised while the body's own origin stays at the
        // root.
        GameObject& shell = context.CreateObject("Shell", &root.GetTransform());
        shell.GetTransform().SetLocalPosition({0, 0.45f, 0});
        shell.AddComponent<BoxCollider>().SetSize({1.8f, 0.6f, 4.0f});
        Car car;
        car.body = &root.AddComponent<Rigidbody>();
        car.body->SetMass(kMass);
        car.body->SetIsKinematic(kinematic);
        const std::array<Vector3, 4> mounts = {Vector3{-0.8f, 0.3f, 1.3f},
                                               {0.8f, 0.3f, 1.3f},
                                               {-0.8f, 0.3f, -1.3f},
                                               {0.8f, 0.3f, -1.3f}};
        for (std::size_t i = 0; i < mounts.size(); ++i) {
            GameObject& mount =
                context.CreateObject("Wheel" + std::to_string(i), &root.GetTransform());
            mount.GetTransform().SetLocalPosition(mounts[i]);
            WheelCollider& wheel = mount.AddComponent<WheelCollider>();
            wheel.radius = kRadius;
            car.wheels[i] = &wheel;
        }
        return car;
    }

    // A static slope rising towards +z by `degrees`, its top face through the origin; returns
    // its up direction.
    Vector3 Slope(float degrees) {
        GameObject& slope = Box("Slope", {0, -0.5f, 0}, {40, 1, 80});
        slope.SetTag("Concrete");
        slope.GetTransform().SetEulerAngles({-degrees, 0, 0});
        // The box is 1 m thick, so its centre goes half a metre down its own up axis after the
        // tilt. Left at y = -0.5 with a 20 degree tilt, the top face would pass about 0.03 above
        // the origin.
        slope.GetTransform().SetPosition(slope.GetTransform().Up() * -0.5f);
        return slope.GetTransform().Up();
    }

    // The torque is per wheel, not shared among the four.
    static void Brake(const Car& car, float torque) {
        for (WheelCollider* wheel : car.wheels) wheel->brakeTorque = torque;
    }
    void Run(float seconds) { context.RunSeconds(seconds); }
    // The top face is at y = 0. The name Ground is looked up and compared by the tests.
    GameObject& Road() { return Box("Ground", {0, -0.5f, 0}, {400, 1, 400}); }
};

TEST_F(WheelScene, ACarSettlesOnItsSpringsWithEveryWheelGrounded) {
    Ground().SetTag("Concrete");
    const Car car = MakeCar({0, 0.6f, 0});
    Run(3.0f);
    for (WheelCollider* wheel : car.wheels) {
        ASSERT_TRUE(wheel->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_EQ(hit.Tag(), "Concrete");
        ASSERT_NE(hit.collider.Get(), nullptr);
        EXPECT_EQ(hit.object->Name(), "Ground");
        // Four springs carry the weight between them.
        EXPECT_NEAR(hit.force, kMass * 9.81f / 4.0f, kMass * 9.81f * 0.05f);
        Vector3 position;
        Quaternion rotation;
        wheel->GetWorldPose(position, rotation);
        EXPECT_NEAR(position.y, kRadius, 0.02f) << "the drawn tyre stands on the ground";
    }
    EXPECT_LT(car.body->Velocity().Magnitude(), 0.05f);
    EXPECT_GT(car.body->Position().y, 0.0f);
}

// A plate of the car's own body sits under every wheel mount, across each wheel's ray: the
// wheels must stand on the road below it, not on the car.
TEST_F(WheelScene, WheelRaysPassThroughTheirOwnCarToTheGround) {
    Road();
    const Car car = MakeCar({0, 0.6f, 0});
    GameObject& plate = context.CreateObject("Plate", &car.body->GetTransform());
    // The plate lies 0.15 above the root and the mounts 0.3, so it crosses the rays just below
    // their start. It spans 0.9 to each side and 2 to front and back, covering mounts at 0.8 and
    // 1.3.
    plate.GetTransform().SetLocalPosition({0, 0.15f, 0});
    plate.AddComponent<BoxCollider>().SetSize({1.8f, 0.02f, 4.0f});
    Run(3.0f);
    for (WheelCollider* wheel : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_EQ(hit.object->Name(), "Ground");
        Vector3 position;
        Quaternion rotation;
        wheel->GetWorldPose(position, rotation);
        // A wheel resting on the plate instead of the road would be drawn higher than one radius.
        EXPECT_NEAR(position.y, kRadius, 0.02f);
    }
    EXPECT_LT(car.body->Velocity().Magnitude(), 0.05f);
}

// A parked car falls asleep on its springs (on a pad on the road), and whatever reaches it
// wakes it again.
TEST_F(WheelScene, AParkedCarSleepsUntilSomethingReachesIt) {
    struct Case {
        const char* what;
        // Holds lambdas that capture the fixture to create or destroy objects, which a plain
        // function pointer could not.
        std::function<void(const Car& parked)> reach;
    };
    const Case cases[] = {
        {"another car drives into it",
         [this](const Car& parked) {
             // Starts 7 m behind the parked car, which faces +z, and drives forward into it with
             // its rear wheels.
             const Car other = MakeCar(parked.body->Position() + Vector3{0, 0.3f, -7});
             for (std::size_t i = 2; i < 4; ++i) other.wheels[i]->motorTorque = 1500.0f;
         }},
        {"a crate drops on its roof",
         [this](const Car& parked) {
             Rigidbody& crate =
                 FreeSphere("Crate", parked.body->Position() + Vector3{0, 3, 0}, 200.0f);
             crate.SetUseGravity(true);
         }},
        {"someone walks into it",
         [this](const Car& parked) {
             GameObject& walker =
                 Object("Walker", parked.body->Position() + Vector3{-2.5f, 0.9f, 0}, layer::Player);
             CharacterController& controller = walker.AddComponent<CharacterController>();
             // The walker starts 2.5 m from the car's centre line and the shell's side is at 0.9.
             // Twenty steps of 0.1 m ask for 2 m, more than the gap, so it ends up pressing
             // against the car.
             for (int i = 0; i < 20; ++i) controller.Move({0.1f, -0.01f, 0});
         }},
        {"the pad under it is taken away",
         [this](const Car& parked) {
             context.Destroy(*context.Find(
                 "Pad" + std::to_string(static_cast<int>(parked.body->Position().x))));
         }},
        {"its driver gives throttle",
         [](const Car& parked) {
             // Nothing touches the car here; the torque alone has to wake it.
             for (std::size_t i = 2; i < 4; ++i) parked.wheels[i]->motorTorque = 800.0f;
         }},
    };
    Road();
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case parks its own car 20 m further along, as the earlier cars stay in the scene.
        x += 20.0f;
        Box("Pad" + std::to_string(static_cast<int>(x)), {x, 0.05f, 0}, {4, 0.1f, 6});
        const Car parked = MakeCar({x, 0.7f, 0});
        Run(4.0f);
        ASSERT_TRUE(parked.body->IsSleeping());
        const Vector3 asleep = parked.body->Position();
        Run(1.0f);
        // Compared exactly, without a tolerance: a sleeping body must not move at all.
        EXPECT_EQ(parked.body->Position(), asleep);
        for (WheelCollider* wheel : parked.wheels) EXPECT_TRUE(wheel->isGrounded());

        c.reach(parked);
        bool woke = false;
        // Waits frame by frame, because a falling crate or an approaching car needs time to
        // arrive. The loop stops at the first waking, so a car that falls asleep again afterwards
        // still counts.
        for (int i = 0; i < 150 && !woke; ++i) {
            context.RunFrames(1);
            woke = !parked.body->IsSleeping();
        }
        EXPECT_TRUE(woke);
    }
}

struct SlopeCase {
    float degrees;
    float brakeTorque;
    bool holds;
};

class WheelSlope : public WheelScene, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(WheelSlope, ABrakedCarHoldsStillAndAFreeOneRollsDown) {
    const SlopeCase c = GetParam();
    // Parked at ride height, as a placed vehicle is.
    const Vector3 up = Slope(c.degrees);
    // The origin is lifted along the slope's normal and the car tilted by the same angle, so all
    // four wheels start at equal height over the surface.
    const Car car = MakeCar(up * 0.3f, {-c.degrees, 0, 0});
    Brake(car, c.brakeTorque);
    Run(1.0f);  // settle on the springs
    const Vector3 start = car.body->Position();
    Run(5.0f);
    const float moved = Vector3::Distance(car.body->Position(), start);
    if (c.holds) {
        EXPECT_LT(moved, 0.05f);
        EXPECT_LT(car.body->Velocity().Magnitude(), 0.02f);
    } else {
        EXPECT_GT(moved, 1.0f);
        // The slope rises towards +z, so downhill is towards smaller z.
        EXPECT_LT(car.body->Position().z, start.z) << "it rolls down, not up";
    }
}

INSTANTIATE_TEST_SUITE_P(Slopes, WheelSlope,
                         ::testing::Values(SlopeCase{8.0f, 100.0f, true},
                                           SlopeCase{20.0f, 100.0f, true},
                                           SlopeCase{8.0f, 0.0f, false},
                                           SlopeCase{20.0f, 0.0f, false}));

TEST_F(WheelScene, MotorTorqueDrivesForwardAndTheWheelsRollWithTheGround) {
    Road();
    const Car car = MakeCar({0, 0.6f, 0});
    Run(1.0f);
    // Only the rear pair is driven. The front wheels turn by ground contact alone, which lets the
    // test compare their rpm with the road speed.
    for (std::size_t i = 2; i < 4; ++i) car.wheels[i]->motorTorque = 1000.0f;
    Run(3.0f);
    const Vector3 velocity = car.body->Velocity();
    EXPECT_GT(velocity.z, 5.0f);
    EXPECT_LT(std::abs(velocity.x), 0.2f);
    // An undriven front wheel rolls at ground speed: rpm = v / r in turns per minute.
    const float expected = velocity.z / kRadius * 60.0f / (2.0f * kPi);
    // At 7 m/s, for example, the wheel turns at 7 / 0.35 = 20 rad/s, or about 191 rpm.
    EXPECT_NEAR(car.wheels[0]->rpm(), expected, expected * 0.05f);
    WheelHit hit;
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_NEAR(hit.forwardSlip, 0.0f, 0.1f);
    EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-3f);
}

TEST_F(WheelScene, SteeringTurnsTheCarTowardsTheSteerAngle) {
    for (const float steer : {20.0f, -20.0f}) {
        Road();
        const Car car = MakeCar({0, 0.6f, 0});
        Run(0.5f);
        for (std::size_t i = 2; i < 4; ++i) car.wheels[i]->motorTorque = 600.0f;
        car.wheels[0]->steerAngle = steer;
        car.wheels[1]->steerAngle = steer;
        Run(3.0f);
        const Vector3 forward = car.body->Rotation() * Vector3::Forward();
        // Positive steer turns right (+x) in a left-handed world seen from above.
        EXPECT_GT(forward.x * steer, 0.0f) << "steer " << steer;
        Vector3 position;
        Quaternion rotation;
        car.wheels[0]->GetWorldPose(position, rotation);
        // The axle turns with the steering whatever the tyre's spin: a right steer swings
        // its right end back.
        const Vector3 axle = rotation * Vector3::Right();
        const Vector3 bodyForward = car.body->Rotation() * Vector3::Forward();
        // Multiplying by the steer angle folds both directions into one check. At +20 the axle's
        // right end points backwards, so the dot product is about -0.34 and the result negative;
        // at -20 both signs flip and it is negative again.
        EXPECT_LT(Vector3::Dot(axle, bodyForward) * steer, 0.0f);
        // Car and road are removed at once, since the next pass builds new ones in the same place
        // without a frame in between.
        context.DestroyImmediate(car.body->Object());
        context.DestroyImmediate(*context.Find("Ground"));
    }
}

TEST_F(WheelScene, AHardBrakeStopsARollingCar) {
    Road();
    const Car car = MakeCar({0, 0.6f, 0});
    Run(0.5f);
    car.body->SetVelocity({0, 0, 15});
    Run(0.1f);
    Brake(car, 3000.0f);
    Run(4.0f);
    // It stays where it stopped; what is left is the body settling on its springs.
    const Vector3 stopped = car.body->Position();
    Run(2.0f);
    const Vector3 drift = car.body->Position() - stopped;
    // Height is left out, so the springs' remaining up and down movement does not count as
    // creeping.
    EXPECT_LT(std::hypot(drift.x, drift.z), 0.02f);
    EXPECT_NEAR(car.wheels[0]->rpm(), 0.0f, 2.0f);
}

TEST_F(WheelScene, AWheelInTheAirSpinsUpUnderTorqueAndBrakesToRest) {
    GameObject& stand = Object("Stand", {0, 5, 0});
    // The wheel hangs 5 m up with no body and no ground below, so only its own torques change its
    // spin.
    WheelCollider& wheel = stand.AddComponent<WheelCollider>();
    wheel.motorTorque = 50.0f;
    Run(0.5f);
    EXPECT_FALSE(wheel.isGrounded());
    EXPECT_GT(wheel.rpm(), 100.0f);
    wheel.motorTorque = 0.0f;
    wheel.brakeTorque = 500.0f;
    Run(0.5f);
    // Exactly zero: the brake must stop the spin and neither overshoot into reverse nor leave a
    // remainder.
    EXPECT_EQ(wheel.rpm(), 0.0f);
    Vector3 position;
    Quaternion rotation;
    wheel.GetWorldPose(position, rotation);
    EXPECT_NEAR(position.y, 5.0f - wheel.suspensionDistance, 1e-4f) << "fully extended";
}

TEST_F(WheelScene, WheelsOfAKinematicBodyTrackTheGroundButPushNothing) {
    Ground();
    const Car car = MakeCar({0, 0.3f, 0}, {}, true);
    Run(1.0f);
    // Springs pushing on the body would lift or lower it from where it was placed.
    EXPECT_NEAR(car.body->Position().y, 0.3f, 1e-5f);
    for (WheelCollider* wheel : car.wheels) EXPECT_TRUE(wheel->isGrounded());
    // Moved by its transform, the wheels turn with the ground speed.
    for (int i = 0; i < 50; ++i) {
        Transform& t = car.body->GetTransform();
        // Fifty steps of 0.1 m, with a frame after each so that the movement can be seen as speed.
        t.SetPosition(t.Position() + Vector3{0, 0, 0.1f});
        context.RunFrames(1);
    }
    // On a 0.35 m wheel 100 rpm is a road speed of about 3.7 m/s.
    EXPECT_GT(car.wheels[2]->rpm(), 100.0f);
}

}  // namespace
}  // namespace tess::physics_test
