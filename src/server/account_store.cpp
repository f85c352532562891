/*
 * Keeps guest accounts in one SQLite table, each with a random id, a salt and a hash of its
 * secret. Opening brings the table up to the current columns and counts the unused guests; from
 * then on each change adjusts that count, and it is taken afresh whenever work is rolled back or
 * fails midway. A guest is unused until it signs in on a connection other than its creator, and
 * only unused guests are ever deleted. Callers may group calls between BeginBatch and CommitBatch.
 */
#include "server/account_store.h"

#include <sodium.h>

#include <array>

#include "platform/storage/sql_database.h"
#include "server/secure_random.h"

namespace tess::server {

namespace {

constexpr std::size_t kPlayerIdBytes = 10;  // 20 hex characters
constexpr std::size_t kSecretBytes = 32;  // 256 bits: a salted hash is as strong as a slow KDF here
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// How long a statement waits for another connection's lock before it fails.
constexpr int kBusyTimeoutMs = 5;

// How a row's secret_hash was computed.
enum class HashForm : std::int64_t {
    // These numbers are stored in hash_form, whose default of 0 stands for this form, so they must
    // not change.
    Sha256OfSaltHexAndSecret = 0,  // rows written before the keyed hash
    KeyedBlake2b = 1,
};

// Columns older databases lack, with the defaults that describe their rows:
// the old hash, no known creating connection, in use (nothing to expire).
struct AddedColumn {
    // Compared with the column names the table reports; the definition has to begin with the same
    // name.
    const char* name;
    const char* definition;
};
// SQLite adds a NOT NULL column to an existing table only with a default that is not null, so each
// definition carries one.
constexpr std::array<AddedColumn, 3> kAddedColumns = {{
    {"hash_form", "hash_form INTEGER NOT NULL DEFAULT 0"},
    {"creator", "creator INTEGER NOT NULL DEFAULT 0"},
    {"in_use", "in_use INTEGER NOT NULL DEFAULT 1"},
}};

// The accounts table must exist already. Columns that are present are skipped, so a run that
// failed halfway is completed by the next one.
bool AddMissingColumns(SqlDatabase& db, std::string& error) {
    auto info = db.Prepare("SELECT name FROM pragma_table_info('accounts')");
    if (!info) {
        error = db.LastError();
        return false;
    }
    std::array<bool, kAddedColumns.size()> present{};
    while (info->Step()) {
        const std::string name = info->ColumnText(0);
        for (std::size_t i = 0; i < kAddedColumns.size(); ++i)
            present[i] = present[i] || name == kAddedColumns[i].name;
    }
    for (std::size_t i = 0; i < kAddedColumns.size(); ++i) {
        if (present[i]) continue;
        if (!db.Exec(std::string("ALTER TABLE accounts ADD COLUMN ") +
                     kAddedColumns[i].definition)) {
            error = "cannot add " + std::string(kAddedColumns[i].name) + ": " + db.LastError();
            return false;
        }
    }
    return true;
}

// Takes the salt as its hex text, where HashSecret decodes it to bytes. It has to stay this way or
// the old rows would no longer match.
std::string LegacyHash(std::string_view salt_hex, std::string_view secret) {
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(salt_hex.data()),
                              salt_hex.size());
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(secret.data()),
                              secret.size());
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state, digest.data());
    return ToHex(digest);
}

// Equal-length comparison whose time does not depend on where the texts differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    // An empty text never matches: HashSecret returns one for a salt it cannot decode, and that
    // must not count as a right secret.
    return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// One account row as read for a sign-in. Verify fills it by position, so the order of the fields
// matters.
struct AccountStore::Stored {
    std::string player_id;
    std::string salt;
    std::string hash;
    HashForm form = HashForm::KeyedBlake2b;
    std::uint64_t creator = 0;
    bool in_use = false;
};

std::unique_ptr<AccountStore> AccountStore::Open(const std::string& file, std::string& error) {
    if (!StartSecureRandom()) {
        error = "the crypto library cannot start";
        return nullptr;
    }
    std::unique_ptr<SqlDatabase> db =
        file == ":memory:" ? SqlDatabase::OpenInMemory() : SqlDatabase::Open(file, &error);
    if (!db) {
        // Opening in memory gives no reason of its own, so a general one is filled in.
        if (error.empty()) error = "cannot open the account database";
        return nullptr;
    }
    db->Exec("PRAGMA journal_mode=WAL");  // a file-less database keeps its own mode
    // The server is single-threaded: a database another process holds locked fails a
    // batch at once rather than stalling every peer.
    db->Exec("PRAGMA busy_timeout=" + std::to_string(kBusyTimeoutMs));
    // A new table gets the later columns the same way an old one does.
    if (!db->Exec("CREATE TABLE IF NOT EXISTS accounts ("
                  " player_id TEXT PRIMARY KEY,"
                  " salt TEXT NOT NULL,"
                  " secret_hash TEXT NOT NULL,"
                  " created_at INTEGER NOT NULL,"
                  " last_sign_in INTEGER NOT NULL DEFAULT 0)")) {
        error = "cannot create the accounts table: " + db->LastError();
        return nullptr;
    }
    // Must run before the index below, which names in_use, a column that CREATE TABLE leaves out.
    if (!AddMissingColumns(*db, error)) return nullptr;
    // A partial index holding only unused guests in order of age, which is what the expiry query
    // looks for.
    if (!db->Exec("CREATE INDEX IF NOT EXISTS unused_guests ON accounts (created_at)"
                  " WHERE in_use = 0")) {
        error = "cannot index the unused guests: " + db->LastError();
        return nullptr;
    }
    auto store = std::unique_ptr<AccountStore>(new AccountStore(std::move(db)));
    store->CountUnusedGuests();
    return store;
}

AccountStore::AccountStore(std::unique_ptr<SqlDatabase> db) : db_(std::move(db)) {}

AccountStore::~AccountStore() = default;

// Reads 0 if the query fails.
void AccountStore::CountUnusedGuests() {
    auto count = db_->Prepare("SELECT COUNT(*) FROM accounts WHERE in_use = 0");
    unused_guests_ = count && count->Step() ? count->ColumnInt(0) : 0;
}

// Uses the decoded salt as the BLAKE2b key and the secret's text as the message, giving 64 hex
// characters. The salt's 16 bytes are the shortest key in libsodium's recommended range.
std::string AccountStore::HashSecret(std::string_view salt_hex, std::string_view secret) {
    std::array<std::uint8_t, kSaltBytes> salt{};
    if (!FromHex(salt_hex, salt)) return {};
    std::array<std::uint8_t, kHashBytes> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                       salt.data(), salt.size());
    return ToHex(digest);
}

std::optional<NewGuest> AccountStore::CreateGuest(std::int64_t now, std::uint64_t connection) {
    auto insert = db_->Prepare(
        "INSERT OR IGNORE INTO accounts (player_id, salt, secret_hash, created_at, hash_form,"
        " creator, in_use) VALUES (?, ?, ?, ?, ?, ?, 0) RETURNING 1");
    if (!insert) return std::nullopt;
    // An id clash is astronomically unlikely; a retry covers it anyway.
    for (int attempt = 0; attempt < 4; ++attempt) {
        NewGuest guest{SecureRandomHex(kPlayerIdBytes), SecureRandomHex(kSecretBytes)};
        const std::string salt = SecureRandomHex(kSaltBytes);
        // An empty text means that the random source failed; no account may be made from it.
        if (guest.player_id.empty() || guest.secret.empty() || salt.empty()) return std::nullopt;
        insert->Reset();
        insert->Bind(1, guest.player_id)
            .Bind(2, salt)
            .Bind(3, HashSecret(salt, guest.secret))
            .Bind(4, now)
            .Bind(5, static_cast<std::int64_t>(HashForm::KeyedBlake2b))
            .Bind(6, static_cast<std::int64_t>(connection));
        // On a clash the insert is ignored and returns no row. Step is false after an error too,
        // so Failed has to tell the two apart before another id is tried.
        const bool inserted = insert->Step();  // a row back only when the id was free
        if (insert->Failed()) return std::nullopt;
        if (inserted) {
            // Counted before any commit; CommitBatch counts again if the batch is undone.
            ++unused_guests_;
            return guest;
        }
    }
    return std::nullopt;
}

bool AccountStore::Matches(const Stored& row, std::string_view secret) const {
    switch (row.form) {
        case HashForm::KeyedBlake2b:
            return ConstantTimeEqual(HashSecret(row.salt, secret), row.hash);
        case HashForm::Sha256OfSaltHexAndSecret:
            return ConstantTimeEqual(LegacyHash(row.salt, secret), row.hash);
    }
    // Reached when the stored number is neither known form, as the cast in Verify does not check
    // it.
    return false;
}

bool AccountStore::Verify(std::string_view player_id, std::string_view secret, std::int64_t now,
                          std::uint64_t connection) {
    auto select = db_->Prepare(
        "SELECT salt, secret_hash, hash_form, creator, in_use FROM accounts WHERE player_id = ?");
    if (!select) return false;
    select->Bind(1, player_id);
    if (!select->Step()) return false;
    // The creator tag was stored as a signed number; casting it back restores the same 64 bits, so
    // large tags still compare equal.
    const Stored row{std::string(player_id),
                     select->ColumnText(0),
                     select->ColumnText(1),
                     static_cast<HashForm>(select->ColumnInt(2)),
                     static_cast<std::uint64_t>(select->ColumnInt(3)),
                     select->ColumnInt(4) != 0};
    if (!Matches(row, secret)) return false;
    // A right secret is not enough: if the sign-in cannot be written, it is not accepted.
    return RecordSignIn(row, secret, now, connection);
}

bool AccountStore::RecordSignIn(const Stored& row, std::string_view secret, std::int64_t now,
                                std::uint64_t connection) {
    std::string salt = row.salt;
    std::string hash = row.hash;
    HashForm form = row.form;
    // The plain secret is at hand only during a sign-in, so this is where an old row can move to
    // the keyed hash.
    if (form != HashForm::KeyedBlake2b) {
        // Without a fresh salt the row keeps its old form until the next sign-in.
        std::string new_salt = SecureRandomHex(kSaltBytes);
        std::string new_hash = HashSecret(new_salt, secret);
        if (!new_hash.empty()) {
            salt = std::move(new_salt);
            hash = std::move(new_hash);
            form = HashForm::KeyedBlake2b;
        }
    }
    // A guest created under tag 7 stays unused when tag 7 signs in and becomes used when tag 9
    // does. Once used, it never goes back.
    const bool in_use = row.in_use || row.creator != connection;
    auto update = db_->Prepare(
        "UPDATE accounts SET last_sign_in = ?, in_use = ?, salt = ?, secret_hash = ?,"
        " hash_form = ? WHERE player_id = ?");
    if (!update) return false;
    update->Bind(1, now)
        .Bind(2, std::int64_t{in_use})
        .Bind(3, salt)
        .Bind(4, hash)
        .Bind(5, static_cast<std::int64_t>(form))
        .Bind(6, row.player_id);
    if (!update->Run()) return false;
    // Only the step from unused to used lowers the count, and only after the update has succeeded.
    if (in_use && !row.in_use) --unused_guests_;
    return true;
}

// None means either no such account or a failed query.
std::optional<AccountRecord> AccountStore::Find(std::string_view player_id) {
    auto select = db_->Prepare(
        "SELECT player_id, created_at, last_sign_in FROM accounts WHERE player_id = ?");
    if (!select) return std::nullopt;
    select->Bind(1, player_id);
    if (!select->Step()) return std::nullopt;
    return AccountRecord{select->ColumnText(0), select->ColumnInt(1), select->ColumnInt(2)};
}

// Deletes the oldest first; with max_rows at 500, a backlog of 1200 takes three calls. The limit
// sits in a subquery because a standard SQLite build has no LIMIT on DELETE itself.
int AccountStore::DeleteUnusedGuests(std::int64_t created_before, int max_rows) {
    auto remove = db_->Prepare(
        "DELETE FROM accounts WHERE rowid IN (SELECT rowid FROM accounts"
        " WHERE in_use = 0 AND created_at < ? ORDER BY created_at LIMIT ?) RETURNING 1");
    if (!remove) return 0;
    remove->Bind(1, created_before).Bind(2, std::int64_t{max_rows});
    int deleted = 0;
    while (remove->Step()) ++deleted;
    // After an error the rows stepped through may not be gone, so the table is counted instead of
    // subtracting.
    if (remove->Failed())
        CountUnusedGuests();
    else
        unused_guests_ -= deleted;
    return deleted;
}

bool AccountStore::BeginBatch() {
    // IMMEDIATE takes the write lock now, so another process's lock shows before any request has
    // run, not in the middle of the batch.
    return db_->Exec("BEGIN IMMEDIATE");
}

bool AccountStore::CommitBatch() {
    if (db_->Exec("COMMIT")) return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    db_->Exec("ROLLBACK");
    CountUnusedGuests();  // what the batch added or used is undone
    return false;
}

}  // namespace tess::server
