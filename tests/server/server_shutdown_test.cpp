#include <gtest/gtest.h>

#include "memory_host.h"

namespace tess::testing {
namespace {

struct ShutdownCase {
    const char* what;
    bool peers_answer_goodbyes;
};

const ShutdownCase kShutdownCases[] = {
    {"peers that answer the goodbye", true},
    {"peers gone silent", false},
};

// Shutdown on a clock that stands still, with members in a room and what they were
// sent never acknowledged: nothing may point at a freed peer afterwards (ASan watches Poll, Figures
// and the destructor), and the wait for goodbyes ends.
TEST(ServerShutdown, LeavesNoPeerBehindOnAStillClock) {
    for (const ShutdownCase& c : kShutdownCases) {
        SCOPED_TRACE(c.what);
        MemoryServer memory(3, 100);
        MemoryHost& host = memory.Host();
        for (int i = 0; i < 3; ++i) {
            host.At(i).ignores_goodbyes = !c.peers_answer_goodbyes;
            memory.Hello(i, "member" + std::to_string(i));
            host.Receive(i, net::CreateRoom{"hall", {8, true, true, {}}, true});
            memory.Server().Poll(0);
            ASSERT_NE(host.Last<net::RoomJoined>(i), nullptr);
        }
        ASSERT_EQ(memory.Server().Figures().members, 3u);

        memory.Server().Shutdown();
        EXPECT_FALSE(memory.Stalled());
        for (int i = 0; i < 3; ++i) {
            const net::Kicked* kicked = host.Last<net::Kicked>(i);
            ASSERT_NE(kicked, nullptr);
            EXPECT_EQ(kicked->code, static_cast<std::uint16_t>(ErrorCode::ServerShutdown));
        }
        memory.Server().Poll(0);
        const server::ServerFigures figures = memory.Server().Figures();
        EXPECT_EQ(figures.sessions, 0u);
        EXPECT_EQ(figures.rooms, 0u);
        EXPECT_EQ(figures.members, 0u);
        memory.Destroy();
    }
}

}  // namespace
}  // namespace tess::testing
