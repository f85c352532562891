/*
 * Runs a small swarm of bots against a live server and checks the figures it returns, then writes
 * one synthetic character update and reads it back. The swarm blocks a second thread while the
 * test thread polls the server, and an atomic flag ends the polling.
 */
#include "server/bots/bot_swarm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/bots/synthetic_character.h"
#include "server_test_support.h"

namespace tess::testing {
namespace {

class BotSwarm : public ServerTest {};

TEST_F(BotSwarm, BotsSignInFillRoomsAndStream) {
    bots::SwarmOptions options;
    options.bot.port = port_;
    // Six bots at three to a room fill 6 / 3 = 2 rooms, which is the count checked below.
    options.bot.room_size = 3;
    options.bots = 6;
    options.seconds = 1.5;
    options.threads = 2;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    bots::SwarmFigures figures;
    // The bots run on their own threads with their own sockets; this thread
    // only drives the server.
    std::thread swarm([&] {
        figures = bots::RunSwarm(options, stop);
        done.store(true);
    });
    while (!done.load()) server_->Poll(1);
    // figures is a plain struct, so it is read only after the join.
    swarm.join();
    EXPECT_EQ(figures.signed_in, 6);
    EXPECT_EQ(figures.reached_room, 6);
    EXPECT_EQ(figures.dropped, 0);
    EXPECT_EQ(figures.rooms, 2u);
    EXPECT_GT(figures.stream_updates_received, 0u);
    EXPECT_EQ(figures.bad_stream_updates, 0u);
    EXPECT_GT(figures.rpcs_received, 0u);
    EXPECT_NE(bots::FormatFigures(figures).find("dropped                  0"), std::string::npos);
}

TEST(SyntheticCharacter, HasTheSizeAndOrderOfACharacterUpdate) {
    StreamWriter w(net::kStreamValues.max_count);
    bots::WriteSyntheticCharacter(w, 3.0, 7);
    ASSERT_FALSE(w.Failed());
    EXPECT_EQ(w.Count(), static_cast<std::size_t>(bots::kSyntheticCharacterValues));
    StreamReader r(w.Values());
    Vector3 position;
    EXPECT_TRUE(bots::ReadSyntheticCharacter(r, position));
    EXPECT_GT(position.x, 0.0f);
}

}  // namespace
}  // namespace tess::testing
