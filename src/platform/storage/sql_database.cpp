/*
 * Opens SQLite connections and runs compiled statements on them, each handle being released by its
 * owner's destructor. The ways of opening all end in OpenWith; Prepare then turns SQL into a
 * Statement, which is bound, stepped and read column by column. A failed bind or step sets a flag
 * that stops further stepping until Reset, so a chain of binds needs only one check at the end.
 * Statements must be destroyed before their connection, because sqlite3_close refuses while one is
 * left.
 */
#include "platform/storage/sql_database.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

namespace tess {

// The source is left holding null, which sqlite3_finalize ignores, so the handle is finalized only
// once.
SqlDatabase::Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      failed_(other.failed_) {}

SqlDatabase::Statement& SqlDatabase::Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Finalized before the pointer is overwritten, or the old statement would leak and keep
        // its connection from closing.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        failed_ = other.failed_;
    }
    return *this;
}

SqlDatabase::Statement::~Statement() { sqlite3_finalize(stmt_); }

// Parameter indexes start at 1, while the Column readers count from 0.
SqlDatabase::Statement& SqlDatabase::Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

SqlDatabase::Statement& SqlDatabase::Statement::Bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

SqlDatabase::Statement& SqlDatabase::Statement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may be
    // gone by the time of Step.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

SqlDatabase::Statement& SqlDatabase::Statement::BindBlob(int index, const void* data,
                                                         std::size_t size) {
    if (sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        failed_ = true;
    return *this;
}

SqlDatabase::Statement& SqlDatabase::Statement::BindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

bool SqlDatabase::Statement::Step() {
    if (failed_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed_ = true;
    return false;
}

bool SqlDatabase::Statement::Run() {
    while (Step()) {
    }
    return !failed_;
}

void SqlDatabase::Statement::Reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps bound values; once cleared, a parameter that is not bound again reads as
    // NULL.
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
}

std::int64_t SqlDatabase::Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double SqlDatabase::Statement::ColumnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string SqlDatabase::Statement::ColumnText(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    // Asked after the text, since converting to UTF-8 can change the byte count. SQL NULL comes
    // back as an empty string; ColumnIsNull tells the two apart.
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

bool SqlDatabase::Statement::ColumnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

namespace {

// A file name as an SQLite URI: every byte but unreserved ones and '/' percent-encoded, so
// no '?', '#' or '%' in a folder name can add parameters.
std::string FileUri(const std::filesystem::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    std::string uri = "file:";
    for (const char c : (ec ? file : absolute).string()) {
        // Unsigned, so that bytes above 0x7F cannot give a negative table index below. A space,
        // 0x20, splits into 2 and 0 and becomes "%20".
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '/' || u == '-' || u == '_' ||
                           u == '.' || u == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 0xF];
        }
    }
    return uri;
}

}  // namespace

std::unique_ptr<SqlDatabase> SqlDatabase::OpenWith(const std::string& name, int flags,
                                                   std::string* error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. A failed open
        // usually still yields a handle, which has to be closed too.
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // A locked database is retried for up to 2000 ms before a call gives SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    return std::unique_ptr<SqlDatabase>(new SqlDatabase(db));
}

std::unique_ptr<SqlDatabase> SqlDatabase::Open(const std::filesystem::path& file,
                                               std::string* error) {
    return OpenWith(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
}

std::unique_ptr<SqlDatabase> SqlDatabase::OpenReadOnly(const std::filesystem::path& file,
                                                       bool immutable, std::string* error) {
    // Added after the encoding, so this '?' still starts the parameters.
    const std::string uri = FileUri(file) + (immutable ? "?immutable=1" : "?mode=ro");
    return OpenWith(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, error);
}

std::unique_ptr<SqlDatabase> SqlDatabase::OpenInMemory() { return Open(":memory:", nullptr); }

SqlDatabase::~SqlDatabase() { sqlite3_close(db_); }

bool SqlDatabase::Exec(std::string_view sql) {
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<SqlDatabase::Statement> SqlDatabase::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in `sql` is compiled; text after it is ignored.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    return Statement(db_, stmt);
}

std::string SqlDatabase::LastError() const { return sqlite3_errmsg(db_); }

int SqlDatabase::LastErrorCode() const { return sqlite3_errcode(db_); }

bool SqlDatabase::SetCheckpointOnClose(bool enabled) {
    // The option turns checkpointing off, hence the inverted value: enabled passes 0.
    return sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, enabled ? 0 : 1, nullptr) ==
           SQLITE_OK;
}

}  // namespace tess
