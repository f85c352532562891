/*
 * Checks CarDrive by its return value alone: each test fills a CarDriveInput, passes it in with a
 * CarDriveTuning and compares the CarDriveOutput, so no world or physics runs. Wheels 0 and 1 are
 * the front pair, 2 and 3 the rear. Torques come back as optionals, where an empty one means the
 * wheel keeps the torque it already has. Tables cover the drive trains and the speed caps, and two
 * plain tests cover the hand brake and reverse throttle.
 */
#include "vehicles/car_drive.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

struct TrainCase {
    std::string name;
    DriveType train;
    std::array<bool, 4> driven;
    int probe;  // the wheel whose rpm tells reversing
};

class CarDriveTrain : public ::testing::TestWithParam<TrainCase> {};

TEST_P(CarDriveTrain, TorqueGoesToTheDrivenWheelsOnly) {
    const TrainCase& c = GetParam();
    CarDriveTuning tuning;
    tuning.DriveTrain = c.train;
    CarDriveInput input;
    // Half throttle gives 0.5 * 1000 = 500 on each driven wheel, whether two or four are driven;
    // the torque is not shared out between them.
    input.V = 0.5f;
    const CarDriveOutput out = CarDrive(tuning, input);
    for (std::size_t i = 0; i < 4; ++i) {
        if (c.driven[i]) {
            ASSERT_TRUE(out.motorTorque[i].has_value()) << i;
            EXPECT_FLOAT_EQ(*out.motorTorque[i], 500.0f) << i;
        } else {
            EXPECT_FALSE(out.motorTorque[i].has_value()) << "wheel " << i << " keeps its torque";
        }
    }
    // Rolling backwards counts as reversing only while the probe wheel turns slowly.
    input.localForwardSpeed = -0.2f;
    input.rpm = {50, 50, 50, 50};
    // The other three wheels stay at 50, so the result can only turn true if CarDrive reads this
    // wheel. At 10 it is false again, so the limit lies above 5 and no higher than 10.
    input.rpm[static_cast<std::size_t>(c.probe)] = 5.0f;
    EXPECT_TRUE(CarDrive(tuning, input).reversing);
    input.rpm[static_cast<std::size_t>(c.probe)] = 10.0f;
    EXPECT_FALSE(CarDrive(tuning, input).reversing);
}

INSTANTIATE_TEST_SUITE_P(
    Trains, CarDriveTrain,
    ::testing::Values(TrainCase{"RWD", DriveType::RWD, {false, false, true, true}, 2},
                      TrainCase{"FWD", DriveType::FWD, {true, true, false, false}, 0},
                      TrainCase{"AWD", DriveType::AWD, {true, true, true, true}, 2}),
    [](const auto& info) { return info.param.name; });

struct CapCase {
    float mph;
    bool reversing;
    float gas;
};

class CarDriveCaps : public ::testing::TestWithParam<CapCase> {};

TEST_P(CarDriveCaps, TheSpeedCapsAreInMilesPerHour) {
    const CapCase& c = GetParam();
    CarDriveInput input;
    input.V = 1.0f;
    input.currentSpeed = c.mph;
    // Here reversing is an input, and it picks which cap applies: 50 when set, 150 when not.
    input.reversing = c.reversing;
    const CarDriveOutput out = CarDrive(CarDriveTuning{}, input);
    EXPECT_EQ(out.gasMultiplier, c.gas);
    EXPECT_FLOAT_EQ(*out.motorTorque[2], 1000.0f * c.gas);
}

// A cap already cuts at its own value: 149.9 still pulls, 150.0 gives 0. The 60 row shows that the
// lower cap leaves a forward car alone.
INSTANTIATE_TEST_SUITE_P(Caps, CarDriveCaps,
                         ::testing::Values(CapCase{149.9f, false, 1}, CapCase{150.0f, false, 0},
                                           CapCase{49.9f, true, 1}, CapCase{50.0f, true, 0},
                                           CapCase{60.0f, false, 1}));

TEST(CarDrive, TheHandBrakeHoldsOnlyTheRearWheels) {
    CarDriveInput input;
    input.HandBrake = true;
    const CarDriveOutput held = CarDrive(CarDriveTuning{}, input);
    EXPECT_FALSE(held.brakeTorque[0].has_value()) << "front brakes keep their last value";
    EXPECT_FALSE(held.brakeTorque[1].has_value());
    EXPECT_FLOAT_EQ(*held.brakeTorque[2], 500.0f);
    EXPECT_FLOAT_EQ(*held.brakeTorque[3], 500.0f);
    input.HandBrake = false;
    const CarDriveOutput free = CarDrive(CarDriveTuning{}, input);
    // Release must write an explicit 0 to all four wheels; an empty optional would leave the rear
    // pair at 500, and it would not compare equal to 0 here.
    for (const auto& brake : free.brakeTorque) EXPECT_EQ(brake, 0.0f);
}

TEST(CarDrive, ReverseThrottleBrakesARollingCarThroughNegativeTorque) {
    CarDriveTuning tuning;
    tuning.DriveTrain = DriveType::FWD;
    CarDriveInput input;
    input.V = -1.0f;
    input.X = -0.5f;
    input.localForwardSpeed = 8.0f;
    input.rpm = {300, 300, 300, 300};
    const CarDriveOutput out = CarDrive(tuning, input);
    EXPECT_FLOAT_EQ(*out.motorTorque[0], -1000.0f);
    EXPECT_FALSE(out.reversing);
    EXPECT_FLOAT_EQ(out.steerAngle, -12.5f);
}

}  // namespace
}  // namespace tess
