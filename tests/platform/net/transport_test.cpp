#include "platform/net/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace tess::net {
namespace {

std::size_t KernelReceiveBufferCap() {
    std::size_t cap = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> cap;
    return cap;
}

// The kernel reports twice what it grants; either it granted what was asked or it
// capped the request at its limit.
TEST(Transport, ReceiveBufferIsWhatWasAskedUpToTheKernelsCap) {
    const std::size_t cap = KernelReceiveBufferCap();
    if (cap == 0) GTEST_SKIP() << "no net.core.rmem_max to read";
    for (const std::size_t asked : {std::size_t{1} << 20, std::size_t{6} << 20}) {
        SCOPED_TRACE(asked);
        TransportOptions options;
        options.max_peers = 4;
        options.receive_buffer_bytes = asked;
        std::string error;
        const auto host = Transport::Listen("127.0.0.1", 0, options, error);
        ASSERT_TRUE(host) << error;
        EXPECT_GE(host->ReceiveBufferBytes(), std::min(asked, cap));
    }
}

}  // namespace
}  // namespace tess::net
