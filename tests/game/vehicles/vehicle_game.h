/*
 * Gives vehicle tests a running match, cars to spawn and controls to hold. Start comes first,
 * since it creates the match whose hub Spawn uses and hands that hub the control source. Hold only
 * stores values in the shared HeldControls; they reach the hub when WriteControls is next called,
 * so a test has to run game time before it sees their effect.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camera_input_hud/control_source.h"
#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "player/player.h"
#include "vehicles/the_seat.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

// Holds the hub's driving values over the device readers, as a controller would.
class HeldControls final : public ControlSource {
public:
    void WriteControls(GameManager& hub) const override {
        hub.X = X;
        hub.V = V;
        hub.HandBrake = HandBrake;
    }
    float X = 0.0f;
    float V = 0.0f;
    bool HandBrake = false;
};

// A single-player test match on flat ground with vehicles spawned from the shipped templates.
class VehicleGame : public ::testing::Test {
protected:
    Player& Start(GameFixture::WorldBuilder extra = {}) {
        game.SetWorld(WorldType::TestWorld, {{0, 1, 0}}, std::move(extra));
        // These are EXPECT checks because gtest's fatal ASSERT macros only compile in functions
        // that return void.
        EXPECT_TRUE(game.StartMatch("Test"));
        EXPECT_TRUE(game.RunUntilSetUp());
        // The hub and the fixture share one HeldControls object, so later Hold calls take effect
        // without setting the source again.
        game.Hub()->SetControlSource(controls);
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
        // A failure here ends only this helper; the calling test goes on.
        ASSERT_EQ(vehicle.TheDriver.Get(), &player.Object());
    }

    void Hold(float x, float v, bool handBrake = false) {
        controls->X = x;
        controls->V = v;
        controls->HandBrake = handBrake;
    }

    static TheSeat& SeatOf(VehicleManager& vehicle, std::size_t index) {
        // An index past the last seat makes at() throw.
        return *vehicle.Seats.at(index).Get();
    }

    GameFixture game;
    std::shared_ptr<HeldControls> controls = std::make_shared<HeldControls>();
};

}  // namespace tess
