#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tess {
class SqlDatabase;
}

namespace tess::server {

struct NewGuest {
    std::string player_id;
    std::string secret;  // handed to the client once; only its salted hash is kept
};

struct AccountRecord {
    std::string player_id;
    std::int64_t created_at = 0;
    std::int64_t last_sign_in = 0;
};

// Guest accounts in SQLite: player id, a random salt and a keyed BLAKE2b hash
// of the secret under that salt. The secret itself is never stored or logged.
// Rows from before keep their SHA-256(salt hex ‖ secret) until their next
// sign-in rehashes them.
//
// A guest is *unused* until it signs in on a connection other than the one
// that created it; unused guests are counted and can be expired.
class AccountStore {
public:
    // `file` may be ":memory:". Adds what older databases lack.
    static std::unique_ptr<AccountStore> Open(const std::string& file, std::string& error);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // A fresh random id and secret, created by `connection` (any number that
    // tells connections apart); empty when the random source or the database fails.
    std::optional<NewGuest> CreateGuest(std::int64_t now, std::uint64_t connection);
    // True when the id exists and the secret matches; records the sign-in.
    bool Verify(std::string_view player_id, std::string_view secret, std::int64_t now,
                std::uint64_t connection);
    std::optional<AccountRecord> Find(std::string_view player_id);

    std::int64_t UnusedGuests() const { return unused_guests_; }
    // Deletes up to `max_rows` unused guests created before `created_before`; how many went.
    int DeleteUnusedGuests(std::int64_t created_before, int max_rows);

    // Writes between the two become durable together, with one disk flush. False when the
    // database refuses (a failed commit is rolled back).
    bool BeginBatch();
    bool CommitBatch();

    // The stored form of `secret` under a salt of 32 hex digits; empty for another salt.
    static std::string HashSecret(std::string_view salt_hex, std::string_view secret);

private:
    struct Stored;

    explicit AccountStore(std::unique_ptr<SqlDatabase> db);
    bool Matches(const Stored& row, std::string_view secret) const;
    bool RecordSignIn(const Stored& row, std::string_view secret, std::int64_t now,
                      std::uint64_t connection);
    void CountUnusedGuests();

    std::unique_ptr<SqlDatabase> db_;
    std::int64_t unused_guests_ = 0;
};

}  // namespace tess::server
