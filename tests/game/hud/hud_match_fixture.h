#pragma once

#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "match/game_manager.h"

namespace tess {

// A single-player match that has set up, with the local character standing in it.
class HudMatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.StartMatch("SinglePlayer"));
        ASSERT_TRUE(game.RunUntilSetUp());
        game.RunSeconds(0.2);
        ASSERT_NE(game.LocalPlayer(), nullptr);
    }
    EngineContext& Context() { return game.Context(); }
    GameManager& Hub() { return *game.Hub(); }
    GameFixture game;
};

}  // namespace tess
