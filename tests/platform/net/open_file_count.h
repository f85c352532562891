#pragma once

#include <filesystem>

namespace tess::testing {

// The descriptors this process holds: a socket left open shows here.
inline int OpenFileCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

}  // namespace tess::testing
