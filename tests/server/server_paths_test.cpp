#include <gtest/gtest.h>

#include "server/server_config.h"
#include "server/server_paths.h"

namespace tess::server {
namespace {

// The account database does not depend on the folder the server was started from.
TEST(ServerPaths, TheDefaultAccountDatabaseFollowsTheXdgDataFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/ana", "/data/tessmara-server/accounts.db"},
        {nullptr, "/home/ana", "/home/ana/.local/share/tessmara-server/accounts.db"},
        // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
        {"rel/data", "/home/ana", "/home/ana/.local/share/tessmara-server/accounts.db"},
        {"", "/home/ana", "/home/ana/.local/share/tessmara-server/accounts.db"},
        {nullptr, nullptr, "tessmara-server/accounts.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ResolveAccountDatabase(c.xdg, c.home).string(), c.expected);
    }
    EXPECT_EQ(ServerConfig{}.db, DefaultAccountDatabase().string());
}

}  // namespace
}  // namespace tess::server
