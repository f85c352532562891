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

// Guest accounts in SQLite: player id, a random salt and SHA-256(salt ||
// secret). The secret itself is never stored or logged.
class AccountStore {
public:
    // `file` may be ":memory:".
    static std::unique_ptr<AccountStore> Open(const std::string& file, std::string& error);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // A fresh random id and secret; empty when the random source or the
    // database fails.
    std::optional<NewGuest> CreateGuest(std::int64_t now);
    // True when the id exists and the secret matches; records the sign-in.
    bool Verify(std::string_view player_id, std::string_view secret, std::int64_t now);
    std::optional<AccountRecord> Find(std::string_view player_id);

    // Writes between the two become durable together, with one disk flush. False when the
    // database refuses (a failed commit is rolled back).
    bool BeginBatch();
    bool CommitBatch();

    static std::string HashSecret(std::string_view salt_hex, std::string_view secret);

private:
    explicit AccountStore(std::unique_ptr<SqlDatabase> db);
    std::unique_ptr<SqlDatabase> db_;
};

}  // namespace tess::server
