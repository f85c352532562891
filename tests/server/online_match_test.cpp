// Two headless games in one online room on a real room server: the online match path from the
// room to the characters on both sides and back out.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/network/network_view.h"
#include "player/player.h"
#include "server/room_server.h"
#include "online_games_fixture.h"
#include "server_test_support.h"

namespace tess {
namespace {

constexpr const char* kRoom = "OnlineFreePlay";

class OnlineMatchTest : public OnlineGamesTest {
protected:
    void PumpFor(double seconds) {
        PumpUntil([] { return false; }, seconds);
    }

    // A game whose member is connected and in the room with its character in the match.
    GameFixture& Join(const std::string& nickname) {
        games_.push_back(std::make_unique<GameFixture>());
        GameFixture& game = *games_.back();
        game.SetWorld(WorldType::OnlineWorld, {{0, 1, 0}, {20, 1, 0}, {40, 1, 0}});
        game.GetPrefs().SetString("TheName", nickname);
        NetworkSession& session = game.Session();
        session.SetOfflineMode(false);
        NetSettings settings;
        settings.server_port = server_->Port();
        settings.nickname = nickname;
        EXPECT_TRUE(session.ConnectUsingSettings(settings));
        EXPECT_TRUE(PumpUntil([&] { return session.IsConnectedAndReady(); })) << nickname;
        // The match scene first, so the room's characters arrive into it; the hub's set-up
        // waits two seconds, far longer than the join takes.
        EXPECT_TRUE(game.StartMatch(kRoom, GameFixture::MatchScripts::Held));
        EXPECT_TRUE(session.JoinOrCreateRoom(kRoom));
        EXPECT_TRUE(PumpUntil([&] { return session.InRoom(); })) << nickname;
        EXPECT_TRUE(PumpUntil([&] { return game.LocalPlayer() != nullptr; })) << nickname;
        return game;
    }

    static bool FeedHas(const GameFixture& game, const std::string& text) {
        for (const GameManager::InfoEntry& entry : game.Hub()->InfoFeed()) {
            if (entry.Text == text) return true;
        }
        return false;
    }

};

TEST_F(OnlineMatchTest, TwoMembersSeeEachOtherMoveAndTheLeaverIsAnnounced) {
    GameFixture& ann = Join("Ann");
    GameFixture& bob = Join("Bob");
    Player& annPlayer = *ann.LocalPlayer();
    Player& bobPlayer = *bob.LocalPlayer();
    EXPECT_EQ(ann.Hub()->SpawnWhich, 0);
    EXPECT_EQ(bob.Hub()->SpawnWhich, 1);
    EXPECT_TRUE(ann.Session().IsMasterClient());

    ASSERT_TRUE(PumpUntil([&] { return CopyOf(ann, bobPlayer) && CopyOf(bob, annPlayer); }));
    Player& bobOnAnn = *CopyOf(ann, bobPlayer);
    Player& annOnBob = *CopyOf(bob, annPlayer);
    EXPECT_EQ(bobOnAnn.Object().Layer(), layer::PlayerClient);

    // The details give each copy its name, and the copy is announced by it.
    EXPECT_TRUE(PumpUntil([&] { return bobOnAnn.TheName == "Bob" && annOnBob.TheName == "Ann"; }));
    EXPECT_TRUE(PumpUntil([&] {
        return FeedHas(ann, "Bob<color=#008000ff> Joined</color>") &&
               FeedHas(bob, "Ann<color=#008000ff> Joined</color>");
    }));

    // Ann walks; Bob's copy of her follows, and the other way round.
    ann.Hub()->V = 1.0f;
    bob.Hub()->X = 1.0f;
    PumpFor(1.5);
    ann.Hub()->V = 0.0f;
    bob.Hub()->X = 0.0f;
    const Vector3 annStart = annPlayer.GetTransform().Position();
    EXPECT_TRUE(PumpUntil([&] {
        return Vector3::Distance(annOnBob.GetTransform().Position(),
                                 annPlayer.GetTransform().Position()) < 0.05f &&
               Vector3::Distance(bobOnAnn.GetTransform().Position(),
                                 bobPlayer.GetTransform().Position()) < 0.05f;
    }));
    EXPECT_GT(Vector3::Distance(annStart, ann.Hub()->ActiveWorld->SpawnPos[0]->Position()), 3.0f)
        << "Ann did walk";

    // Bob leaves: Ann's feed says so and his copy goes.
    const Ref<Player> bobCopy(&bobOnAnn);
    EXPECT_TRUE(bob.Session().LeaveRoom());
    EXPECT_TRUE(PumpUntil([&] { return FeedHas(ann, "Bob <color=#ff0000ff>Left</color>"); }));
    EXPECT_TRUE(PumpUntil([&] { return !bobCopy; }));
}

TEST_F(OnlineMatchTest, MasterClosesAFullRoomAndReopensItWhenSomeoneLeaves) {
    GameFixture& ann = Join("Ann");
    ann.Hub()->ActiveMode->MaxPlayers = 2;
    ASSERT_TRUE(PumpUntil([&] { return ann.Session().RoomOpen(); }));
    GameFixture& bob = Join("Bob");
    EXPECT_TRUE(PumpUntil([&] {
        return !ann.Session().RoomOpen() && !ann.Session().RoomVisible() &&
               !bob.Session().RoomOpen();
    })) << "full: closed and hidden";
    EXPECT_TRUE(bob.Session().LeaveRoom());
    EXPECT_TRUE(PumpUntil([&] { return ann.Session().RoomOpen() && ann.Session().RoomVisible(); }))
        << "joinable mode: open again";
}

TEST_F(OnlineMatchTest, DetailsAreResentOnChangeNotEveryFrame) {
    GameFixture& ann = Join("Ann");
    GameFixture& bob = Join("Bob");
    Player& annPlayer = *ann.LocalPlayer();
    ASSERT_TRUE(PumpUntil([&] { return CopyOf(bob, annPlayer) != nullptr; }));
    Player& annOnBob = *CopyOf(bob, annPlayer);
    ASSERT_TRUE(PumpUntil([&] { return annOnBob.TheName == "Ann"; }));

    // A pedestrian makes Ann's character list longer than her member list, so her hub's
    // membership branch runs every frame from now on.
    GameObject& pedestrian = ann.Context().CreateObject("Pedestrian");
    pedestrian.SetTag("Player");
    int receipts = 0;
    double last = annOnBob.UpdateTimestamp;
    const auto count = [&] {
        if (annOnBob.UpdateTimestamp != last) ++receipts;
        last = annOnBob.UpdateTimestamp;
        return false;
    };
    const auto frames = [&](double seconds) { PumpUntil(count, seconds); };
    frames(1.0);
    EXPECT_LE(receipts, 1);

    annPlayer.Kills = 3;
    frames(1.0);
    EXPECT_EQ(annOnBob.Kills, 3) << "a change goes out";
    EXPECT_LE(receipts, 2);
}

}  // namespace
}  // namespace tess
