#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tess {

// A thin RAII wrapper over one SQLite connection. Values reach SQL only through
// bound parameters, never by splicing text into a statement.
class SqlDatabase {
public:
    class Statement {
    public:
        Statement(Statement&&) noexcept;
        Statement& operator=(Statement&&) noexcept;
        ~Statement();

        Statement& Bind(int index, std::int64_t value);
        Statement& Bind(int index, double value);
        Statement& Bind(int index, std::string_view value);
        Statement& BindBlob(int index, const void* data, std::size_t size);
        Statement& BindNull(int index);

        // Advances to the next row; false when the statement is done or failed
        // (Failed() tells which).
        bool Step();
        // Runs to completion; true when it succeeded.
        bool Run();
        void Reset();
        bool Failed() const { return failed_; }

        std::int64_t ColumnInt(int column) const;
        double ColumnDouble(int column) const;
        std::string ColumnText(int column) const;
        bool ColumnIsNull(int column) const;

    private:
        friend class SqlDatabase;
        Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
        sqlite3* db_ = nullptr;
        sqlite3_stmt* stmt_ = nullptr;
        bool failed_ = false;
    };

    // Opens (and creates) the database file; empty when it cannot be opened.
    // `error` receives SQLite's message on failure.
    static std::unique_ptr<SqlDatabase> Open(const std::filesystem::path& file, std::string* error);
    // Opens an existing file for reading only; nothing is ever written to it or beside it.
    // `immutable` also promises SQLite that nobody changes the file meanwhile, which lets it
    // read a write-ahead-log store in a folder where its shared-memory file cannot be made.
    static std::unique_ptr<SqlDatabase> OpenReadOnly(const std::filesystem::path& file,
                                                     bool immutable, std::string* error);
    static std::unique_ptr<SqlDatabase> OpenInMemory();

    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;
    ~SqlDatabase();

    // Runs statements that take no parameters (schema, pragmas, BEGIN/COMMIT).
    bool Exec(std::string_view sql);
    // Empty when the SQL does not compile; LastError() says why.
    std::optional<Statement> Prepare(std::string_view sql);
    std::string LastError() const;
    // SQLite's primary result code of the last call that failed (SQLITE_BUSY,
    // SQLITE_NOTADB, ...), so callers can tell a locked file from a broken one.
    int LastErrorCode() const;
    // Closing normally folds the write-ahead log back into the file; off, the
    // file and its log are left exactly as they are (for a file being inspected).
    bool SetCheckpointOnClose(bool enabled);

private:
    explicit SqlDatabase(sqlite3* db) : db_(db) {}
    static std::unique_ptr<SqlDatabase> OpenWith(const std::string& name, int flags,
                                                 std::string* error);
    sqlite3* db_ = nullptr;
};

}  // namespace tess
