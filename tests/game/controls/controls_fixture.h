#pragma once

#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "platform/input/input_service.h"
#include "player/player.h"

namespace tess {

class TheCam;

// A Test-mode match on flat ground with its character settled at the origin, and the input
// service to inject device events into. Frame() runs one headless frame; events injected
// before it are applied at its start.
class ControlsTest : public ::testing::Test {
protected:
    void StartMatch(GameFixture::WorldBuilder extra = {}) {
        game.SetWorld(WorldType::TestWorld, {{0, 1, 0}}, std::move(extra));
        ASSERT_TRUE(game.StartMatch("Test"));
        ASSERT_TRUE(game.RunUntilSetUp());
        ASSERT_TRUE(game.RunUntil(
            [&] { return game.LocalPlayer() && game.LocalPlayer()->IsGrounded; }, 5.0));
        hub = game.Hub();
        player = game.LocalPlayer();
        input = InputOf(game.Context());
        ASSERT_NE(input, nullptr);
    }
    void Frame(int frames = 1) { game.Context().RunFrames(frames); }
    // Down in one frame, up in the next.
    void Tap(KeyCode key) {
        input->InjectKey(key, true);
        Frame();
        input->InjectKey(key, false);
        Frame();
    }
    TheCam& Rig() const;

    GameFixture game;
    GameManager* hub = nullptr;
    Player* player = nullptr;
    InputService* input = nullptr;
};

}  // namespace tess
