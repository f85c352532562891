/*
 * Checks the server clock where its 32-bit millisecond count overflows. The first test sets the
 * uptime by hand on an in-memory server and compares the count each newcomer gets in its welcome.
 * The second runs a real server on a shifted clock and has one client stream to another while the
 * count passes from 4294967295 to 0.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "memory_host.h"
#include "server_test_support.h"

namespace tess::testing {
namespace {

constexpr double kDay = 24 * 3600.0;

struct ClockCase {
    const char* what;
    double uptime_seconds;
    // The fraction of a millisecond is dropped, not rounded: 1.0005 s is 1000.5 ms and gives 1000.
    // Fifty days are 4320000000 ms, one full turn and 25032704 ms more.
    std::uint32_t server_time_ms;
};

// The server's millisecond clock is a counter modulo 2^32 that wraps after 49.7 days.
const ClockCase kClockCases[] = {
    {"at start", 0, 0},
    {"one second", 1.0005, 1000},
    {"the last millisecond before the wrap", 4294967.2955, 4294967295u},
    {"just wrapped", 4294967.2965, 0},
    {"fifty days", 50 * kDay, 4320000000u - 4294967296u},
    {"three years", 1000 * kDay, static_cast<std::uint32_t>(86400000000ull % 4294967296ull)},
};

TEST(ServerClock, WelcomeCarriesTheWrappingMillisecondCounter) {
    // One peer for each row, so that Last finds this row's welcome and not an earlier one.
    MemoryServer memory(static_cast<int>(std::size(kClockCases)), 0);
    int peer = 0;
    for (const ClockCase& c : kClockCases) {
        SCOPED_TRACE(c.what);
        memory.SetNow(c.uptime_seconds);
        memory.Hello(peer, "clock");
        const net::Welcome* welcome = memory.Host().Last<net::Welcome>(peer);
        ASSERT_NE(welcome, nullptr);
        EXPECT_EQ(welcome->server_time_ms, c.server_time_ms);
        ++peer;
    }
}

// A real server whose counter wraps half a second into the test: the members' stream stamps
// stay on their server clock instead of jumping back 49.7 days.
class WrappingServerClock : public ServerTest {
protected:
    static constexpr double kWrapSeconds = 4294967.296;

    void SetUp() override {
        std::string error;
        net::TransportOptions options;
        options.max_peers = 8;
        auto transport = net::Transport::Listen("127.0.0.1", 0, options, error);
        ASSERT_TRUE(transport) << error;
        const auto started = std::chrono::steady_clock::now();
        server_ = server::RoomServer::Create(
            TestServerConfig(), server_log_, std::move(transport),
            [started] {
                // `started` is copied into the lambda, which outlives SetUp. The clock begins at
                // 4294966.796 s, so the count reaches 0 after half a second of real time.
                return kWrapSeconds - 0.5 +
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                           .count();
            },
            error);
        ASSERT_TRUE(server_) << error;
        port_ = server_->Port();
    }
};

TEST_F(WrappingServerClock, StreamStampsStayOnTheServerClockAcrossTheWrap) {
    NetSettings quick;
    quick.serialization_rate = 30;
    TestClient& a = InRoom("a", "clock", {}, quick);
    TestClient& b = InRoom("b", "clock", {}, quick);
    const std::int32_t view = Spawn(a);
    a.listener.write = [view](std::int32_t v, StreamWriter& w) {
        if (v == view) w.Write(std::int32_t{1});
    };
    ASSERT_TRUE(PumpUntil([&] { return b.listener.streams[view].count > 0; }));
    // Past the wrap on the server's side, then fresh updates.
    PumpFor(0.7);
    const int seen = b.listener.streams[view].count;
    ASSERT_TRUE(PumpUntil([&] { return b.listener.streams[view].count > seen + 2; }));
    const double stamp = b.listener.streams[view].timestamp;
    // A client that took the wrapped count at face value would have a stamp near 0 here.
    EXPECT_GT(stamp, kWrapSeconds);
    EXPECT_NEAR(stamp, b.net.ServerTime(), 1.0);
}

}  // namespace
}  // namespace tess::testing
