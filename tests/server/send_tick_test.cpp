#include <gtest/gtest.h>

#include "memory_host.h"

namespace tess::testing {
namespace {

struct TickCase {
    const char* what;
    bool paced;
    std::size_t packets;  // what the observer gets for two messages of two polls
};

const TickCase kTickCases[] = {
    {"paced: both wait for the tick and share a packet", true, 1},
    {"unpaced: each poll sends its own", false, 2},
};

// Two members rename themselves in two polls within one send interval; the third
// member hears both names.
TEST(SendTick, WhatIsDueInOneIntervalGoesOutTogether) {
    for (const TickCase& c : kTickCases) {
        SCOPED_TRACE(c.what);
        MemoryServer memory(3, 100);
        MemoryHost& host = memory.Host();
        server::RoomServer& server = memory.Server();
        for (int i = 0; i < 3; ++i) {
            memory.Hello(i, "member" + std::to_string(i));
            host.Receive(i, net::CreateRoom{"hall", {8, true, true, {}}, true});
            server.Poll(0);
            ASSERT_NE(host.Last<net::RoomJoined>(i), nullptr);
        }
        // The first paced poll is a tick; the next one is a send interval (1/30 s) later.
        server.PollPaced(0);
        const auto poll = [&] { c.paced ? server.PollPaced(0) : server.Poll(0); };
        const std::size_t before = host.At(0).queued.packets;
        const std::size_t messages_before = host.At(0).received.size();

        host.Receive(1, net::SetNickname{"Ana"});
        poll();
        memory.SetNow(100.01);
        host.Receive(2, net::SetNickname{"Bo"});
        poll();
        if (c.paced) {
            EXPECT_EQ(host.At(0).queued.packets, before) << "sent before the tick";
        }

        memory.SetNow(100.04);
        poll();
        EXPECT_EQ(host.At(0).queued.packets - before, c.packets);
        ASSERT_EQ(host.At(0).received.size(), messages_before + 2);
        EXPECT_EQ(std::get<net::MemberNickname>(host.At(0).received[messages_before]).nickname,
                  "Ana");
        EXPECT_EQ(std::get<net::MemberNickname>(host.At(0).received.back()).nickname, "Bo");
    }
}

}  // namespace
}  // namespace tess::testing
