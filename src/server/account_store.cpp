/*
 * Keeps guest accounts in a SQL table that holds a random salt and a hash for each account, not
 * the secret itself. CreateGuest makes the id and secret, and Verify hashes a given secret again
 * with the stored salt to compare. BeginBatch and CommitBatch put one transaction around the calls
 * made between them on the same connection.
 */
#include "server/account_store.h"

#include "platform/storage/sql_database.h"
#include "server/secure_random.h"
#include "server/sha256.h"

namespace tess::server {

namespace {

constexpr std::size_t kPlayerIdBytes = 10;  // 20 hex characters
constexpr std::size_t kSecretBytes = 32;  // 256 bits: a salted hash is as strong as a slow KDF here
constexpr std::size_t kSaltBytes = 16;

// Equal-length comparison whose time does not depend on where the texts differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    // Differing bits pile up without an early exit: 'a' against 'c' leaves 0x02, which later equal
    // characters cannot clear.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::unique_ptr<AccountStore> AccountStore::Open(const std::string& file, std::string& error) {
    std::unique_ptr<SqlDatabase> db =
        file == ":memory:" ? SqlDatabase::OpenInMemory() : SqlDatabase::Open(file, &error);
    if (!db) {
        if (error.empty()) error = "cannot open the account database";
        return nullptr;
    }
    db->Exec("PRAGMA journal_mode=WAL");  // a file-less database keeps its own mode
    // An existing table is left as it is, so a column changed here does not reach older databases.
    if (!db->Exec("CREATE TABLE IF NOT EXISTS accounts ("
                  " player_id TEXT PRIMARY KEY,"
                  " salt TEXT NOT NULL,"
                  " secret_hash TEXT NOT NULL,"
                  " created_at INTEGER NOT NULL,"
                  " last_sign_in INTEGER NOT NULL DEFAULT 0)")) {
        error = "cannot create the accounts table: " + db->LastError();
        return nullptr;
    }
    return std::unique_ptr<AccountStore>(new AccountStore(std::move(db)));
}

AccountStore::AccountStore(std::unique_ptr<SqlDatabase> db) : db_(std::move(db)) {}

AccountStore::~AccountStore() = default;

// The salt goes in as its 32 hex characters, not as 16 raw bytes; changing that or the order would
// make stored secrets fail.
std::string AccountStore::HashSecret(std::string_view salt_hex, std::string_view secret) {
    Sha256 h;
    h.Update(salt_hex);
    h.Update(secret);
    const Sha256Digest digest = h.Finish();
    return ToHex(digest);
}

std::optional<NewGuest> AccountStore::CreateGuest(std::int64_t now) {
    auto insert = db_->Prepare(
        "INSERT OR IGNORE INTO accounts (player_id, salt, secret_hash, created_at) VALUES (?, ?, "
        "?, ?)");
    if (!insert) return std::nullopt;
    // An id clash is astronomically unlikely; a retry covers it anyway.
    for (int attempt = 0; attempt < 4; ++attempt) {
        NewGuest guest{SecureRandomHex(kPlayerIdBytes), SecureRandomHex(kSecretBytes)};
        const std::string salt = SecureRandomHex(kSaltBytes);
        if (guest.player_id.empty() || guest.secret.empty() || salt.empty()) return std::nullopt;
        insert->Reset();
        insert->Bind(1, guest.player_id)
            .Bind(2, salt)
            .Bind(3, HashSecret(salt, guest.secret))
            .Bind(4, now);
        if (!insert->Run()) return std::nullopt;
        // OR IGNORE inserts nothing on an id clash, so the new secret is tested against the row:
        // another guest's row fails and the loop tries a new id. Passing 0 as the time leaves
        // last_sign_in at 0.
        if (Find(guest.player_id) && Verify(guest.player_id, guest.secret, 0)) return guest;
    }
    return std::nullopt;
}

bool AccountStore::Verify(std::string_view player_id, std::string_view secret, std::int64_t now) {
    auto select = db_->Prepare("SELECT salt, secret_hash FROM accounts WHERE player_id = ?");
    if (!select) return false;
    select->Bind(1, player_id);
    if (!select->Step()) return false;
    const std::string salt = select->ColumnText(0);
    const std::string hash = select->ColumnText(1);
    if (!ConstantTimeEqual(HashSecret(salt, secret), hash)) return false;
    // The update's result is not checked, so a correct secret is accepted even if the time could
    // not be written.
    if (now > 0) {
        auto update = db_->Prepare("UPDATE accounts SET last_sign_in = ? WHERE player_id = ?");
        if (update) update->Bind(1, now).Bind(2, player_id).Run();
    }
    return true;
}

std::optional<AccountRecord> AccountStore::Find(std::string_view player_id) {
    auto select = db_->Prepare(
        "SELECT player_id, created_at, last_sign_in FROM accounts WHERE player_id = ?");
    if (!select) return std::nullopt;
    select->Bind(1, player_id);
    if (!select->Step()) return std::nullopt;
    return AccountRecord{select->ColumnText(0), select->ColumnInt(1), select->ColumnInt(2)};
}

bool AccountStore::BeginBatch() {
    // IMMEDIATE takes the write lock now, so a competing writer is met here and not halfway
    // through the batch.
    return db_->Exec("BEGIN IMMEDIATE");
}

bool AccountStore::CommitBatch() {
    if (db_->Exec("COMMIT")) return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    db_->Exec("ROLLBACK");
    return false;
}

}  // namespace tess::server
