#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "vehicle_game.h"
#include "vehicles/car_control_cs.h"

namespace tess {
namespace {

using CarDriving = VehicleGame;

TEST_F(CarDriving, ADriverAcceleratesSteersAndBrakesToAStop) {
    Player& player = Start();
    VehicleManager& car = Spawn("Saloon", {10, 0, 0});
    game.RunSeconds(2.0);
    const Vector3 parked = car.GetTransform().Position();
    game.RunSeconds(1.0);
    const Vector3 still = car.GetTransform().Position() - parked;
    EXPECT_LT(std::hypot(still.x, still.z), 0.02f) << "a parked car stands still";
    Drive(player, car);
    Hold(0, 1);
    game.RunSeconds(4.0);
    const Vector3 forward = car.GetTransform().Position() - parked;
    EXPECT_GT(forward.z, 15.0f);
    EXPECT_LT(std::abs(forward.x), 1.0f);
    EXPECT_GT(car.Velocity, 8.0f);
    EXPECT_LT(car.Fuel, 100.0f);
    Hold(0, -1);
    game.RunUntil([&] { return car.Car()->reversing; }, 10.0);
    EXPECT_TRUE(car.IsBrakeLightOn) << "braking by reverse throttle lights the brake lights";
    Hold(0, 0, true);
    game.RunSeconds(4.0);
    EXPECT_LT(car.Velocity, 0.2f);
    EXPECT_TRUE(player.TheVehicle);
    player.ExitVehicle(true, false);
    game.RunSeconds(0.5);
    EXPECT_FALSE(player.TheVehicle);
    EXPECT_FALSE(car.TheDriver);
    for (const Ref<WheelCollider>& wheel : car.Car()->wheels) {
        EXPECT_EQ(wheel->motorTorque, 0.0f);
        EXPECT_EQ(wheel->brakeTorque, 100.0f);
    }
}

}  // namespace
}  // namespace tess
