// A returning player whose cached guest credentials the server refuses: the game's boot,
// over real sockets, against a room server with an account database on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "game/front_end/front_end_fixture.h"
#include "platform/net/account_client.h"
#include "platform/network/authentication_service.h"
#include "platform/storage/sql_database.h"
#include "server_test_support.h"

namespace tess::testing {
namespace {

constexpr const char* kReplacedLine =
    "The cached guest credentials were refused; creating a new guest account";

class SignInRecovery : public ServerTest {
protected:
    void SetUp() override {
        server::ServerConfig config = TestServerConfig();
        config.db = (accounts_.Path() / "accounts.db").string();
        StartServer(config);
    }

    // A player who did the first start on an earlier run and holds a guest `stored`.
    std::unique_ptr<FrontEndFixture> Start(const GuestCredentials& stored) {
        auto game = std::make_unique<FrontEndFixture>(data_.Path());
        Prefs& prefs = game->GetPrefs();
        prefs.SetString("Nickname", "Alex");
        prefs.SetString("TheName", "Alex");
        prefs.SetString("ServerAddress", "127.0.0.1:" + std::to_string(port_));
        PrefsCredentialCache(prefs).Store(stored);
        EXPECT_TRUE(game->Boot());
        return game;
    }

    bool Run(FrontEndFixture& game, const std::function<bool()>& done, double seconds = 10.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            server_->Poll(0);
            game.Context().RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static std::optional<GuestCredentials> Cached(FrontEndFixture& game) {
        return PrefsCredentialCache(game.GetPrefs()).Load();
    }

    TempFolder accounts_{"sign-in-recovery-accounts"};
    TempFolder data_{"sign-in-recovery-player"};
};

// A guest the server does not know (its database was reset, or the row expired).
const GuestCredentials kUnknownGuest{std::string(20, 'a'), std::string(64, 'b')};

TEST_F(SignInRecovery, RefusedCredentialsAreReplacedByANewGuest) {
    auto game = Start(kUnknownGuest);
    const AuthenticationService& auth = *game->Context().Service<AuthenticationService>();
    ASSERT_TRUE(Run(*game, [&] { return auth.IsSignedIn(); }));

    const std::optional<GuestCredentials> stored = Cached(*game);
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(stored->player_id, kUnknownGuest.player_id);
    EXPECT_EQ(stored->player_id, auth.PlayerId());
    EXPECT_EQ(game->LogCount(kReplacedLine), 1);
    EXPECT_EQ(game->LogContaining("Sign in anonymously failed"), 0);
    EXPECT_EQ(game->GetPrefs().GetString("TheName", ""), "Alex_" + stored->player_id.substr(0, 5));
    // The secret is stored for the next start but never written to the log.
    EXPECT_EQ(game->LogContaining(stored->secret), 0);

    // The next start signs in with the new guest and replaces nothing.
    game.reset();
    auto next = std::make_unique<FrontEndFixture>(data_.Path());
    next->GetPrefs().SetString("ServerAddress", "127.0.0.1:" + std::to_string(port_));
    ASSERT_TRUE(next->Boot());
    const AuthenticationService& again = *next->Context().Service<AuthenticationService>();
    ASSERT_TRUE(Run(*next, [&] { return again.IsSignedIn(); }));
    EXPECT_EQ(again.PlayerId(), stored->player_id);
    EXPECT_EQ(next->LogCount(kReplacedLine), 0);
}

// Only wrong credentials replace the guest: a server that cannot reach its accounts
// (18), or one that refuses sign-ins from the address for a while (13), says nothing
// about the credentials, so they stay for the next start.
TEST_F(SignInRecovery, OtherFailuresKeepTheCachedCredentials) {
    struct Case {
        const char* name;
        ErrorCode expected;
    };
    for (const Case& c : {Case{"accounts unavailable", ErrorCode::AccountsUnavailable},
                          Case{"rate exceeded", ErrorCode::RateExceeded}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SqlDatabase> lock;
        if (c.expected == ErrorCode::AccountsUnavailable) {
            // Another process holds the account database.
            std::string error;
            lock = SqlDatabase::Open((accounts_.Path() / "accounts.db").string(), &error);
            ASSERT_TRUE(lock) << error;
            ASSERT_TRUE(lock->Exec("BEGIN IMMEDIATE")) << lock->LastError();
        } else {
            server::ServerConfig config = TestServerConfig();
            config.db = (accounts_.Path() / "accounts.db").string();
            config.limits.sign_in_failure_burst = 0;
            config.limits.sign_in_failures_per_minute = 0;
            server_.reset();
            StartServer(config);
            // One refused sign-in from the address leaves it no allowance for the next.
            RawPeer& raw = Raw();
            raw.SendHello("earlier try");
            raw.Send(net::GuestSignIn{kUnknownGuest.player_id, kUnknownGuest.secret});
            ASSERT_TRUE(PumpUntil([&] { return raw.Last<net::SignInFailed>() != nullptr; }));
        }
        auto game = Start(kUnknownGuest);
        const std::string failed = "Sign in anonymously failed with error code: " +
                                   std::to_string(static_cast<int>(c.expected));
        ASSERT_TRUE(Run(*game, [&] { return game->LogContaining(failed) > 0; }));
        game->RunSeconds(0.1);
        const std::optional<GuestCredentials> stored = Cached(*game);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->player_id, kUnknownGuest.player_id);
        EXPECT_EQ(stored->secret, kUnknownGuest.secret);
        EXPECT_EQ(game->LogCount(kReplacedLine), 0);
    }
}

}  // namespace
}  // namespace tess::testing
