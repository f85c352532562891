#pragma once

#include <string>
#include <vector>

namespace tess::testing {

// Nicknames at the 64-byte bound and one byte over it. The bound counts bytes, not
// characters: sixteen 4-byte characters fill it exactly.
struct NicknameBoundCase {
    const char* name;
    std::string nickname;
    bool accepted;
};

inline std::vector<NicknameBoundCase> NicknameBoundCases() {
    std::string sixteen_wide;
    for (int i = 0; i < 16; ++i) sixteen_wide += "\xF0\x9F\x98\x80";
    return {
        {"64 ASCII bytes", std::string(64, 'm'), true},
        {"65 ASCII bytes", std::string(65, 'm'), false},
        {"16 four-byte characters", sixteen_wide, true},
        {"16 four-byte characters and one byte", sixteen_wide + "m", false},
        {"15 four-byte characters and five bytes", sixteen_wide.substr(0, 60) + "abcde", false},
    };
}

}  // namespace tess::testing
