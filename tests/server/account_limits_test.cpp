/*
 * Tests how the server bounds sign-ins and guest creation, from the small parts up to a running
 * server. First come the address buckets, the log limiter and the settings parser, with times
 * passed in as plain numbers. AccountDesk then drives an AccountService over an in-memory store
 * with sessions it makes itself, and AccountLimits starts a real server and talks to it over raw
 * connections. OldFormHash supports the last test, which writes an account row in the earlier hash
 * form and checks that a correct sign-in replaces it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/storage/sql_database.h"
#include "server/account_service.h"
#include "server/account_store.h"
#include "server/address_limits.h"
#include "server/log_limiter.h"
#include "server_test_support.h"

namespace tess::testing {
namespace {

// The hash guest rows were stored with before the keyed hash: SHA-256 of the
// salt's hex followed by the secret. Only here, to write such rows.
std::string OldFormHash(std::string_view text) {
    constexpr std::array<std::uint32_t, 64> k = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    // The running state: it starts from SHA-256's fixed initial words and carries over from block
    // to block.
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string m(text);
    // Taken before the padding goes on, as the length stored at the end counts the text only:
    // "abc" gives 24.
    const std::uint64_t bits = std::uint64_t{m.size()} * 8;
    // A marker byte, then zeros up to 8 bytes short of a full block. "abc" takes 1 + 52 bytes and
    // fits one block; a 56-byte text has no room left for the length and runs to 120 before it, so
    // it takes two blocks.
    m.push_back(static_cast<char>(0x80));
    while (m.size() % 64 != 56) m.push_back('\0');
    for (int i = 7; i >= 0; --i) m.push_back(static_cast<char>(bits >> (i * 8)));
    // n has to stay between 1 and 31: a shift by 32 would be undefined. The calls below use 2 to
    // 25.
    const auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (std::size_t block = 0; block < m.size(); block += 64) {
        std::array<std::uint32_t, 64> w{};
        for (int i = 0; i < 16; ++i) {
            // Bytes join with the first one highest. The cast keeps a negative char from being
            // sign-extended and setting the upper bits of the word.
            for (int b = 0; b < 4; ++b)
                w[i] = (w[i] << 8) | static_cast<std::uint8_t>(m[block + i * 4 + b]);
        }
        // The other 48 words each mix four earlier ones, the nearest two back, so they must be
        // filled in rising order.
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::array<std::uint32_t, 8> v = h;
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
            const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const std::uint32_t t1 = v[7] + s1 + ch + k[i] + w[i];
            const std::uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
            const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            // Runs from the top down so that no value is overwritten before it has been copied.
            // Afterwards v[4] holds the former v[3], which is the one t1 is added to.
            for (int j = 7; j > 0; --j) v[j] = v[j - 1];
            v[4] += t1;
            v[0] = t1 + s0 + maj;
        }
        for (int i = 0; i < 8; ++i) h[i] += v[i];
    }
    std::string hex;
    for (std::uint32_t word : h) {
        // Highest four bits first, eight digits for each word with leading zeros kept, so the
        // result is 64 characters long.
        for (int shift = 28; shift >= 0; shift -= 4)
            hex.push_back("0123456789abcdef"[(word >> shift) & 15]);
    }
    return hex;
}

// Checks the helper itself, as the old account test is worth only as much as the hash it writes.
// The 56-character text needs a second block for its length, and the million letters fill 15,625
// blocks exactly and leave the padding a block of its own.
TEST(OldFormHash, KnownDigests) {
    struct Case {
        std::string input;
        const char* hex;
    };
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(OldFormHash(c.input), c.hex) << c.input.size();
}

// The port is cut off where there is one; text without a colon comes back as it is.
TEST(SourceAddress, IsThePeerAddressWithoutItsPort) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"127.0.0.1:51000", "127.0.0.1"},
        {"10.1.2.3:1", "10.1.2.3"},
        {"10.1.2.3", "10.1.2.3"},
        {"?", "?"},
        {"", ""},
    };
    for (const auto& [peer, source] : cases) EXPECT_EQ(server::SourceAddress(peer), source) << peer;
}

// Three tokens, one back every ten seconds.
class AddressTable : public ::testing::Test {
protected:
    // The last number is the most addresses the table holds at once.
    server::AddressLimits limits_{0.1, 3, 4};
};

TEST_F(AddressTable, OneAddressEmptiesItsBucketWithoutTouchingAnother) {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limits_.Take("10.0.0.1", 0)) << i;
    EXPECT_FALSE(limits_.Take("10.0.0.1", 0));
    // After 9.9 s at 0.1 a second, 0.99 of a token is back, and a whole one is needed. At 10.1 s
    // there is 1.01, so one take works and the next finds 0.01.
    EXPECT_FALSE(limits_.Allows("10.0.0.1", 9.9));
    EXPECT_TRUE(limits_.Allows("10.0.0.2", 0));
    EXPECT_TRUE(limits_.Take("10.0.0.2", 0));
    EXPECT_TRUE(limits_.Allows("10.0.0.1", 10.1));
    EXPECT_TRUE(limits_.Take("10.0.0.1", 10.1));
    EXPECT_FALSE(limits_.Take("10.0.0.1", 10.1));
}

// Allows neither charges an address nor makes an entry for it: the table stays empty and the full
// burst of three is still there afterwards.
TEST_F(AddressTable, AskingTakesNothing) {
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(limits_.Allows("10.0.0.1", 0));
    EXPECT_EQ(limits_.Size(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limits_.Take("10.0.0.1", 0)) << i;
}

// An entry goes 3 / 0.1 = 30 s after its last charge, the time an empty bucket needs to fill. The
// one charged at 20 therefore stays until 50.
TEST_F(AddressTable, RefilledAddressesAreForgotten) {
    limits_.Take("10.0.0.1", 0);
    limits_.Take("10.0.0.2", 20);
    limits_.Expire(29.9);  // the first is full again after 30 s
    EXPECT_EQ(limits_.Size(), 2u);
    limits_.Expire(30);
    EXPECT_EQ(limits_.Size(), 1u);
    limits_.Expire(50);
    EXPECT_EQ(limits_.Size(), 0u);
}

TEST_F(AddressTable, ManyAddressesCannotGrowTheTable) {
    // Emptied at time 0, so it is the oldest entry once the loop adds others at time 1. Being
    // allowed again is how the test sees that it was dropped: still held, it would have just 0.1
    // of a token by then.
    for (int i = 0; i < 3; ++i) limits_.Take("10.0.0.1", 0);
    for (int i = 0; i < 1000; ++i) {
        limits_.Take("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), 1);
        EXPECT_LE(limits_.Size(), 4u);
    }
    // The one charged longest ago made room first; the latest are still held.
    EXPECT_TRUE(limits_.Allows("10.0.0.1", 1));
    // The loop's last address, as 999 / 256 = 3 and 999 % 256 = 231. It has used one token
    // already, so two of these takes empty it.
    for (int i = 0; i < 3; ++i) limits_.Take("10.1.3.231", 1);
    EXPECT_FALSE(limits_.Allows("10.1.3.231", 1));
}

TEST(LogLimiter, WritesTheFirstLinesOfEachKindAndCountsTheRest) {
    Log log;
    server::LogLimiter limiter(log, 2, 10);
    // Times run from 0 to 4, inside one interval: the first two lines are written and the other
    // three only counted.
    for (int i = 0; i < 5; ++i) limiter.Info("refused sign-ins", "refused " + std::to_string(i), i);
    // Another kind has its own count, so it is written though the sign-in lines are used up.
    limiter.Error("failed guest creations", "failed", 1);
    limiter.Flush(9.9);  // the interval has not ended
    std::vector<std::string> texts;
    for (const Log::Line& line : log.Lines()) texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"refused 0", "refused 1", "failed"}));

    limiter.Flush(10);
    // One new line only: the guest creation kind left nothing out, so it has no summary.
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines().back().text, "... and 3 more refused sign-ins in the last 10 s");
    EXPECT_EQ(log.Lines().back().level, Log::Level::Info);
    // A new interval writes again; a line that finds its interval over closes it first.
    limiter.Info("refused sign-ins", "refused 5", 12);
    limiter.Info("refused sign-ins", "refused 6", 12);
    limiter.Info("refused sign-ins", "refused 7", 12);
    // The interval opened at 12 is over at 22, so the summary for "refused 7" comes before this
    // line.
    limiter.Info("refused sign-ins", "refused 8", 22);
    texts.clear();
    for (std::size_t i = 4; i < log.Lines().size(); ++i) texts.push_back(log.Lines()[i].text);
    EXPECT_EQ(texts, (std::vector<std::string>{"refused 5", "refused 6",
                                               "... and 1 more refused sign-ins in the last 10 s",
                                               "refused 8"}));
}

TEST(LogLimiter, CountsAreWrittenWithThousandsGrouped) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {9990, "9,990"}, {1234567, "1,234,567"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(server::GroupThousands(n), text);
    Log log;
    server::LogLimiter limiter(log, 1, 0.5);
    // One line is written and 9,990 are counted, enough to need a separator in the summary.
    for (int i = 0; i < 9991; ++i) limiter.Info("refused sign-ins", "refused", 0);
    limiter.Flush(0.5);
    EXPECT_EQ(log.Lines().back().text, "... and 9,990 more refused sign-ins in the last 0.5 s");
}

TEST(AccountLimitSettings, AreReadFromTheLimitsObjectAndChecked) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tess-account-limits-" + std::to_string(::getpid()) + ".json");
    const auto parse = [&](const std::string& limits) {
        {
            // The inner scope closes the stream, so the text is written out before the parser
            // opens the path.
            std::ofstream out(file);
            out << R"({"limits": {)" << limits << "}}";
        }
        // Kept in a variable because args only views it; a temporary would be gone before the
        // parser reads it.
        const std::string path = file.string();
        const std::vector<std::string_view> args = {"--config", path};
        return server::ParseServerArgs(args);
    };
    const server::ParseResult r = parse(
        R"("sign_in_failure_burst": 4, "sign_in_failures_per_minute": 2, "guest_creation_burst": 6,
           "guest_creations_per_hour": 12, "max_limited_addresses": 100, "max_unused_guests": 50,
           "unused_guest_expiry_seconds": 3600, "account_log_lines": 3,
           "account_log_interval_seconds": 30)");
    ASSERT_EQ(r.outcome, server::ParseOutcome::Run) << r.message;
    const server::ServerLimits& l = r.config.limits;
    EXPECT_EQ(l.sign_in_failure_burst, 4);
    EXPECT_EQ(l.sign_in_failures_per_minute, 2);
    EXPECT_EQ(l.guest_creation_burst, 6);
    EXPECT_EQ(l.guest_creations_per_hour, 12);
    EXPECT_EQ(l.max_limited_addresses, 100);
    EXPECT_EQ(l.max_unused_guests, 50);
    EXPECT_EQ(l.unused_guest_expiry_seconds, 3600);
    EXPECT_EQ(l.account_log_lines, 3);
    EXPECT_EQ(l.account_log_interval_seconds, 30);

    // One bad setting at a time: zero, negative, a burst below one token, a number too large and
    // text in place of a number.
    const std::vector<std::string> refused = {
        R"("sign_in_failure_burst": 0)",
        R"("sign_in_failures_per_minute": 0)",
        R"("guest_creation_burst": 0.5)",
        R"("guest_creations_per_hour": -1)",
        R"("max_limited_addresses": 0)",
        R"("max_unused_guests": 0)",
        R"("unused_guest_expiry_seconds": 0)",
        R"("unused_guest_expiry_seconds": 1e300)",
        R"("account_log_lines": 0)",
        R"("account_log_interval_seconds": 0)",
        R"("guest_creations_per_hour": "many")",
    };
    for (const std::string& limits : refused)
        EXPECT_EQ(parse(limits).outcome, server::ParseOutcome::Error) << limits;
    std::filesystem::remove(file);
}

// The account service alone, with sessions from any address the test likes.
class AccountDesk : public ::testing::Test {
protected:
    // An address gets three failed sign-ins and practically none back. The cap per connection is
    // raised to 100 so that refusals come from the address limit.
    void SetUp() override {
        std::string error;
        store_ = server::AccountStore::Open(":memory:", error);
        ASSERT_TRUE(store_) << error;
        limits_.sign_in_failure_burst = 3;
        limits_.sign_in_failures_per_minute = 1e-6;
        limits_.max_sign_ins_per_connection = 100;
        service_ = std::make_unique<server::AccountService>(store_.get(), outbox_, log_, limits_);
    }

    // Sessions are held by pointer, so the references handed out stay valid while the vector
    // grows. Ids come from the size after adding, so they start at 1 and don't repeat within a
    // test.
    server::PeerSession& Session(const std::string& address) {
        sessions_.push_back(std::make_unique<server::PeerSession>());
        server::PeerSession& s = *sessions_.back();
        s.peer = net::PeerId{static_cast<std::uint32_t>(sessions_.size()), 1};
        s.serial = sessions_.size();
        s.address = address;
        return s;
    }

    // Sends `message` from `s` and returns what the service answers.
    std::vector<net::ToClientMessage> Ask(server::PeerSession& s,
                                          const net::ToServerMessage& message) {
        // Handle must return an empty result here; the answers are read after ProcessPending has
        // run.
        EXPECT_FALSE(service_->Handle(s, message).has_value());
        service_->ProcessPending(
            [&](net::PeerId peer) -> server::PeerSession* {
                for (auto& session : sessions_) {
                    if (session->peer == peer) return session.get();
                }
                return nullptr;
            },
            kUnixNow);
        std::vector<net::ToClientMessage> replies;
        // Draining empties the session's queue, so each call returns the answers since the one
        // before.
        s.reliable.Drain([&](std::span<const std::uint8_t> packet) {
            std::string error;
            EXPECT_TRUE(net::DecodeToClientPacket(packet, replies, error)) << error;
        });
        return replies;
    }

    net::GuestCreated Create(server::PeerSession& s) {
        const auto replies = Ask(s, net::GuestCreate{});
        EXPECT_EQ(replies.size(), 1u);
        const auto* created =
            replies.empty() ? nullptr : std::get_if<net::GuestCreated>(&replies[0]);
        EXPECT_NE(created, nullptr);
        return created ? *created : net::GuestCreated{};
    }

    // SignedIn, or the code of the refusal.
    std::string SignIn(server::PeerSession& s, const std::string& id, const std::string& secret) {
        const auto replies = Ask(s, net::GuestSignIn{id, secret});
        if (replies.size() != 1) return "no single answer";
        if (std::holds_alternative<net::SignedIn>(replies[0])) return "signed in";
        if (const auto* failed = std::get_if<net::SignInFailed>(&replies[0]))
            return "failed " + std::to_string(failed->code);
        return "another answer";
    }

    static constexpr std::int64_t kUnixNow = 1'700'000'000;
    Log log_;
    server::Outbox outbox_;
    server::ServerLimits limits_;
    std::unique_ptr<server::AccountStore> store_;
    std::vector<std::unique_ptr<server::PeerSession>> sessions_;
    // Declared last and so destroyed first, while the store, outbox and log it was given still
    // exist.
    std::unique_ptr<server::AccountService> service_;
};

TEST_F(AccountDesk, ASlowedAddressDoesNotSlowAnother) {
    server::PeerSession& owner = Session("10.0.0.9:4000");
    const net::GuestCreated guest = Create(owner);
    // As long as the real secret, so it is wrong by its content and not by its length.
    const std::string wrong = std::string(guest.secret.size(), 'f');
    const std::string rate = "failed " + std::to_string(static_cast<int>(ErrorCode::RateExceeded));
    const std::string refused =
        "failed " + std::to_string(static_cast<int>(ErrorCode::WrongCredentials));

    // New connections from the same address do not start over.
    std::vector<std::string> answers;
    // Three connections with two tries each: the three allowed failures run out halfway through
    // the second one, and the third is slowed from its first try.
    for (int i = 0; i < 3; ++i) {
        server::PeerSession& attacker = Session("10.0.0.1:" + std::to_string(5000 + i));
        answers.push_back(SignIn(attacker, guest.player_id, wrong));
        answers.push_back(SignIn(attacker, guest.player_id, wrong));
    }
    EXPECT_EQ(answers, (std::vector<std::string>{refused, refused, refused, rate, rate, rate}));
    // Slowed, the address is refused even the right secret: the check comes before the database.
    EXPECT_EQ(SignIn(Session("10.0.0.1:6000"), guest.player_id, guest.secret), rate);
    EXPECT_EQ(SignIn(Session("10.0.0.2:5000"), guest.player_id, guest.secret), "signed in");
    EXPECT_EQ(SignIn(Session("10.0.0.2:5001"), guest.player_id, wrong), refused);
}

TEST_F(AccountDesk, UnusedGuestsExpireInBatchesAndUsedOnesStay) {
    limits_.guest_creation_burst = 10;
    limits_.unused_guest_expiry_seconds = 3600;
    // SetUp built the service with other limits, so a new one is made once they are changed.
    service_ = std::make_unique<server::AccountService>(store_.get(), outbox_, log_, limits_);
    server::PeerSession& maker = Session("10.0.0.1:5000");
    const net::GuestCreated returned = Create(maker);
    const net::GuestCreated same_connection = Create(maker);
    const net::GuestCreated never = Create(maker);
    // Signing in where it was created is part of creating it; a later connection is a return.
    EXPECT_EQ(SignIn(maker, same_connection.player_id, same_connection.secret), "signed in");
    EXPECT_EQ(SignIn(Session("10.0.0.1:5001"), returned.player_id, returned.secret), "signed in");
    EXPECT_EQ(store_->UnusedGuests(), 2);

    // At an age of exactly 3600 s a guest is kept; one second more and it goes.
    service_->Housekeeping(kUnixNow + 3600);
    EXPECT_EQ(store_->UnusedGuests(), 2);
    service_->Housekeeping(kUnixNow + 3601);
    EXPECT_EQ(store_->UnusedGuests(), 0);
    EXPECT_TRUE(store_->Find(returned.player_id));
    EXPECT_FALSE(store_->Find(same_connection.player_id));
    EXPECT_FALSE(store_->Find(never.player_id));
    EXPECT_EQ(SignIn(Session("10.0.0.3:5000"), returned.player_id, returned.secret), "signed in");

    // A backlog goes in bounded steps.
    for (int i = 0; i < 1200; ++i) ASSERT_TRUE(store_->CreateGuest(100, 7));
    std::vector<int> steps;
    // Each call deletes 500 at most: 1200 rows take 500, 500 and 200, and the fourth call finds
    // none.
    for (int i = 0; i < 4; ++i) steps.push_back(store_->DeleteUnusedGuests(101, 500));
    EXPECT_EQ(steps, (std::vector<int>{500, 500, 200, 0}));
    EXPECT_EQ(store_->UnusedGuests(), 0);
    EXPECT_TRUE(store_->Find(returned.player_id));
}

// A real server whose limits each test sets.
class AccountLimits : public ServerTest {
protected:
    // Starts no server: the tests call StartServer themselves once their limits are set.
    void SetUp() override {}

    struct Answers {
        int created = 0;
        std::map<int, int> failed;  // code -> count, of RequestFailed and SignInFailed
    };
    // Counts everything the connection has received so far, so the tests call it after PumpUntil
    // has seen the last answer.
    static Answers Tally(const RawPeer& raw) {
        Answers a;
        for (const auto& m : raw.received) {
            if (std::holds_alternative<net::GuestCreated>(m)) ++a.created;
            if (const auto* f = std::get_if<net::RequestFailed>(&m)) ++a.failed[f->code];
            if (const auto* f = std::get_if<net::SignInFailed>(&m)) ++a.failed[f->code];
        }
        return a;
    }

    RawPeer& Hello(const std::string& nickname) {
        RawPeer& raw = Raw();
        raw.SendHello(nickname);
        EXPECT_TRUE(PumpUntil([&] { return raw.CountOf<net::Welcome>() == 1; }));
        return raw;
    }

    // Works on a new connection each time, so the guest's later sign-in comes from a different one
    // and counts as a return.
    net::GuestCreated CreateGuest() {
        RawPeer& raw = Hello("maker");
        raw.Send(net::GuestCreate{});
        EXPECT_TRUE(PumpUntil([&] { return raw.Last<net::GuestCreated>() != nullptr; }));
        return raw.Last<net::GuestCreated>() ? *raw.Last<net::GuestCreated>() : net::GuestCreated{};
    }

    bool SignsIn(const std::string& id, const std::string& secret) {
        RawPeer& raw = Hello("returning");
        raw.Send(net::GuestSignIn{id, secret});
        EXPECT_TRUE(PumpUntil(
            [&] { return raw.CountOf<net::SignedIn>() + raw.CountOf<net::SignInFailed>() == 1; }));
        return raw.CountOf<net::SignedIn>() == 1;
    }

    static constexpr int kRate = static_cast<int>(ErrorCode::RateExceeded);
    static constexpr int kWrong = static_cast<int>(ErrorCode::WrongCredentials);
    static constexpr int kLimit = static_cast<int>(ErrorCode::LimitReached);
};

TEST_F(AccountLimits, TenThousandWrongSignInsFromOneAddressAreSlowedAndBarelyLogged) {
    constexpr int kConnections = 20;
    constexpr int kPerConnection = 500;
    constexpr int kPerPacket = 100;
    server::ServerConfig config = TestServerConfig();
    // Exactly as many as one connection sends, so the connection's own cap doesn't step in.
    config.limits.max_sign_ins_per_connection = kPerConnection;
    config.limits.sign_in_failure_burst = 10;
    config.limits.sign_in_failures_per_minute = 1e-6;   // nothing comes back during the test
    config.limits.account_log_interval_seconds = 3600;  // however long the test takes
    StartServer(config);
    const net::GuestCreated guest = CreateGuest();
    const net::GuestSignIn guess{guest.player_id, std::string(guest.secret.size(), '0')};

    Answers all;
    for (int c = 0; c < kConnections; ++c) {
        RawPeer& raw = Hello("guesser");
        for (int sent = 0; sent < kPerConnection; sent += kPerPacket) {
            std::vector<std::uint8_t> packet;
            // Encoding appends, so a hundred messages travel in one packet and five packets make
            // up a connection's 500.
            for (int i = 0; i < kPerPacket; ++i) ASSERT_TRUE(net::EncodeMessage(packet, guess));
            raw.SendBytes(packet);
        }
        ASSERT_TRUE(PumpUntil([&] { return raw.CountOf<net::SignInFailed>() == kPerConnection; }))
            << "connection " << c << ": " << raw.CountOf<net::SignInFailed>();
        EXPECT_FALSE(raw.disconnected);
        for (const auto& [code, n] : Tally(raw).failed) all.failed[code] += n;
    }
    // Only the burst reached the database; everything after it was turned away unread.
    EXPECT_EQ(all.failed[kWrong], 10);
    EXPECT_EQ(all.failed[kRate], kConnections * kPerConnection - 10);

    // The listening line, a hello per connection, the guest, and a few account lines.
    int account_lines = 0;
    for (const Log::Line& line : server_log_.Lines())
        account_lines += line.text.find("sign-in") != std::string::npos;
    // Two kinds of line are expected, the refused sign-ins and the slowed address, each with the
    // default number of lines in the one interval.
    EXPECT_LE(account_lines, 2 * server::ServerLimits{}.account_log_lines);
    // The 3 is made up of the listening line, the guest maker's hello and the created guest.
    EXPECT_LE(server_log_.Lines().size(), 3u + kConnections + account_lines);
    EXPECT_TRUE(ServerLogHas("refused sign-in of " + guest.player_id));
    EXPECT_TRUE(ServerLogHas("too many failed sign-ins from this address"));
}

TEST_F(AccountLimits, GuestCreationOverManyConnectionsStopsAtTheAddressRate) {
    server::ServerConfig config = TestServerConfig();
    config.limits.guest_creation_burst = 4;
    config.limits.guest_creations_per_hour = 1e-6;
    StartServer(config);
    // Sending just what a connection may create keeps its own cap out of it, so refusals come from
    // the address rate.
    const int per_connection = config.limits.max_guest_creations_per_connection;
    Answers all;
    for (int c = 0; c < 3; ++c) {
        RawPeer& raw = Hello("farmer");
        for (int i = 0; i < per_connection; ++i) raw.Send(net::GuestCreate{});
        ASSERT_TRUE(PumpUntil([&] {
            return raw.CountOf<net::GuestCreated>() + raw.CountOf<net::RequestFailed>() ==
                   per_connection;
        }));
        const Answers a = Tally(raw);
        all.created += a.created;
        for (const auto& [code, n] : a.failed) all.failed[code] += n;
    }
    EXPECT_EQ(all.created, 4);
    EXPECT_EQ(all.failed, (std::map<int, int>{{kRate, 3 * per_connection - 4}}));
}

TEST_F(AccountLimits, TheUnusedGuestCapRefusesCreationUntilAGuestReturns) {
    server::ServerConfig config = TestServerConfig();
    config.limits.max_unused_guests = 2;
    StartServer(config);
    const net::GuestCreated first = CreateGuest();
    const net::GuestCreated second = CreateGuest();

    RawPeer& raw = Hello("farmer");
    raw.Send(net::GuestCreate{});
    ASSERT_TRUE(PumpUntil([&] { return raw.Last<net::RequestFailed>() != nullptr; }));
    EXPECT_EQ(raw.Last<net::RequestFailed>()->code, kLimit);
    EXPECT_EQ(raw.CountOf<net::GuestCreated>(), 0);

    // The first guest comes back on a connection of its own: it no longer counts.
    EXPECT_TRUE(SignsIn(first.player_id, first.secret));
    // One unused guest is left after the return, below the cap of 2, so a new one fits.
    EXPECT_NE(CreateGuest().player_id, "");
    EXPECT_NE(second.player_id, "");
}

TEST_F(AccountLimits, AnOldFormAccountSignsInIsRehashedAndSignsInAgain) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tess-old-accounts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "accounts.db";
    const std::string id = "00112233445566778899";
    const std::string secret(64, 'c');
    const std::string salt = "0123456789abcdef0123456789abcdef";
    {
        std::string error;
        // The inner scope closes the database before a server opens the same path.
        auto db = SqlDatabase::Open(file, &error);
        ASSERT_TRUE(db) << error;
        // The table as it was, before the hash form and the unused-guest columns.
        ASSERT_TRUE(
            db->Exec("CREATE TABLE accounts (player_id TEXT PRIMARY KEY, salt TEXT NOT"
                     " NULL, secret_hash TEXT NOT NULL, created_at INTEGER NOT NULL,"
                     " last_sign_in INTEGER NOT NULL DEFAULT 0)"));
        auto insert = db->Prepare("INSERT INTO accounts VALUES (?, ?, ?, 100, 0)");
        ASSERT_TRUE(insert);
        // Salt first, then the secret, hashed as one text: the order the old form used.
        ASSERT_TRUE(insert->Bind(1, id).Bind(2, salt).Bind(3, OldFormHash(salt + secret)).Run());
    }
    // Opens the database itself, so it is called after server_.reset() has stopped the server and
    // let go of it.
    const auto row = [&] {
        std::string error;
        auto db = SqlDatabase::Open(file, &error);
        auto select = db->Prepare("SELECT hash_form, salt, secret_hash, in_use FROM accounts");
        EXPECT_TRUE(select && select->Step());
        return std::vector<std::string>{std::to_string(select->ColumnInt(0)), select->ColumnText(1),
                                        select->ColumnText(2),
                                        std::to_string(select->ColumnInt(3))};
    };
    server::ServerConfig config = TestServerConfig();
    config.db = file.string();

    StartServer(config);
    EXPECT_FALSE(SignsIn(id, std::string(64, 'd')));
    server_.reset();
    EXPECT_EQ(row(), (std::vector<std::string>{"0", salt, OldFormHash(salt + secret), "1"}))
        << "an old row keeps its form until it signs in, and is not an unused guest";

    StartServer(config);
    EXPECT_TRUE(SignsIn(id, secret));
    server_.reset();
    const std::vector<std::string> rehashed = row();
    // Form 0 was the old hash and 1 is the new one; the secret is hashed again under a new salt,
    // so both columns change.
    EXPECT_EQ(rehashed[0], "1");
    EXPECT_NE(rehashed[1], salt);
    EXPECT_EQ(rehashed[2], server::AccountStore::HashSecret(rehashed[1], secret));

    // A restarted server has just the stored row to go by, so this shows that the rewritten hash
    // works.
    StartServer(config);
    EXPECT_TRUE(SignsIn(id, secret));
    EXPECT_FALSE(SignsIn(id, std::string(64, 'd')));
    server_.reset();
    // Signing in again doesn't rehash a row that has the new form already: the salt is the same.
    EXPECT_EQ(row(), rehashed);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace tess::testing
