/*
 * Runs whole matches and judges driving by what the car does over game time. The first two tests
 * follow one order: start the match, spawn a car, let it settle, seat the player, then hold
 * controls and step time before reading the car's state. The last test builds its own fixture on
 * the shipped world and only watches parked vehicles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "vehicle_game.h"
#include "vehicles/car_control_cs.h"
#include "vehicles/car_engine_sound.h"

namespace tess {
namespace {

using CarDriving = VehicleGame;

TEST_F(CarDriving, ADriverAcceleratesSteersAndBrakesToAStop) {
    Player& player = Start();
    VehicleManager& car = Spawn("Saloon", {10, 0, 0});
    // Lets the car settle on its springs before the parked position is taken. The drift check then
    // uses only x and z, so leftover spring travel does not count.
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
    // Runs until the car itself reports reversing, so the brake light is checked while the reverse
    // throttle is still held.
    game.RunUntil([&] { return car.Car()->reversing; }, 10.0);
    EXPECT_TRUE(car.IsBrakeLightOn) << "braking by reverse throttle lights the brake lights";
    // The car has to be almost still before the exit, because a driver who leaves at more than 2
    // m/s is thrown out instead of stepping out.
    Hold(0, 0, true);
    game.RunSeconds(4.0);
    EXPECT_LT(car.Velocity, 0.2f);
    EXPECT_TRUE(player.TheVehicle);
    player.ExitVehicle(true, false);
    game.RunSeconds(0.5);
    EXPECT_FALSE(player.TheVehicle);
    EXPECT_FALSE(car.TheDriver);
    // Leaving swaps the held hand brake for a parking state: no motor torque and a brake of 100 on
    // each wheel, front ones included.
    for (const Ref<WheelCollider>& wheel : car.Car()->wheels) {
        EXPECT_EQ(wheel->motorTorque, 0.0f);
        EXPECT_EQ(wheel->brakeTorque, 100.0f);
    }
}

TEST_F(CarDriving, TheEngineIsHeardWhileDrivenAtThePitchOfItsRpm) {
    Player& player = Start();
    VehicleManager& car = Spawn("Saloon", {10, 0, 0});
    game.RunSeconds(0.5);
    const CarEngineSound* sound = car.GetComponent<CarEngineSound>();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->Loop(), nullptr);
    EXPECT_FALSE(sound->Loop()->IsPlaying()) << "a parked car is silent";

    Drive(player, car);
    Hold(0, 1);
    game.RunSeconds(2.0);
    const AudioSource& loop = *sound->Loop();
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_NE(loop.Clip(), nullptr) << "a missing engine clip falls back to the placeholder hum";
    const float pitch = car.Car()->carEngineAudio.EngineSound.pitch;
    // Pitch is rpm / 1000 + 1, clamped to 0..3, so 1.2 means more than 200 rpm, and from 2000 rpm
    // on the pitch stays at 3.
    EXPECT_GT(pitch, 1.2f) << "rpm rises with speed";
    EXPECT_FLOAT_EQ(loop.Pitch(), pitch);
    EXPECT_FLOAT_EQ(pitch, Clamp(car.Car()->rpm / 1000.0f + 1.0f, 0.0f, 3.0f));

    // The player stays seated with the throttle held, so fuel is the only thing that changes and
    // refilling alone must bring the sound back.
    car.Fuel = 0.0f;
    game.RunSeconds(0.2);
    EXPECT_FALSE(loop.IsPlaying()) << "an empty tank stops the engine";
    car.Fuel = 50.0f;
    game.RunSeconds(0.2);
    EXPECT_TRUE(loop.IsPlaying());

    Hold(0, 0, true);
    player.ExitVehicle(true, false);
    game.RunSeconds(0.2);
    EXPECT_FALSE(loop.IsPlaying()) << "the engine stops when the driver leaves";
}

// The city's road slab is one box over a kilometre across; wheels resting on it must find its
// face where it is, or the springs are fed a jitter that keeps every parked car bouncing.
TEST(ParkedInTheCity, TheWorldsVehiclesStandStill) {
    GameFixture game(GameFixture::Worlds::Shipped);
    ASSERT_TRUE(game.StartMatch("SinglePlayer"));
    ASSERT_TRUE(game.RunUntilSetUp());
    game.RunSeconds(4.0);
    const GameManager& hub = *game.Hub();
    // Guards the loops below, which would pass without checking anything on an empty list.
    ASSERT_GE(hub.TheVehicles.size(), 9u);
    std::vector<Vector3> settled;
    for (const Ref<GameObject>& vehicle : hub.TheVehicles) {
        settled.push_back(vehicle->GetTransform().Position());
    }
    float fastest = 0.0f;
    // 150 steps of 0.02 s make 3 s. Keeping the highest speed catches a bounce that starts and
    // ends in the same place.
    for (int frame = 0; frame < 150; ++frame) {
        game.RunSeconds(0.02);
        for (const Ref<GameObject>& vehicle : hub.TheVehicles) {
            fastest = std::max(fastest, vehicle->GetComponent<VehicleManager>()->Velocity);
        }
    }
    EXPECT_LT(fastest, 0.02f);
    // Catches slow creep that the speed limit lets through: just under 0.02 m/s for 3 s is almost
    // 0.06 m, well over the 0.01 m allowed. Pairing by index relies on TheVehicles keeping its
    // order meanwhile.
    for (std::size_t i = 0; i < settled.size(); ++i) {
        EXPECT_LT(Vector3::Distance(hub.TheVehicles[i]->GetTransform().Position(), settled[i]),
                  0.01f)
            << hub.TheVehicles[i]->Name();
    }
}

}  // namespace
}  // namespace tess
