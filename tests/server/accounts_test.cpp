/*
 * Runs guest sign-in end to end: real account clients and raw message peers talk to a server whose
 * accounts sit in a database file on disk. The fixture gives each test its own directory and
 * starts the server on it; a client is then built against that server's port and pumped until a
 * condition holds. Credentials stay in a cache that outlives its client, which lets a test hand
 * one identity to a second client or carry it over a server restart. The last two tests need no
 * server and check the account store and the preference-backed cache directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/net/account_client.h"
#include "platform/storage/prefs.h"
#include "platform/storage/sql_database.h"
#include "server/account_store.h"
#include "server_test_support.h"

namespace tess::testing {
namespace {

// Keeps sign-in, sign-out and failure callbacks as strings in arrival order, so a test can compare
// a whole sequence at once. Player info goes to its own field and adds nothing to the events.
class RecordingAccounts : public AccountListener {
public:
    std::vector<std::string> events;
    std::optional<PlayerInfo> info;
    void OnSignedIn(std::string_view id) override {
        events.push_back("signed_in:" + std::string(id));
    }
    void OnSignedOut() override { events.push_back("signed_out"); }
    void OnSignInFailed(ErrorCode code, std::string_view) override {
        events.push_back("failed:" + std::to_string(static_cast<int>(code)));
    }
    void OnPlayerInfo(const PlayerInfo& i) override { info = i; }
};

class Accounts : public ServerTest {
protected:
    // The directory has to exist before StartServer, because the configured database path lies
    // inside it. The fixture's address is part of the name, so two fixtures alive in one process
    // cannot share a directory.
    void SetUp() override {
        db_dir_ =
            std::filesystem::temp_directory_path() /
            ("tess-accounts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(db_dir_);
        StartServer(Config());
    }
    // Every client of these tests comes from 127.0.0.1: the per-address limits are
    // raised out of the way (account_limits_test.cpp holds the server to them).
    server::ServerConfig Config() const {
        server::ServerConfig config = TestServerConfig();
        config.db = (db_dir_ / "accounts.db").string();
        config.limits.guest_creation_burst = 1000;
        return config;
    }
    // The server goes first so that its database is closed before the files are removed; some
    // platforms refuse to delete an open file. The error_code overload keeps a failed removal from
    // throwing out of the teardown.
    void TearDown() override {
        server_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(db_dir_, ignored);
    }

    // Runs one account client until `done`.
    bool Drive(AccountClient& client, const std::function<bool()>& done) {
        // The client is serviced before each check, so the condition sees the effect of the latest
        // work.
        return PumpUntil([&] {
            client.Service(Now());
            return done();
        });
    }

    // The client keeps using the cache and the listener after this returns, so both must outlive
    // it; the tests declare them before the client for that reason. The port is read here, so the
    // server must already be started.
    std::unique_ptr<AccountClient> Client(CredentialCache& cache, RecordingAccounts& listener) {
        auto client = std::make_unique<AccountClient>(log_, cache);
        AccountSettings settings;
        settings.server_port = port_;
        client->Configure(settings);
        client->SetListener(&listener);
        return client;
    }

    std::filesystem::path db_dir_;
    Log log_;
};

TEST_F(Accounts, GuestSignInThenCachedSignInKeepsThePlayerId) {
    MemoryCredentialCache cache;
    RecordingAccounts first_events;
    auto first = Client(cache, first_events);
    EXPECT_FALSE(first->HasCachedCredentials());
    first->SignInAnonymously();
    ASSERT_TRUE(Drive(*first, [&] { return first->IsSignedIn(); }));
    const std::string id = first->PlayerId();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(cache.Load().has_value());
    EXPECT_EQ(cache.Load()->player_id, id);

    first->SignOut();
    ASSERT_TRUE(Drive(*first, [&] { return !first->IsSignedIn(); }));
    EXPECT_EQ(first_events.events.back(), "signed_out");
    EXPECT_TRUE(first->HasCachedCredentials());  // signing out keeps them

    RecordingAccounts second_events;
    auto second = Client(cache, second_events);
    // This client shares only the cache with the first one, so getting the same id back shows that
    // the stored credentials were used instead of a new guest being created.
    second->SignInAnonymously();
    ASSERT_TRUE(Drive(*second, [&] { return second->IsSignedIn(); }));
    EXPECT_EQ(second->PlayerId(), id);
    second->FetchPlayerInfo();
    ASSERT_TRUE(Drive(*second, [&] { return second_events.info.has_value(); }));
    EXPECT_EQ(second_events.info->player_id, id);
    EXPECT_GT(second_events.info->created_at, 0);
    // Equality is allowed because creation and the latest sign-in can carry the same timestamp.
    EXPECT_GE(second_events.info->last_sign_in, second_events.info->created_at);
    EXPECT_TRUE(second_events.info->identity_types.empty());
}

TEST_F(Accounts, AWrongSecretIsRefused) {
    MemoryCredentialCache cache;
    RecordingAccounts events;
    auto client = Client(cache, events);
    client->SignInAnonymously();
    ASSERT_TRUE(Drive(*client, [&] { return client->IsSignedIn(); }));
    client->CloseConnection();

    GuestCredentials stolen = *cache.Load();
    // Swaps the first character for one sure to differ: 'a' becomes 'b', anything else becomes
    // 'a'. The length stays the same, so the refusal comes from the content of the secret.
    stolen.secret[0] = stolen.secret[0] == 'a' ? 'b' : 'a';
    MemoryCredentialCache forged;
    forged.Store(stolen);
    RecordingAccounts forged_events;
    auto attacker = Client(forged, forged_events);
    attacker->SignInAnonymously();
    // Any first event ends the wait, be it a sign-in or a failure, so the checks below compare
    // identities and do not expect one particular event.
    ASSERT_TRUE(Drive(*attacker, [&] { return !forged_events.events.empty(); }));
    EXPECT_TRUE(ServerLogHas("refused sign-in of " + stolen.player_id));
    // The refused credentials are dropped for a guest of its own, never the stolen account.
    EXPECT_NE(attacker->PlayerId(), stolen.player_id);
    EXPECT_NE(forged_events.events[0], "signed_in:" + stolen.player_id);
    ASSERT_TRUE(forged.Load().has_value());
    EXPECT_NE(forged.Load()->player_id, stolen.player_id);
}

TEST_F(Accounts, TheDatabaseHoldsNoPlainSecret) {
    MemoryCredentialCache cache;
    RecordingAccounts events;
    auto client = Client(cache, events);
    client->SignInAnonymously();
    ASSERT_TRUE(Drive(*client, [&] { return client->IsSignedIn(); }));
    const GuestCredentials credentials = *cache.Load();
    EXPECT_GE(credentials.secret.size(), 64u);  // 256 random bits
    server_.reset();                            // closes the database

    std::string everything;
    // Reads every file in the directory, not just accounts.db, so side files left by the database
    // are searched too.
    for (const auto& entry : std::filesystem::directory_iterator(db_dir_)) {
        std::ifstream in(entry.path(), std::ios::binary);
        everything.append(std::istreambuf_iterator<char>(in), {});
    }
    // Finding the id proves that the scan reached the stored account; without it, the missing
    // secret below would prove nothing.
    EXPECT_NE(everything.find(credentials.player_id), std::string::npos);
    EXPECT_EQ(everything.find(credentials.secret), std::string::npos);
    for (const Log::Line& line : server_log_.Lines()) {
        EXPECT_EQ(line.text.find(credentials.secret), std::string::npos) << line.text;
    }
}

TEST_F(Accounts, GuestCreationFromOneConnectionIsBounded) {
    RawPeer& raw = Raw();
    raw.SendHello("farmer");
    // Ten must stay above the per-connection limit, or the disconnect awaited below never comes.
    for (int i = 0; i < 10; ++i) raw.Send(net::GuestCreate{});
    ASSERT_TRUE(PumpUntil([&] { return raw.disconnected; }));
    // The expected count is the default limit, so the test configuration must leave that field at
    // its default.
    EXPECT_EQ(raw.CountOf<net::GuestCreated>(),
              server::ServerLimits{}.max_guest_creations_per_connection);
}

TEST_F(Accounts, ABurstOfGuestsIsStoredAndAnsweredInOrder) {
    constexpr int kGuests = 12;
    // Both vectors get their full size up front, since the clients refer to the elements and a
    // reallocation would move them.
    std::vector<MemoryCredentialCache> caches(kGuests);
    std::vector<RecordingAccounts> events(kGuests);
    std::vector<std::unique_ptr<AccountClient>> clients;
    for (int i = 0; i < kGuests; ++i) {
        clients.push_back(Client(caches[i], events[i]));
        clients.back()->SignInAnonymously();
    }
    // Captures the vector by reference, so the same check serves again once it is refilled after
    // the restart. Every client is serviced before any is tested, so one slow client does not hold
    // up the rest.
    const auto allSignedIn = [&] {
        for (auto& c : clients) c->Service(Now());
        return std::all_of(clients.begin(), clients.end(),
                           [](const auto& c) { return c->IsSignedIn(); });
    };
    ASSERT_TRUE(PumpUntil(allSignedIn));
    std::vector<std::string> ids;
    for (auto& c : clients) ids.push_back(c->PlayerId());

    // Written together, they are all on disk: a restarted server knows every one.
    clients.clear();
    server_.reset();
    StartServer(Config());
    for (int i = 0; i < kGuests; ++i) {
        // Drops the events of the first round, so the exact comparison below sees only the sign-in
        // after the restart.
        events[i].events.clear();
        clients.push_back(Client(caches[i], events[i]));
        clients.back()->SignInAnonymously();
    }
    ASSERT_TRUE(PumpUntil(allSignedIn));
    for (int i = 0; i < kGuests; ++i) {
        EXPECT_EQ(clients[i]->PlayerId(), ids[i]);
        EXPECT_EQ(events[i].events, std::vector<std::string>{"signed_in:" + ids[i]});
    }

    // Answers keep the order of the requests, also when they arrive together.
    RawPeer& raw = Raw();
    raw.SendHello("curious");
    // Sent before signing in, so it must fail; the same request after the sign-in must succeed.
    // The expected replies are therefore RequestFailed, SignedIn, PlayerInfo.
    raw.Send(net::PlayerInfoRequest{});
    raw.Send(net::GuestSignIn{caches[0].Load()->player_id, caches[0].Load()->secret});
    raw.Send(net::PlayerInfoRequest{});
    ASSERT_TRUE(PumpUntil([&] { return raw.CountOf<net::PlayerInfo>() == 1; }));
    std::vector<std::size_t> order;
    for (const auto& m : raw.received) {
        // Other messages, such as the welcome, are skipped. Each reply is recorded as its variant
        // index, which is compared below with that of a default-built message of the same type.
        if (std::holds_alternative<net::RequestFailed>(m) ||
            std::holds_alternative<net::SignedIn>(m) || std::holds_alternative<net::PlayerInfo>(m))
            order.push_back(m.index());
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{net::ToClientMessage(net::RequestFailed{}).index(),
                                               net::ToClientMessage(net::SignedIn{}).index(),
                                               net::ToClientMessage(net::PlayerInfo{}).index()}));
}

// Another process holds the database locked: the server may not stall on it once per
// request, so the whole batch is answered "accounts unavailable" and nothing happens.
TEST_F(Accounts, ALockedDatabaseRefusesTheWholeBatch) {
    RawPeer& raw = Raw();
    raw.SendHello("locked out");
    // The handshake is finished before the lock is taken, which leaves the three account requests
    // as the traffic under test.
    ASSERT_TRUE(PumpUntil([&] { return raw.Last<net::Welcome>() != nullptr; }));
    std::string error;
    const auto other = SqlDatabase::Open(Config().db, &error);
    ASSERT_TRUE(other) << error;
    // In SQLite, BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so
    // the server cannot start a write transaction until the rollback.
    ASSERT_TRUE(other->Exec("BEGIN IMMEDIATE")) << other->LastError();

    // The three requests go out with no pumping in between, so that they reach the server as one
    // batch.
    raw.Send(net::GuestCreate{});
    raw.Send(net::GuestSignIn{std::string(20, 'a'), std::string(64, 'b')});
    raw.Send(net::GuestCreate{});
    ASSERT_TRUE(PumpUntil([&] {
        // The two creations are answered with RequestFailed and the sign-in with SignInFailed,
        // which makes three answers for three requests.
        return raw.CountOf<net::RequestFailed>() == 2 && raw.CountOf<net::SignInFailed>() == 1;
    }));
    const auto unavailable = static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable);
    for (const auto& m : raw.received) {
        if (const auto* failed = std::get_if<net::RequestFailed>(&m)) {
            EXPECT_EQ(failed->code, unavailable);
        }
        if (const auto* failed = std::get_if<net::SignInFailed>(&m)) {
            EXPECT_EQ(failed->code, unavailable);
        }
    }
    EXPECT_EQ(raw.CountOf<net::GuestCreated>(), 0);
    EXPECT_TRUE(ServerLogHas("could not start a batch; 3 requests"));
    // A creation failure in the log would mean that the server had gone on to try single requests
    // after the batch could not start.
    EXPECT_FALSE(ServerLogHas("guest account creation failed"));
    EXPECT_FALSE(raw.disconnected);

    // Once the lock goes, accounts work again.
    ASSERT_TRUE(other->Exec("ROLLBACK"));
    raw.Send(net::GuestCreate{});
    EXPECT_TRUE(PumpUntil([&] { return raw.Last<net::GuestCreated>() != nullptr; }));
}

TEST(AccountStore, SecretsAreSaltedAndCheckedExactly) {
    std::string error;
    auto store = server::AccountStore::Open(":memory:", error);
    ASSERT_TRUE(store) << error;
    const auto one = store->CreateGuest(100, 1);
    const auto two = store->CreateGuest(100, 1);
    ASSERT_TRUE(one && two);
    EXPECT_NE(one->player_id, two->player_id);
    EXPECT_NE(one->secret, two->secret);
    EXPECT_TRUE(store->Verify(one->player_id, one->secret, 200, 2));
    EXPECT_FALSE(store->Verify(one->player_id, two->secret, 200, 2));
    // The secret is right but the id has one extra character, so a match on the id's prefix would
    // be caught here.
    EXPECT_FALSE(store->Verify(two->player_id + "0", two->secret, 200, 2));
    EXPECT_FALSE(store->Verify(one->player_id, "", 200, 2));
    EXPECT_EQ(store->Find(one->player_id)->last_sign_in, 200);
    // The same secret under two salts hashes differently; a salt of another size is refused.
    const std::string salt(32, '0');
    // The second salt is 31 zeros and a final 1: still 32 characters, so both salts are accepted
    // and differ only in their last digit.
    EXPECT_NE(server::AccountStore::HashSecret(salt, "s"),
              server::AccountStore::HashSecret(salt.substr(1) + "1", "s"));
    EXPECT_EQ(server::AccountStore::HashSecret(salt, "s").size(), 64u);
    EXPECT_EQ(server::AccountStore::HashSecret("00", "s"), "");
    // The length is right here, but 'g' is not a hex digit. An empty string is how HashSecret
    // reports a salt it cannot use.
    EXPECT_EQ(server::AccountStore::HashSecret(std::string(32, 'g'), "s"), "");
}

TEST(PrefsCredentialCache, KeepsTheCredentialsInThePreferenceStore) {
    auto prefs = Prefs::InMemory();
    PrefsCredentialCache cache(*prefs);
    EXPECT_FALSE(cache.Load().has_value());
    cache.Store({"00ff", "abcd"});
    // Reads the store directly by key, which shows that the id lands in the preferences and is not
    // merely remembered by the cache object.
    EXPECT_EQ(prefs->GetString(PrefsCredentialCache::kPlayerIdKey, ""), "00ff");
    EXPECT_EQ(cache.Load()->secret, "abcd");
    cache.Clear();
    EXPECT_FALSE(cache.Load().has_value());
}

}  // namespace
}  // namespace tess::testing
