#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "player/player.h"
#include "vehicles/the_seat.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

// A single-player test match on flat ground with vehicles spawned from the shipped templates.
class VehicleGame : public ::testing::Test {
protected:
    Player& Start(GameFixture::WorldBuilder extra = {}) {
        game.SetWorld(WorldType::TestWorld, {{0, 1, 0}}, std::move(extra));
        EXPECT_TRUE(game.StartMatch("Test"));
        EXPECT_TRUE(game.RunUntilSetUp());
        game.RunSeconds(0.2);
        Player* player = game.LocalPlayer();
        EXPECT_NE(player, nullptr);
        return *player;
    }

    VehicleManager& Spawn(const std::string& name, const Vector3& at, float yaw = 0.0f,
                          VehicleType type = VehicleType::Car) {
        GameObject* spawned =
            game.Hub()->SpawnVehicle_Name(name, type, at, {0, yaw, 0}, nullptr, 0, false);
        EXPECT_NE(spawned, nullptr) << name;
        game.RunSeconds(0.1);
        return *spawned->GetComponent<VehicleManager>();
    }

    // Seats the player straight in the driver's seat.
    void Drive(Player& player, VehicleManager& vehicle) {
        player.EnterVehicle(&vehicle, true);
        game.RunSeconds(0.1);
        ASSERT_EQ(vehicle.TheDriver.Get(), &player.Object());
    }

    void Hold(float x, float v, bool handBrake = false) {
        game.Hub()->X = x;
        game.Hub()->V = v;
        game.Hub()->HandBrake = handBrake;
    }

    static TheSeat& SeatOf(VehicleManager& vehicle, std::size_t index) {
        return *vehicle.Seats.at(index).Get();
    }

    GameFixture game;
};

}  // namespace tess
