#include "platform/storage/prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/text_clean.h"
#include "platform/storage/sql_database.h"

namespace tess {

namespace fs = std::filesystem;

// Statements are declared after the connection so they are finalized first.
struct Prefs::Backend {
    std::unique_ptr<SqlDatabase> db;
    SqlDatabase::Statement upsert;
    SqlDatabase::Statement erase;
};

namespace {

// Marks the file as ours, so another program's database is never mistaken for
// an empty store and written into.
constexpr std::int64_t kApplicationId = 0x54657373;
constexpr std::int64_t kSchemaVersion = 1;

enum class ValueType : std::int64_t { Int = 0, Float = 1, String = 2 };

// The value column has no declared type, so every value keeps the storage
// class it was written with and loading can check it.
constexpr std::string_view kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

// Beyond this many moved-aside stores something is badly wrong; give up
// instead of scanning names forever.
constexpr int kMaxAsideNames = 1000;

struct OpenError {
    std::string reason;
    // Another connection holds the file: it is fine, just not ours right now.
    bool busy = false;
    // The file could not be reached (permissions, a full or failing disk): nothing says it
    // is broken, so it stays where it is.
    bool unavailable = false;
};

bool IsEnvironmentError(int code) {
    return code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_IOERR ||
           code == SQLITE_FULL || code == SQLITE_PERM || code == SQLITE_NOMEM ||
           code == SQLITE_AUTH || code == SQLITE_NOLFS;
}

OpenError DbError(const SqlDatabase& db, std::string_view what) {
    const int code = db.LastErrorCode();
    return {std::string(what) + ": " + db.LastError(), code == SQLITE_BUSY || code == SQLITE_LOCKED,
            IsEnvironmentError(code)};
}

std::optional<std::int64_t> QueryInt(SqlDatabase& db, std::string_view sql, OpenError& error) {
    auto statement = db.Prepare(sql);
    if (!statement || !statement->Step()) {
        error = DbError(db, sql);
        return std::nullopt;
    }
    return statement->ColumnInt(0);
}

std::optional<std::string> QueryText(SqlDatabase& db, std::string_view sql, OpenError& error) {
    auto statement = db.Prepare(sql);
    if (!statement || !statement->Step()) {
        error = DbError(db, sql);
        return std::nullopt;
    }
    return statement->ColumnText(0);
}

struct Header {
    std::int64_t application_id = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;

    bool Empty() const { return application_id == 0 && version == 0 && objects == 0; }
    bool Ours() const { return application_id == kApplicationId && version == kSchemaVersion; }
};

// Reads only, so a file that turns out not to be ours is moved aside unchanged.
std::optional<Header> ReadHeader(SqlDatabase& db, OpenError& error) {
    const auto application_id = QueryInt(db, "PRAGMA application_id", error);
    if (!application_id) return std::nullopt;
    const auto version = QueryInt(db, "PRAGMA user_version", error);
    if (!version) return std::nullopt;
    const auto objects = QueryInt(db, "SELECT count(*) FROM sqlite_master", error);
    if (!objects) return std::nullopt;
    return Header{*application_id, *version, *objects};
}

bool CheckHeader(const Header& header, OpenError& error) {
    if (header.Empty() || header.Ours()) return true;
    error = {"not a preference store (application id " + std::to_string(header.application_id) +
             ", version " + std::to_string(header.version) + ")"};
    return false;
}

bool CheckIntegrity(SqlDatabase& db, OpenError& error) {
    const auto verdict = QueryText(db, "PRAGMA quick_check", error);
    if (!verdict) return false;
    if (*verdict == "ok") return true;
    error = {"damaged: " + verdict->substr(0, verdict->find('\n'))};
    return false;
}

// WAL: a commit appends to the log and becomes visible all at once, and a
// crash mid-write leaves the torn tail of the log to be ignored on the next
// open. synchronous=NORMAL: in WAL mode a transaction is in the log (the OS's
// file cache) when COMMIT returns, so it survives a crash or kill -9 of the
// process; only a power cut or OS crash can lose the last few commits, and
// even that never corrupts the file. FULL would add an fsync to every frame
// that changes a preference, on the game's main thread.
bool UseWriteAheadLog(SqlDatabase& db, Log& log, OpenError& error) {
    const auto mode = QueryText(db, "PRAGMA journal_mode=WAL", error);
    if (!mode) return false;
    if (*mode != "wal") {
        // The rollback journal still gives atomic, crash-safe commits; only slower.
        log.Error("Prefs: write-ahead log unavailable, journal mode is " + *mode);
    }
    if (!db.Exec("PRAGMA synchronous=NORMAL")) {
        error = DbError(db, "PRAGMA synchronous");
        return false;
    }
    return true;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
    path += suffix;
    return path;
}

// SQLite's companion files go along with the store: a stale log left beside a
// fresh store would be replayed into it.
constexpr std::string_view kCompanionSuffixes[] = {"", "-wal", "-shm", "-journal"};

bool AnyExists(const fs::path& file) {
    for (const auto suffix : kCompanionSuffixes) {
        if (Exists(WithSuffix(file, suffix))) return true;
    }
    return false;
}

// Renames the store and its companions to the first free "<file>.broken-<n>";
// never replaces or deletes a file.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    if (!AnyExists(file)) {
        error = "nothing to move at " + file.string();
        return std::nullopt;
    }
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        const fs::path target = WithSuffix(file, ".broken-" + std::to_string(n));
        if (AnyExists(target)) continue;
        for (const auto suffix : kCompanionSuffixes) {
            const fs::path from = WithSuffix(file, suffix);
            if (!Exists(from)) continue;
            std::error_code ec;
            fs::rename(from, WithSuffix(target, suffix), ec);
            if (ec) {
                error = "cannot rename " + from.string() + ": " + ec.message();
                return std::nullopt;
            }
        }
        return target;
    }
    error = "no free name for " + file.string() + ".broken-<n>";
    return std::nullopt;
}

// Whether this process may change the store: its folder takes new files (SQLite's log and
// journal) and the store and its companions, where they exist, take writes.
bool Writable(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    for (const auto suffix : kCompanionSuffixes) {
        const fs::path path = WithSuffix(file, suffix);
        if (Exists(path) && ::access(path.c_str(), W_OK) != 0) return false;
    }
    return true;
}

}  // namespace

// Opening, checking and loading a store; nested so it can build the private parts.
struct Prefs::Loader {
    static std::unique_ptr<Prefs> TryOpen(const fs::path& file, Log& log, OpenError& error);
    static std::unique_ptr<Prefs> OpenReadOnly(const fs::path& file, Log& log);
    static std::optional<Entries> ReadOnlyEntries(const fs::path& file, Log& log, bool immutable,
                                                  OpenError& error);
    static std::unique_ptr<Prefs> InMemory(Log* log, Entries entries = {});

    static bool CreateSchema(SqlDatabase& db, Entries& entries, Log* log, OpenError& error);
    static bool LoadEntries(SqlDatabase& db, Entries& entries, Log* log, OpenError& error);
    // The row's value, or empty with what is wrong with it.
    static std::optional<Value> RowValue(const SqlDatabase::Statement& row, std::string& problem);
    template <class T>
    static std::optional<Value> Of(T value);
    static std::unique_ptr<Backend> MakeBackend(std::unique_ptr<SqlDatabase> db, OpenError& error);
};

std::unique_ptr<Prefs> Prefs::Loader::TryOpen(const fs::path& file, Log& log, OpenError& error) {
    std::string message;
    auto db = SqlDatabase::Open(file, &message);
    if (!db) {
        error = {"cannot open: " + message, false, true};
        return nullptr;
    }
    // Until the file is known to be a store, closing must not write to it.
    db->SetCheckpointOnClose(false);
    const auto header = ReadHeader(*db, error);
    if (!header || !CheckHeader(*header, error) || !CheckIntegrity(*db, error)) return nullptr;
    Entries entries;
    if (!header->Empty() && !LoadEntries(*db, entries, &log, error)) return nullptr;
    if (!UseWriteAheadLog(*db, log, error)) return nullptr;
    if (header->Empty() && !CreateSchema(*db, entries, &log, error)) return nullptr;
    db->SetCheckpointOnClose(true);
    auto backend = MakeBackend(std::move(db), error);
    if (!backend) return nullptr;
    return std::unique_ptr<Prefs>(new Prefs(std::move(backend), std::move(entries), &log));
}

// Reads a store this process may not change. Opened read-only, nothing is written to the
// file or beside it, and a store that cannot be read is left where it is.
std::unique_ptr<Prefs> Prefs::Loader::OpenReadOnly(const fs::path& file, Log& log) {
    const std::string not_kept = "; changes to the preferences will not be kept after this run";
    if (!Exists(file)) {
        log.Error("Prefs: " + file.string() + " cannot be created (read-only folder)" + not_kept);
        return InMemory(&log);
    }
    OpenError error;
    auto entries = ReadOnlyEntries(file, log, false, error);
    // A write-ahead-log store needs a shared-memory file beside it, which a read-only folder
    // cannot take; immutable mode reads the file alone.
    if (!entries) entries = ReadOnlyEntries(file, log, true, error);
    if (!entries) {
        log.Error("Prefs: cannot read " + file.string() + " (" + error.reason +
                  "); it is left as it is" + not_kept);
        return InMemory(&log);
    }
    log.Error("Prefs: " + file.string() + " is read-only" + not_kept);
    return InMemory(&log, std::move(*entries));
}

std::optional<Prefs::Entries> Prefs::Loader::ReadOnlyEntries(const fs::path& file, Log& log,
                                                             bool immutable, OpenError& error) {
    std::string message;
    auto db = SqlDatabase::OpenReadOnly(file, immutable, &message);
    if (!db) {
        error = {"cannot open: " + message};
        return std::nullopt;
    }
    const auto header = ReadHeader(*db, error);
    if (!header || !CheckHeader(*header, error)) return std::nullopt;
    Entries entries;
    if (header->Empty()) return entries;
    if (!CheckIntegrity(*db, error) || !LoadEntries(*db, entries, &log, error)) return std::nullopt;
    return entries;
}

std::unique_ptr<Prefs> Prefs::Loader::InMemory(Log* log, Entries entries) {
    auto db = SqlDatabase::OpenInMemory();
    Entries none;
    OpenError error;
    std::unique_ptr<Backend> backend;
    // Without even an in-memory database the map alone still serves the game.
    if (db && CreateSchema(*db, none, log, error)) backend = MakeBackend(std::move(db), error);
    return std::unique_ptr<Prefs>(new Prefs(std::move(backend), std::move(entries), log));
}

// Looks again inside the write transaction: another instance of the game may
// have created the store since the first look.
bool Prefs::Loader::CreateSchema(SqlDatabase& db, Entries& entries, Log* log, OpenError& error) {
    if (!db.Exec("BEGIN IMMEDIATE")) {
        error = DbError(db, "BEGIN");
        return false;
    }
    bool ok = false;
    if (const auto header = ReadHeader(db, error); header && CheckHeader(*header, error)) {
        if (header->Empty()) {
            ok = db.Exec(kCreateTable) &&
                 db.Exec("PRAGMA application_id=" + std::to_string(kApplicationId)) &&
                 db.Exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
            if (!ok) error = DbError(db, "creating the store");
        } else {
            ok = LoadEntries(db, entries, log, error);
        }
    }
    if (ok && db.Exec("COMMIT")) return true;
    if (ok) error = DbError(db, "COMMIT");
    db.Exec("ROLLBACK");
    return false;
}

// Rows are checked one by one: a row this build cannot use (a bad key, an unknown type, a
// value of the wrong kind or out of range) is left out and logged, and the rest is kept.
// Values are never logged, since the store holds the guest secret.
bool Prefs::Loader::LoadEntries(SqlDatabase& db, Entries& entries, Log* log, OpenError& error) {
    auto rows = db.Prepare("SELECT key, type, value, typeof(value), typeof(key) FROM prefs");
    if (!rows) {
        error = DbError(db, "reading the store");
        return false;
    }
    while (rows->Step()) {
        std::string problem = "the key is not text";
        auto value = rows->ColumnText(4) == "text" ? RowValue(*rows, problem) : std::nullopt;
        if (!value) {
            if (log) {
                log->Error("Prefs: left out the stored value of " +
                           QuotedForMessage(rows->ColumnText(0), 64) + " (" + problem + ")");
            }
            continue;
        }
        entries.insert_or_assign(rows->ColumnText(0), Entry{std::move(*value)});
    }
    if (rows->Failed()) {
        error = DbError(db, "reading the store");
        return false;
    }
    return true;
}

// Built in place: through a temporary variant, GCC 12 with the sanitizers takes the string
// alternative, never held, for read uninitialised.
template <class T>
std::optional<Prefs::Value> Prefs::Loader::Of(T value) {
    return std::optional<Value>(std::in_place, std::in_place_type<T>, std::move(value));
}

// Column 1 is the type tag, column 2 the value and column 3 its storage class;
// only what Commit writes is valid.
std::optional<Prefs::Value> Prefs::Loader::RowValue(const SqlDatabase::Statement& row,
                                                    std::string& problem) {
    const std::int64_t tag = row.ColumnInt(1);
    const std::string storage = row.ColumnText(3);
    const char* tag_name = nullptr;
    const char* wanted = nullptr;
    switch (static_cast<ValueType>(tag)) {
        case ValueType::Int:
            tag_name = "int";
            wanted = "integer";
            break;
        case ValueType::Float:
            // SQLite stores a NaN as NULL.
            if (storage == "null") return Of<float>(std::numeric_limits<float>::quiet_NaN());
            tag_name = "float";
            wanted = "real";
            break;
        case ValueType::String:
            tag_name = "string";
            wanted = "text";
            break;
    }
    if (!wanted) {
        problem = "unknown type " + std::to_string(tag);
        return std::nullopt;
    }
    if (storage != wanted) {
        problem = std::string(tag_name) + " tagged, stored as " + storage;
        return std::nullopt;
    }
    if (static_cast<ValueType>(tag) == ValueType::String) return Of<std::string>(row.ColumnText(2));
    if (static_cast<ValueType>(tag) == ValueType::Int) {
        const std::int64_t value = row.ColumnInt(2);
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return Of<int>(static_cast<int>(value));
        problem = "integer out of 32-bit range";
        return std::nullopt;
    }
    const double value = row.ColumnDouble(2);
    if (!std::isfinite(value) || std::abs(value) <= std::numeric_limits<float>::max())
        return Of<float>(static_cast<float>(value));
    problem = "number out of float range";
    return std::nullopt;
}

std::unique_ptr<Prefs::Backend> Prefs::Loader::MakeBackend(std::unique_ptr<SqlDatabase> db,
                                                           OpenError& error) {
    auto upsert = db->Prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
    auto erase = db->Prepare("DELETE FROM prefs WHERE key = ?1");
    if (!upsert || !erase) {
        error = DbError(*db, "preparing statements");
        return nullptr;
    }
    return std::make_unique<Backend>(Backend{std::move(db), std::move(*upsert), std::move(*erase)});
}

std::unique_ptr<Prefs> Prefs::Open(const fs::path& file, Log& log) {
    const std::string memory_only = "; this session's preferences are kept in memory only";
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        log.Error("Prefs: cannot create " + file.parent_path().string() + ": " + ec.message() +
                  memory_only);
        return Loader::InMemory(&log);
    }
    if (!Writable(file)) return Loader::OpenReadOnly(file, log);
    OpenError error;
    if (auto prefs = Loader::TryOpen(file, log, error)) return prefs;
    if (error.busy) {
        // Another instance of the game holds the store: it is not broken, so
        // it must not be moved aside.
        log.Error("Prefs: " + file.string() + " is in use (" + error.reason + ")" + memory_only);
        return Loader::InMemory(&log);
    }
    if (error.unavailable || !AnyExists(file)) {
        log.Error("Prefs: cannot use " + file.string() + " (" + error.reason + ")" + memory_only);
        return Loader::InMemory(&log);
    }
    log.Error("Prefs: cannot read " + file.string() + " (" + error.reason + ")");
    std::string move_error;
    const auto aside = MoveAside(file, move_error);
    if (!aside) {
        log.Error("Prefs: " + move_error + memory_only);
        return Loader::InMemory(&log);
    }
    log.Error("Prefs: moved the unreadable store to " + aside->string() +
              " and started with defaults");
    if (auto prefs = Loader::TryOpen(file, log, error)) return prefs;
    log.Error("Prefs: cannot create " + file.string() + " (" + error.reason + ")" + memory_only);
    return Loader::InMemory(&log);
}

std::unique_ptr<Prefs> Prefs::InMemory() {
    return Loader::InMemory(nullptr);
}

Prefs::Prefs(std::unique_ptr<Backend> backend, Entries entries, Log* log)
    : backend_(std::move(backend)), entries_(std::move(entries)), log_(log) {}

Prefs::~Prefs() {
    Commit();
}

const Prefs::Value* Prefs::Find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
}

int Prefs::GetInt(std::string_view key, int def) const {
    const Value* value = Find(key);
    const int* held = value ? std::get_if<int>(value) : nullptr;
    return held ? *held : def;
}

float Prefs::GetFloat(std::string_view key, float def) const {
    const Value* value = Find(key);
    const float* held = value ? std::get_if<float>(value) : nullptr;
    return held ? *held : def;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    const Value* value = Find(key);
    const std::string* held = value ? std::get_if<std::string>(value) : nullptr;
    return held ? *held : std::string(def);
}

bool Prefs::HasKey(std::string_view key) const {
    const Value* value = Find(key);
    return value && !std::holds_alternative<std::monostate>(*value);
}

Prefs::Node& Prefs::Slot(std::string_view key) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) return *it;
    return *entries_.emplace(std::string(key), Entry{}).first;
}

void Prefs::MarkDirty(Node& node) {
    if (node.second.dirty) return;
    node.second.dirty = true;
    dirty_.push_back(&node);
}

void Prefs::SetInt(std::string_view key, int value) {
    Node& node = Slot(key);
    if (const int* held = std::get_if<int>(&node.second.value); held && *held == value) return;
    node.second.value = value;
    MarkDirty(node);
}

void Prefs::SetFloat(std::string_view key, float value) {
    Node& node = Slot(key);
    // Bitwise: NaN over NaN is no change, -0 over 0 is one.
    if (const float* held = std::get_if<float>(&node.second.value);
        held && std::bit_cast<std::uint32_t>(*held) == std::bit_cast<std::uint32_t>(value))
        return;
    node.second.value = value;
    MarkDirty(node);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Node& node = Slot(key);
    if (const std::string* held = std::get_if<std::string>(&node.second.value);
        held && *held == value)
        return;
    node.second.value = std::string(value);
    MarkDirty(node);
}

void Prefs::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    if (it == entries_.end() || std::holds_alternative<std::monostate>(it->second.value)) return;
    it->second.value = std::monostate{};
    MarkDirty(*it);
}

void Prefs::DeleteAll() {
    if (entries_.empty()) return;
    dirty_.clear();
    entries_.clear();
    wipe_pending_ = true;
}

bool Prefs::Commit() {
    if (!HasPendingChanges()) return true;
    std::string error;
    if (backend_ && !WriteChanges(error)) {
        // The engine commits every frame that changes something: say it once
        // per run of failures, not once per frame.
        if (!commit_failing_ && log_) log_->Error("Prefs: commit failed, will retry: " + error);
        commit_failing_ = true;
        return false;
    }
    if (commit_failing_ && log_) log_->Info("Prefs: commit succeeded again");
    commit_failing_ = false;
    MarkCommitted();
    return true;
}

bool Prefs::WriteChanges(std::string& error) {
    SqlDatabase& db = *backend_->db;
    if (!db.Exec("BEGIN IMMEDIATE")) {
        error = db.LastError();
        return false;
    }
    bool ok = !wipe_pending_ || db.Exec("DELETE FROM prefs");
    for (std::size_t i = 0; ok && i < dirty_.size(); ++i) ok = WriteNode(*dirty_[i]);
    if (ok && db.Exec("COMMIT")) return true;
    error = db.LastError();
    db.Exec("ROLLBACK");
    return false;
}

bool Prefs::WriteNode(const Node& node) {
    const Value& value = node.second.value;
    if (std::holds_alternative<std::monostate>(value)) {
        auto& erase = backend_->erase;
        const bool ok = erase.Bind(1, std::string_view(node.first)).Run();
        erase.Reset();
        return ok;
    }
    auto& upsert = backend_->upsert;
    upsert.Bind(1, std::string_view(node.first));
    if (const int* number = std::get_if<int>(&value)) {
        upsert.Bind(2, static_cast<std::int64_t>(ValueType::Int));
        upsert.Bind(3, static_cast<std::int64_t>(*number));
    } else if (const float* real = std::get_if<float>(&value)) {
        upsert.Bind(2, static_cast<std::int64_t>(ValueType::Float));
        upsert.Bind(3, static_cast<double>(*real));
    } else {
        upsert.Bind(2, static_cast<std::int64_t>(ValueType::String));
        upsert.Bind(3, std::string_view(std::get<std::string>(value)));
    }
    const bool ok = upsert.Run();
    upsert.Reset();
    return ok;
}

void Prefs::MarkCommitted() {
    for (Node* node : dirty_) {
        if (std::holds_alternative<std::monostate>(node->second.value)) {
            entries_.erase(entries_.find(node->first));
        } else {
            node->second.dirty = false;
        }
    }
    dirty_.clear();
    wipe_pending_ = false;
}

}  // namespace tess
