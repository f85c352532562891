#include <gtest/gtest.h>

#include <cstdint>

#include "memory_host.h"

namespace tess::testing {
namespace {

constexpr double kDay = 24 * 3600.0;

struct ClockCase {
    const char* what;
    double uptime_seconds;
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

}  // namespace
}  // namespace tess::testing
