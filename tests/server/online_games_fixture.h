#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/game_fixture.h"
#include "platform/core/game_object.h"
#include "player/player.h"
#include "server/room_server.h"
#include "server_test_support.h"

namespace tess {

// Headless games on one real room server, pumped together on the test's thread.
class OnlineGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server_ = server::RoomServer::Create(testing::TestServerConfig(), serverLog_, error);
        ASSERT_TRUE(server_) << error;
    }

    // One frame of everything: the server, then each game.
    void Pump() {
        server_->Poll(0);
        for (auto& game : games_) game->Context().RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // One frame in the frame's own time, so that the stream's rate (per second of real time)
    // meets the frames as in a running game.
    void PumpPaced() {
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        Pump();
        std::this_thread::sleep_until(next);
    }

    bool PumpUntil(const std::function<bool()>& done, double seconds = 15.0) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            Pump();
        }
        return done();
    }

    void PumpFrames(int frames) {
        for (int i = 0; i < frames; ++i) Pump();
    }

    // A member in the room `room` (also the mode), its character in the started match.
    GameFixture& Join(const std::string& nickname, const std::string& room, WorldType world,
                      std::vector<Vector3> spawns) {
        games_.push_back(std::make_unique<GameFixture>());
        GameFixture& game = *games_.back();
        game.SetWorld(world, std::move(spawns));
        game.GetPrefs().SetString("TheName", nickname);
        NetworkSession& session = game.Session();
        session.SetOfflineMode(false);
        NetSettings settings;
        settings.server_port = server_->Port();
        settings.nickname = nickname;
        EXPECT_TRUE(session.ConnectUsingSettings(settings));
        EXPECT_TRUE(PumpUntil([&] { return session.IsConnectedAndReady(); })) << nickname;
        EXPECT_TRUE(game.StartMatch(room, GameFixture::MatchScripts::Held));
        EXPECT_TRUE(session.JoinOrCreateRoom(room));
        EXPECT_TRUE(PumpUntil([&] { return session.InRoom(); })) << nickname;
        EXPECT_TRUE(PumpUntil([&] { return game.LocalPlayer() != nullptr; })) << nickname;
        if (Player* local = game.LocalPlayer()) {
            local->RelocateDone = true;
            local->OfflineGameStartSetUp();
        }
        return game;
    }

    // The copy, in `game`, of the character that `owner` simulates.
    static Player* CopyOf(GameFixture& game, const Player& owner) {
        for (GameObject* object : game.Context().FindGameObjectsWithTag("Player")) {
            Player* player = object->GetComponent<Player>();
            if (player && !player->IsMine && player->NetworkId() == owner.NetworkId())
                return player;
        }
        return nullptr;
    }

    Log serverLog_;
    std::unique_ptr<server::RoomServer> server_;
    std::vector<std::unique_ptr<GameFixture>> games_;
};

}  // namespace tess
