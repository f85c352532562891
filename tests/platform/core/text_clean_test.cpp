#include "platform/core/text_clean.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Every space the cleaner knows: a name of only that space is no name, the space is trimmed
// from both ends, and inside a name it stays.
TEST(TextClean, EveryUnicodeSpaceIsTrimmedAndANameOfOnlySpacesIsEmpty) {
    std::vector<char32_t> spaces = {0x20, 0xA0, 0x1680, 0x202F, 0x205F, 0x3000};
    for (char32_t c = 0x2000; c <= 0x200A; ++c) spaces.push_back(c);
    for (const char32_t c : spaces) {
        const std::string space = Utf8(c);
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
        EXPECT_EQ(CleanName(space, 16), "");
        EXPECT_EQ(CleanName(space + space + space, 16), "");
        EXPECT_EQ(CleanNameOr(space, 16, "Player"), "Player");
        EXPECT_EQ(CleanName(space + "Bo" + space, 16), "Bo");
        EXPECT_EQ(CleanName("Bo" + space + "Ra", 16), "Bo" + space + "Ra");
        // Cut at the bound, then the space left at the end goes too.
        EXPECT_EQ(CleanName("Bo" + space + "Ra", 3), "Bo");
    }
}

}  // namespace
}  // namespace tess
