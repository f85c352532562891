/*
 * Checks a preference store kept in an SQLite file by driving it through its own interface and
 * then looking at the file, its write-ahead log and the logged lines from outside. Most tests
 * write in an inner scope, let the store object close, and open the file again, so that what is
 * read comes from disk and not from memory. Helpers build damaged, foreign, locked or read-only
 * files, and the tests state whether such a file is read, moved aside or left in place. The file
 * tests share a fixture whose temp folder and log live for one test.
 */
#include "platform/storage/prefs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/prefs_test_support.h"
#include "platform/storage/sql_database.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

using Stored = std::variant<int, float, std::string>;

// One preference to write and later expect back. The type held by the variant chooses the setter
// and getter, so 0 and 0.0f are different cases.
struct KeyValue {
    std::string key;
    Stored value;
};

// At most one branch runs, because get_if returns null for each type the variant does not hold.
void Store(Prefs& prefs, const KeyValue& entry) {
    if (const int* number = std::get_if<int>(&entry.value)) prefs.SetInt(entry.key, *number);
    if (const float* real = std::get_if<float>(&entry.value)) prefs.SetFloat(entry.key, *real);
    if (const auto* text = std::get_if<std::string>(&entry.value))
        prefs.SetString(entry.key, *text);
}

// The ASSERT leaves only this helper when the key is missing, so the caller's loop goes on to its
// next entry. The defaults passed to the getters differ from the values in the tables, so a getter
// that falls back to its default is noticed.
void ExpectStored(const Prefs& prefs, const KeyValue& entry) {
    SCOPED_TRACE("key " + entry.key);
    ASSERT_TRUE(prefs.HasKey(entry.key));
    if (const int* number = std::get_if<int>(&entry.value)) {
        EXPECT_EQ(prefs.GetInt(entry.key, -99), *number);
    } else if (const float* real = std::get_if<float>(&entry.value)) {
        const float read = prefs.GetFloat(entry.key, -99.0f);
        if (std::isnan(*real)) {
            EXPECT_TRUE(std::isnan(read));
        } else {
            // Compares bits because -0.0f == 0.0f holds, and a lost sign would pass an ordinary
            // comparison. NaN is handled apart, since its exact bits are not required to survive.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(*real));
        }
    } else {
        EXPECT_EQ(prefs.GetString(entry.key, "<default>"), std::get<std::string>(entry.value));
    }
}

// Reads through a connection of its own, so it sees only committed rows and also those no test
// asks for by key. A query that cannot be prepared or stepped gives -1, which matches no expected
// count.
std::int64_t CountRows(const fs::path& file) {
    auto db = SqlDatabase::Open(file, nullptr);
    auto count = db->Prepare("SELECT count(*) FROM prefs");
    return count && count->Step() ? count->ColumnInt(0) : -1;
}

class PrefsFileTest : public ::testing::Test {
protected:
    // Each call adds to the same log_, so Errors() sums over all the opens of a test.
    std::unique_ptr<Prefs> Open() { return Prefs::Open(file_, log_); }

    int Errors() const {
        int errors = 0;
        for (const auto& line : log_.Lines()) errors += line.level == Log::Level::Error;
        return errors;
    }

    // Must stay declared before file_, whose initializer uses it. Being a member, it is also
    // destroyed after the locals of a test body, so stores opened there are closed before the
    // folder is removed.
    test::TempDir dir_;
    // The "saves" folder does not exist at first, so opening the store has to create it. Tests
    // that write the file directly must create the folder themselves.
    fs::path file_ = dir_.Path() / "saves" / "prefs.db";
    Log log_;
};

TEST_F(PrefsFileTest, ValuesSurviveReopen) {
    const std::vector<KeyValue> table = {
        {"Zero", 0},
        {"TotalCoins", -1},
        {"IntMax", std::numeric_limits<int>::max()},
        {"IntMin", std::numeric_limits<int>::min()},
        {"SensX", 0.1f},
        {"NegativeZero", -0.0f},
        {"Denormal", std::numeric_limits<float>::denorm_min()},
        {"FloatMax", std::numeric_limits<float>::max()},
        {"Infinity", std::numeric_limits<float>::infinity()},
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
        {"Empty", std::string()},
        {"TheName", std::string("Zoë ✓")},
        {"EmbeddedNul", std::string("a\0b", 3)},
        {"Long", std::string(100000, 'x')},
        {"3|1ParkSpot", std::string(R"({"VehParked":"Car","TheType":0})")},
    };
    {
        // This scope ends before the second Open, so the values checked below cannot come from
        // this object's memory.
        auto prefs = Open();
        for (const auto& entry : table) Store(*prefs, entry);
        EXPECT_TRUE(prefs->Commit());
    }
    const auto prefs = Open();
    for (const auto& entry : table) ExpectStored(*prefs, entry);
    EXPECT_EQ(Errors(), 0);
}

// Follows one file through three openings: the first leaves A, C, D and Pending, the second wipes
// them and writes AfterWipe, and the third must find that one row.
TEST_F(PrefsFileTest, DeletesAndPendingWritesSurviveReopen) {
    {
        auto prefs = Open();
        for (const char* key : {"A", "B", "C", "D"}) prefs->SetInt(key, 1);
        prefs->Commit();
        prefs->DeleteKey("B");
        prefs->DeleteKey("C");
        prefs->SetString("C", "back");  // deleted and written again in one frame
        prefs->Commit();
        prefs->SetInt("Pending", 7);  // never committed by hand: destruction does it
    }
    {
        auto prefs = Open();
        EXPECT_TRUE(prefs->HasKey("A"));
        EXPECT_FALSE(prefs->HasKey("B"));
        EXPECT_EQ(prefs->GetString("C", ""), "back");
        EXPECT_EQ(prefs->GetInt("Pending", 0), 7);
        // The wipe and the later write go into the same commit, so their order counts: a wipe
        // applied last would take AfterWipe too.
        prefs->DeleteAll();
        prefs->SetInt("AfterWipe", 1);
        EXPECT_FALSE(prefs->HasKey("A"));
        prefs->Commit();
    }
    const auto prefs = Open();
    EXPECT_FALSE(prefs->HasKey("A"));
    EXPECT_FALSE(prefs->HasKey("D"));
    EXPECT_EQ(prefs->GetInt("AfterWipe", 0), 1);
    // Counting in the file also catches rows the wipe missed that the checks above do not name,
    // such as C and Pending.
    EXPECT_EQ(CountRows(file_), 1);
}

TEST(PrefsTest, KeyOfAnotherTypeReadsAsDefault) {
    const auto prefs = Prefs::InMemory();
    prefs->SetInt("Int", 5);
    prefs->SetFloat("Float", 2.5f);
    prefs->SetString("String", "x");
    struct Case {
        const char* key;
        int as_int;
        float as_float;
        std::string as_string;
    };
    // Each stored key matches one getter and gives the caller's default for the other two. There
    // is no conversion: the int 5 read as a float gives -1.0f, not 5.0f.
    const Case table[] = {
        {"Int", 5, -1.0f, "def"},
        {"Float", -1, 2.5f, "def"},
        {"String", -1, -1.0f, "x"},
        {"Missing", -1, -1.0f, "def"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs->GetInt(c.key, -1), c.as_int);
        EXPECT_EQ(prefs->GetFloat(c.key, -1.0f), c.as_float);
        EXPECT_EQ(prefs->GetString(c.key, "def"), c.as_string);
    }
    // Writing another type replaces the value and its type.
    prefs->SetString("Int", "now text");
    EXPECT_EQ(prefs->GetInt("Int", -1), -1);
    EXPECT_EQ(prefs->GetString("Int", ""), "now text");
}

TEST_F(PrefsFileTest, CommitIsOneTransactionAndNothingWhenClean) {
    // Stays open to the end of the test, because SQLite normally folds the log into the database
    // and deletes it when the last connection closes. The connection CountRows opens is therefore
    // not the last one.
    auto prefs = Open();
    // The path is copied first because += changes its left side, and file_ must keep its value.
    const fs::path wal = fs::path(file_) += "-wal";
    // Opening may itself write transactions, for example to create the table, so the later counts
    // are taken relative to this one.
    const int base = test::CountWalCommits(wal);

    EXPECT_FALSE(prefs->HasPendingChanges());
    EXPECT_TRUE(prefs->Commit());
    EXPECT_EQ(test::CountWalCommits(wal), base);

    for (int i = 0; i < 500; ++i) {
        prefs->SetInt("Key" + std::to_string(i), i);
        prefs->SetString("Text" + std::to_string(i), std::string(50, 'a'));
    }
    EXPECT_TRUE(prefs->Commit());
    // 500 integers and 500 strings make 1000 rows but add a single transaction; a commit per
    // setter would add 1000.
    EXPECT_EQ(test::CountWalCommits(wal), base + 1);
    EXPECT_EQ(CountRows(file_), 1000);

    EXPECT_TRUE(prefs->Commit());
    prefs->SetInt("Key3", 3);  // the value it holds
    prefs->DeleteKey("Missing");
    // Setting Key3 to the 3 it already holds and deleting an absent key change nothing, so neither
    // may mark the store as changed or cause a disk write.
    EXPECT_FALSE(prefs->HasPendingChanges());
    EXPECT_TRUE(prefs->Commit());
    EXPECT_EQ(test::CountWalCommits(wal), base + 1);

    prefs->SetInt("Key3", 4);
    prefs->DeleteKey("Key4");
    EXPECT_TRUE(prefs->Commit());
    // One overwrite and one delete again share a transaction, which brings the total to base + 2.
    EXPECT_EQ(test::CountWalCommits(wal), base + 2);
}

// Each case leaves, at the given path, files that must not be taken for a store.
struct BrokenStore {
    const char* name;
    std::function<void(const fs::path& file)> make;
};

// Runs each statement by itself and closes the connection on return. It also works on an existing
// file, which is how a test below adds a row that bypasses the setters.
void MakeDatabase(const fs::path& file, std::initializer_list<const char*> sql) {
    auto db = SqlDatabase::Open(file, nullptr);
    for (const char* statement : sql) EXPECT_TRUE(db->Exec(statement)) << statement;
}

void MakeDamagedStore(const fs::path& file) {
    {
        Log log;
        auto prefs = Prefs::Open(file, log);
        // Enough rows to need more than one page. They are not committed by hand: the end of the
        // scope does it and closes the store, so the bytes read next are complete.
        for (int i = 0; i < 2000; ++i) prefs->SetString("Key" + std::to_string(i), "value");
    }
    std::string bytes = ReadFile(file);
    constexpr std::size_t kPage = 4096;  // page 2 holds the table's root
    ASSERT_GE(bytes.size(), 2 * kPage);
    // SQLite numbers pages from 1, so page 2 covers bytes 4096 to 8191. Page 1, with the file
    // header and the schema, stays whole, and the damage shows only once the table is read.
    bytes.replace(kPage, kPage, kPage, '\xA5');
    WriteFile(file, bytes);
}

// Every row still reads; only the free list, used by later writes, is wrong.
void MakeBadFreeListStore(const fs::path& file) {
    {
        Log log;
        // The temporary store is destroyed at the end of this statement, which commits Key1 before
        // the file is read.
        Prefs::Open(file, log)->SetInt("Key1", 1);
    }
    std::string bytes = ReadFile(file);
    ASSERT_GE(bytes.size(), 40u);
    // The explicit length of 8 is needed because the bytes start with zeros, where a plain C
    // string would end. The trunk page becomes 0x7fff, or 32767, far past the end of this small
    // file.
    bytes.replace(32, 8, std::string("\x00\x00\x7f\xff\x00\x00\x00\x01", 8));  // trunk page, count
    WriteFile(file, bytes);
}

// A store whose file was lost while its log still held commits: the log must
// go aside with it, or the fresh store would replay it.
void MakeGarbageWithLog(const fs::path& file) {
    const fs::path wal = fs::path(file) += "-wal";
    std::string log_bytes;
    {
        auto db = SqlDatabase::Open(file, nullptr);
        db->Exec("PRAGMA journal_mode=WAL");
        db->Exec("CREATE TABLE scores(name TEXT)");
        db->Exec("INSERT INTO scores VALUES('a')");
        // Has to be read while the connection is open, since closing the last one normally removes
        // the log. It is written back below, after the close.
        log_bytes = ReadFile(wal);
    }
    ASSERT_FALSE(log_bytes.empty());
    WriteFile(file, "lost");
    WriteFile(wal, log_bytes);
}

// Besides plain damage, the table covers valid databases that are not this store: the right
// columns without the id, and the id without the right columns. Neither sign is enough alone.
const BrokenStore kBrokenStores[] = {
    {"text", [](const fs::path& file) { WriteFile(file, "not a database\n\x01\x02\xff"); }},
    {"header then noise",
     [](const fs::path& file) {
         // The length of 16 keeps the zero byte that ends SQLite's file signature, so the file
         // starts like a database and fails only further on.
         WriteFile(file, std::string("SQLite format 3\0", 16) + std::string(8192, 'z'));
     }},
    {"another program's database",
     [](const fs::path& file) {
         MakeDatabase(file, {"CREATE TABLE scores(name TEXT, points INTEGER)",
                             "INSERT INTO scores VALUES('a', 1)"});
     }},
    {"another program's table of the same shape",
     [](const fs::path& file) {
         MakeDatabase(file, {"CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER "
                             "NOT NULL, value) WITHOUT ROWID",
                             "INSERT INTO prefs VALUES('Xp', 0, 1)"});
     }},
    {"our id, wrong columns",
     [](const fs::path& file) {
         MakeDatabase(file, {"CREATE TABLE prefs(key TEXT PRIMARY KEY)",
                             "PRAGMA application_id=1415934835", "PRAGMA user_version=1"});
     }},
    {"damaged page", MakeDamagedStore},
    {"damaged free list", MakeBadFreeListStore},
    {"garbage beside a log", MakeGarbageWithLog},
};

TEST_F(PrefsFileTest, UnreadableStoreIsMovedAsideAndReplaced) {
    for (const auto& broken : kBrokenStores) {
        SCOPED_TRACE(broken.name);
        // A new folder for each case, so the copy set aside is numbered 1 every time.
        test::TempDir dir;
        const fs::path file = dir.Path() / "prefs.db";
        const fs::path wal = fs::path(file) += "-wal";
        broken.make(file);
        const std::string bytes = ReadFile(file);
        // ReadFile gives an empty string for a missing file, so for cases without a log the
        // comparison below expects none beside the copy either.
        const std::string log_bytes = ReadFile(wal);
        ASSERT_FALSE(bytes.empty());

        Log log;
        {
            auto prefs = Prefs::Open(file, log);
            ASSERT_NE(prefs, nullptr);
            // The foreign table of the same shape holds Xp, and the damaged stores held Key1, so
            // these checks show that nothing is carried over into the new store.
            EXPECT_FALSE(prefs->HasKey("Xp"));
            EXPECT_FALSE(prefs->HasKey("Key1"));
            prefs->SetInt("Xp", 250);
            EXPECT_TRUE(prefs->Commit());
        }
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().front().level, Log::Level::Error);
        const std::string aside = ReadFile(fs::path(file) += ".broken-1");
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the binary
        // contents.
        EXPECT_TRUE(aside == bytes)
            << aside.size() << " bytes aside, " << bytes.size() << " before";
        const std::string aside_log = ReadFile(fs::path(file) += ".broken-1-wal");
        EXPECT_TRUE(aside_log == log_bytes)
            << aside_log.size() << " log bytes aside, " << log_bytes.size() << " before";

        Log reopen_log;
        const auto prefs = Prefs::Open(file, reopen_log);
        EXPECT_EQ(prefs->GetInt("Xp", 0), 250);
        // A silent second open shows that the replacement is accepted as a normal store. The
        // streamed front() is evaluated only when the check fails, and then there is a line to
        // show.
        EXPECT_TRUE(reopen_log.Lines().empty()) << reopen_log.Lines().front().text;
    }
}

// The settings and cached guest credentials a store holds beside one row that does not fit.
const std::vector<KeyValue> kKeptValues = {
    {"SoundVolume", 0.5f},
    {"Ammo0", 30},
    {"GuestPlayerId", std::string("guest-17")},
    {"GuestSecret", std::string("s3cr3t-value")},
};

// The store is committed and closed on return, so callers can read the file's bytes or open it
// again.
void StoreKeptValues(const fs::path& file) {
    Log log;
    auto prefs = Prefs::Open(file, log);
    for (const auto& entry : kKeptValues) Store(*prefs, entry);
    EXPECT_TRUE(prefs->Commit());
}

TEST_F(PrefsFileTest, RowsThatDoNotFitAreLeftOutOneByOne) {
    struct Case {
        const char* row;  // the values of one INSERT INTO prefs
        const char* key;
        const char* problem;
    };
    // The columns are key, type and value, with type 0 for int, 1 for float and 2 for string. For
    // example, 5000000000 is tagged as an int but exceeds 2147483647, so the row is left out and
    // not cut down to 32 bits.
    const Case cases[] = {
        {"'Xp', 0, 5000000000", "\"Xp\"", "integer out of 32-bit range"},
        {"'Xp', 1, 1e300", "\"Xp\"", "number out of float range"},
        {"'Xp', 0, 'ten'", "\"Xp\"", "int tagged, stored as text"},
        {"'Xp', 1, x'00'", "\"Xp\"", "float tagged, stored as blob"},
        {"'Xp', 2, 7", "\"Xp\"", "string tagged, stored as integer"},
        {"'Xp', 0, NULL", "\"Xp\"", "int tagged, stored as null"},
        {"'Xp', 9, 1", "\"Xp\"", "unknown type 9"},
        {"x'58700a', 0, 1", "\"Xp\\x0a\"", "the key is not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        test::TempDir dir;
        const fs::path file = dir.Path() / "prefs.db";
        StoreKeptValues(file);
        // The string behind c_str() is a temporary that lives until the end of the full statement,
        // so it is still valid while MakeDatabase runs.
        MakeDatabase(file, {(std::string("INSERT INTO prefs VALUES(") + c.row + ")").c_str()});

        Log log;
        const auto prefs = Prefs::Open(file, log);
        for (const auto& entry : kKeptValues) ExpectStored(*prefs, entry);
        EXPECT_FALSE(prefs->HasKey("Xp"));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, std::string("Prefs: left out the stored value of ") + c.key +
                                           " (" + c.problem + ")");
        // One bad row must not condemn the file: moving it aside would lose the kept values along
        // with it.
        EXPECT_FALSE(fs::exists(fs::path(file) += ".broken-1"));

        // Writing the key again replaces the row for good.
        prefs->SetInt("Xp", 3);
        EXPECT_TRUE(prefs->Commit());
    }
}

TEST_F(PrefsFileTest, ReadOnlyStoreIsReadAndChangesStayInMemory) {
    struct Case {
        const char* name;
        bool whole_folder;  // else only the store file
    };
    // In the folder case the file keeps its own permissions, but SQLite cannot create its log or
    // journal beside it. In the other case only the file is protected.
    for (const Case c : {Case{"read-only folder", true}, Case{"read-only store", false}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.Path() / "prefs.db";
        StoreKeptValues(file);
        const std::string bytes = ReadFile(file);
        Log log;
        {
            // Declared before prefs and so destroyed after it: the store also closes while the
            // path is read-only. Permissions return at the end of the scope, before the reopening
            // below and the removal of the folder.
            test::ReadOnly read_only(c.whole_folder ? dir.Path() : file);
            if (!read_only.Ok()) GTEST_SKIP() << "cannot make " << dir.Path() << " read-only";
            const auto prefs = Prefs::Open(file, log);
            for (const auto& entry : kKeptValues) ExpectStored(*prefs, entry);
            prefs->SetInt("Ammo0", 99);
            prefs->DeleteKey("GuestSecret");
            // Commit reports success although nothing reaches the disk; the single logged line is
            // what tells that changes will be lost.
            EXPECT_TRUE(prefs->Commit());
            EXPECT_EQ(prefs->GetInt("Ammo0", 0), 99);
            EXPECT_FALSE(prefs->HasKey("GuestSecret"));
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, "Prefs: " + file.string() +
                                           " is read-only; changes to the preferences will not "
                                           "be kept after this run");
        EXPECT_EQ(ReadFile(file), bytes);
        EXPECT_FALSE(fs::exists(fs::path(file) += ".broken-1"));
        Log reopen_log;
        for (const auto& entry : kKeptValues) ExpectStored(*Prefs::Open(file, reopen_log), entry);
    }
}

TEST_F(PrefsFileTest, ReadOnlyFolderWithoutAStoreRunsInMemoryAndMovesNothing) {
    test::ReadOnly read_only(dir_.Path());
    if (!read_only.Ok()) GTEST_SKIP() << "cannot make " << dir_.Path() << " read-only";
    const fs::path file = dir_.Path() / "prefs.db";
    const auto prefs = Prefs::Open(file, log_);
    prefs->SetString("TheName", "Robin");
    EXPECT_TRUE(prefs->Commit());
    EXPECT_EQ(prefs->GetString("TheName", ""), "Robin");
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_EQ(log_.Lines()[0].text.find("moved"), std::string::npos) << log_.Lines()[0].text;
    EXPECT_NE(log_.Lines()[0].text.find("will not be kept"), std::string::npos);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PrefsFileTest, MovingAsideNeverReplacesAnEarlierCopy) {
    fs::create_directories(file_.parent_path());
    WriteFile(file_, "first garbage");
    // The returned store is dropped at once, which closes the fresh file before the next line
    // overwrites it with new garbage.
    Open();
    WriteFile(file_, "second garbage");
    Open();
    EXPECT_EQ(ReadFile(fs::path(file_) += ".broken-1"), "first garbage");
    EXPECT_EQ(ReadFile(fs::path(file_) += ".broken-2"), "second garbage");
    EXPECT_EQ(Errors(), 4);  // per store: cannot read, moved aside
}

TEST_F(PrefsFileTest, UnusableFolderFallsBackToMemory) {
    // A regular file stands where the parent folder should be, so neither the folder nor the store
    // can be created, whatever the user's permissions.
    const fs::path blocker = dir_.Path() / "blocker";
    WriteFile(blocker, "a file where the folder should be");
    const auto prefs = Prefs::Open(blocker / "prefs.db", log_);
    ASSERT_NE(prefs, nullptr);
    EXPECT_GE(Errors(), 1);
    prefs->SetInt("Xp", 3);
    EXPECT_TRUE(prefs->Commit());
    EXPECT_EQ(prefs->GetInt("Xp", 0), 3);
    EXPECT_EQ(ReadFile(blocker), "a file where the folder should be");
}

TEST_F(PrefsFileTest, StoreHeldByAnotherConnectionIsLeftInPlace) {
    Open()->SetInt("Xp", 42);
    {
        auto holder = SqlDatabase::Open(file_, nullptr);
        // In write-ahead mode BEGIN EXCLUSIVE alone still lets other connections read. The
        // exclusive locking mode shuts out readers too, so the store cannot even be loaded.
        ASSERT_TRUE(holder->Exec("PRAGMA locking_mode=EXCLUSIVE"));
        ASSERT_TRUE(holder->Exec("BEGIN EXCLUSIVE"));
        const auto prefs = Open();  // waits out the busy timeout
        ASSERT_NE(prefs, nullptr);
        // A single error means the store was reported but not moved; a move logs a second one. A
        // locked file may be perfectly good, so it has to stay.
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(prefs->GetInt("Xp", 0), 0);
        EXPECT_TRUE(holder->Exec("COMMIT"));
    }
    EXPECT_FALSE(fs::exists(fs::path(file_) += ".broken-1"));
    EXPECT_EQ(Open()->GetInt("Xp", 0), 42);
}

// Changes made while a commit fails (another connection holds the write lock) are
// stored by the next commit that gets through, together with the later ones.
TEST_F(PrefsFileTest, ChangesOfAFailedCommitAreStoredByTheNextOne) {
    struct Case {
        const char* name;
        std::function<void(Prefs&)> change;
        std::vector<KeyValue> stored;
        std::vector<std::string> gone;
    };
    const Case cases[] = {
        {"write and delete",
         [](Prefs& prefs) {
             prefs.SetInt("A", 2);
             prefs.DeleteKey("B");
         },
         {{"A", 2}, {"C", 3}},
         {"B"}},
        {"wipe then write",
         [](Prefs& prefs) {
             prefs.DeleteAll();
             prefs.SetString("D", "kept");
         },
         {{"D", std::string("kept")}, {"C", 3}},
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the store of the previous case together with its folder, so each case starts
        // from nothing.
        fs::remove_all(file_.parent_path());
        {
            auto prefs = Open();
            prefs->SetInt("A", 1);
            prefs->SetInt("B", 1);
            ASSERT_TRUE(prefs->Commit());
            {
                auto holder = SqlDatabase::Open(file_, nullptr);
                // Takes the write lock without changing anything, so the commit below fails while
                // the file keeps A and B as they were.
                ASSERT_TRUE(holder->Exec("BEGIN IMMEDIATE"));
                c.change(*prefs);
                EXPECT_FALSE(prefs->Commit());  // waits out the busy timeout
                EXPECT_TRUE(prefs->HasPendingChanges());
                EXPECT_TRUE(holder->Exec("ROLLBACK"));
            }
            prefs->SetInt("C", 3);
            EXPECT_TRUE(prefs->Commit());
            EXPECT_FALSE(prefs->HasPendingChanges());  // nothing left for the destructor
        }
        const auto prefs = Open();
        for (const auto& entry : c.stored) ExpectStored(*prefs, entry);
        for (const auto& key : c.gone) EXPECT_FALSE(prefs->HasKey(key)) << key;
        // Both cases end with two rows. If the wipe were forgotten after the failed commit, A and
        // B would survive beside C and D and the count would be 4.
        EXPECT_EQ(CountRows(file_), static_cast<std::int64_t>(c.stored.size()));
    }
}

TEST_F(PrefsFileTest, KeysAndValuesReachSqlVerbatim) {
    // Covers SQL quoting, LIKE wildcards, a parameter marker, the empty key and a key with a zero
    // byte inside, whose length of 10 is given so that it is not cut at "nul".
    const std::vector<std::string> keys = {
        "PlayerBought3",
        "it's",
        "\"quoted\"",
        "'); DELETE FROM prefs; --",
        "x' OR '1'='1",
        "%",
        "_",
        "?1",
        "\\",
        "",
        std::string("nul\0inside", 10),
    };
    {
        auto prefs = Open();
        for (const auto& key : keys) prefs->SetString(key, "value of " + key);
        prefs->Commit();
        prefs->DeleteKey("%");  // a LIKE pattern would take every key with it
        prefs->Commit();
    }
    const auto prefs = Open();
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        if (key == "%") {
            EXPECT_FALSE(prefs->HasKey(key));
        } else {
            EXPECT_EQ(prefs->GetString(key, "<missing>"), "value of " + key);
        }
    }
    // 11 keys less the deleted "%" leave 10 rows, so no two keys were merged and the delete took
    // no other row.
    EXPECT_EQ(CountRows(file_), static_cast<std::int64_t>(keys.size()) - 1);
}

}  // namespace
}  // namespace tess
