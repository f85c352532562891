/*
 * Runs the choice of the data folder over a table of environment values, passed as arguments so
 * the real environment plays no part.
 */
#include "platform/storage/data_dir.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(PrefsDataDirTest, PrefersAbsoluteXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case table[] = {
        {"/data/xdg", "/home/ann", "/data/xdg/tessmara"},
        {nullptr, "/home/ann", "/home/ann/.local/share/tessmara"},
        {"", "/home/ann", "/home/ann/.local/share/tessmara"},
        {"relative/xdg", "/home/ann", "/home/ann/.local/share/tessmara"},
        {nullptr, nullptr, "tessmara"},
        {nullptr, "", "tessmara"},
    };
    for (const auto& c : table) {
        // Null stands for an unset variable and cannot be turned into a std::string, so the trace
        // replaces it.
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "<unset>") + " / " +
                     (c.home ? c.home : "<unset>"));
        EXPECT_EQ(ResolveDataDir(c.xdg, c.home), std::filesystem::path(c.expected));
    }
}

}  // namespace
}  // namespace tess
