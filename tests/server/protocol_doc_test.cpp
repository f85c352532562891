#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/net/protocol_codec.h"

namespace tess::net {
namespace {

// docs/protocol.md lists every message kind as a table row "| kind | Name |";
// a kind added to the tables without a line there fails here.
TEST(ProtocolDoc, ListsEveryMessageKindWithItsByte) {
    std::ifstream in(std::string(TESS_DOCS_DIR) + "/protocol.md");
    ASSERT_TRUE(in) << "docs/protocol.md";
    const std::string doc((std::istreambuf_iterator<char>(in)), {});
    int kinds = 0;
    for (int kind = 0; kind < 256; ++kind) {
        const auto k = static_cast<std::uint8_t>(kind);
        if (!IsToServerKind(k) && !IsToClientKind(k)) continue;
        ++kinds;
        const std::string row = "| " + std::to_string(kind) + " | " +
                                std::string(MessageKindName(static_cast<MessageKind>(k))) + " ";
        EXPECT_NE(doc.find(row), std::string::npos) << row;
    }
    EXPECT_EQ(kinds, 50);
    EXPECT_NE(doc.find("**" + std::to_string(kDefaultServerPort) + "**"), std::string::npos);
}

}  // namespace
}  // namespace tess::net
