// The database and the store, on real SQLite files in a private temporary folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/DatabaseDamage.h"
#include "core/TempTree.h"
#include "core/Unprivileged.h"
#include "storage/Database.h"
#include "storage/Store.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Value = Database::Value;
using Row = Database::Row;
using namespace std::chrono_literals;

// Counts seconds, fractions included, from the clock's epoch. The cast drops what is finer than
// one tick of the clock, so expected times built here and times read back compare equal only for
// values both sides can hold, such as 1234.5.
TimePoint at(double seconds) {
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds)));
}

// The id serves as the path too, and the name is what follows the last slash:
// "/home/u/Documents/Tax" gives "Tax". An id without a slash is its own name, since npos + 1 wraps
// round to 0. Vector, last filing time, filed count and keywords keep their defaults, so a test
// sets only those it checks.
IndexedFolder makeFolder(const std::string& id, const std::string& rootID = "root") {
    IndexedFolder folder;
    folder.id = id;
    folder.rootID = rootID;
    folder.path = id;
    folder.name = id.substr(id.rfind('/') + 1);
    folder.displayPath = "Documents / " + folder.name;
    folder.depth = 1;
    folder.fileCount = 4;
    folder.profile = folder.name + " . learned";
    return folder;
}

// Two events made with the same source and folder share both file paths as well, which is how the
// tests pair a filing with its put-back. The values are given by position, with several strings
// side by side, so a swap of two would still compile.
FilingEvent makeEvent(const std::string& id, double seconds, const std::string& source,
                      const std::string& folderID, FilingAction action = FilingAction::filed) {
    // The order is id, time, source name, folder id, display path, path moved to, original path,
    // action.
    return {id,
            at(seconds),
            source,
            folderID,
            "Documents / F",
            folderID + "/" + source,
            "/home/u/Downloads/" + source,
            action};
}

// A table name cannot be bound as a parameter, so it is joined into the SQL; callers pass fixed
// names. COUNT gives one row even for an empty table, so front() has something to return.
std::int64_t countRows(Database& db, const std::string& table) {
    return db
        .query("SELECT COUNT(*) FROM " + table, {}, [](const Row& row) { return row.integer(0); })
        .front();
}

// GoogleTest builds a new fixture for each test, so each has its own folder and no rows carry over
// from one test to the next.
class DatabaseTest : public ::testing::Test {
protected:
    // Gives the path alone. Nothing exists there until a test opens or writes it, so a test can
    // first lay down an older or damaged file.
    std::string file() const { return tree.path("index.sqlite"); }
    TestSupport::TempTree tree;
};

// --- Database --------------------------------------------------------------------------------

TEST_F(DatabaseTest, OpeningCreatesTheSchemaAndReopeningChangesNothing) {
    // SQLite's own indexes for text primary keys have no SQL; their NULL reads as empty text here,
    // so they are compared by name.
    const auto schemaOf = [&](Database& db) {
        return db.query(
            "SELECT type, name, sql FROM sqlite_master ORDER BY name", {},
            [](const Row& row) { return row.text(0) + " " + row.text(1) + " " + row.text(2); });
    };
    // Kept outside the block so that the first connection has closed before the second one opens
    // the file.
    std::vector<std::string> first;
    {
        Database db(file());
        first = schemaOf(db);
        // Leaves out the indexes SQLite makes by itself, such as those behind text primary keys. A
        // new table or index in the schema has to be added to this list.
        const auto names =
            db.query("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name",
                     {}, [](const Row& row) { return row.text(0); });
        EXPECT_THAT(names, ElementsAre("events", "filed_items", "filing_words", "folders",
                                       "guesses", "idx_events_ts", "idx_folders_root",
                                       "idx_folders_root_path", "stand_ins", "unpackings"));
        // The statement is stored as it was written, so line breaks and blanks count: a mere
        // change of layout in the CREATE TABLE fails this check.
        const auto guesses = db.query("SELECT sql FROM sqlite_master WHERE name='guesses'", {},
                                      [](const Row& row) { return row.text(0); });
        EXPECT_EQ(guesses.front(),
                  "CREATE TABLE guesses (\n    event_id  TEXT PRIMARY KEY,\n"
                  "    folder_id TEXT NOT NULL,\n    sure      INTEGER NOT NULL\n)");
        // The second column of table_info is the column's name. SQLite adds a column at the end of
        // a table, so keywords standing last gives new files the same order as older ones that
        // gained it.
        const auto columns =
            db.query("PRAGMA table_info(folders)", {}, [](const Row& row) { return row.text(1); });
        EXPECT_EQ(columns.size(), 12u);
        EXPECT_EQ(columns.back(), "keywords");
        const auto journal =
            db.query("PRAGMA journal_mode", {}, [](const Row& row) { return row.text(0); });
        EXPECT_EQ(journal.front(), "wal");
        // Foreign keys are a setting of the connection, so each opening has to turn them on again,
        // while the write-ahead mode is kept in the file.
        const auto foreignKeys =
            db.query("PRAGMA foreign_keys", {}, [](const Row& row) { return row.integer(0); });
        EXPECT_EQ(foreignKeys.front(), 1);
    }
    Database again(file());
    EXPECT_EQ(schemaOf(again), first);
}

// The folders below one folder of a place are searched for by place and path, in the index: a
// folder changed on disk costs what lies below it, not a read of every row of its place. An older
// file gains the index.
TEST_F(DatabaseTest, FoldersBelowAFolderAreSearchedInAnIndexOfPlaceAndPath) {
    // A bare SQLite connection goes round Database, so the file can be given a schema that
    // Database did not make.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &raw), SQLITE_OK);
    // An older folder table: it has no keywords column and only the index on root_id, which could
    // narrow a search to the place but not to a path.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE folders (id TEXT PRIMARY KEY, root_id TEXT NOT NULL, "
                           "path TEXT NOT NULL, name TEXT NOT NULL, display_path TEXT NOT NULL, "
                           "depth INTEGER NOT NULL, file_count INTEGER NOT NULL, profile TEXT NOT "
                           "NULL, embedding BLOB, last_filed_at REAL, filed_count INTEGER NOT "
                           "NULL DEFAULT 0);"
                           "CREATE INDEX idx_folders_root ON folders(root_id);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    Database db(file());
    // The range stands for "below /p/A": '0' is the character right after '/', so "/p/A/x" falls
    // between "/p/A/" and "/p/A0", while "/p/A B" sorts before it and "/p/Ab" after it. The plan's
    // text is the fourth column.
    const auto plan = db.query(
        "EXPLAIN QUERY PLAN SELECT id FROM folders WHERE root_id=?1 AND path>=?2 AND path<?3",
        {"P", "/p/A/", "/p/A0"}, [](const Row& row) { return row.text(3); });
    // One row means a single search, with no second step such as a sort. SQLite prints "path>" for
    // >= as well.
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_THAT(plan.front(), ::testing::HasSubstr("(root_id=? AND path>? AND path<?)"));
}

TEST_F(DatabaseTest, AnOlderFileGainsTheKeywordsColumnAndOldRowsReadItEmpty) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &raw), SQLITE_OK);
    // The values go by position: the two NULLs are the vector and the last filing time, and the
    // closing 3 is the filed count, which must outlive the upgrade.
    ASSERT_EQ(
        sqlite3_exec(raw,
                     "CREATE TABLE folders (id TEXT PRIMARY KEY, root_id TEXT NOT NULL, "
                     "path TEXT NOT NULL, name TEXT NOT NULL, display_path TEXT NOT NULL, "
                     "depth INTEGER NOT NULL, file_count INTEGER NOT NULL, profile TEXT NOT "
                     "NULL, embedding BLOB, last_filed_at REAL, filed_count INTEGER NOT NULL "
                     "DEFAULT 0);"
                     "INSERT INTO folders VALUES ('/a','r','/a','a','a',0,1,'p',NULL,NULL,3);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);

    // Opening brings the file up to date, so the store can name the keywords column in its reads
    // from the start.
    auto db = std::make_shared<Database>(file());
    Store store(db);
    const auto folder = store.folder("/a");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->keywords.empty());
    EXPECT_EQ(folder->filedCount, 3);
    // optText tells NULL from text, which the folder's keyword list alone would not show: the
    // added column holds text in old rows.
    EXPECT_EQ(
        db->query("SELECT keywords FROM folders", {}, [](const Row& row) { return row.optText(0); })
            .front(),
        std::optional<std::string>(""));
}

// The write-ahead log is cut back once copied into the database, and a checkpoint empties it, so
// a large write does not leave a log as large as itself.
TEST_F(DatabaseTest, TheWriteAheadLogStaysSmall) {
    Database db(file());
    EXPECT_EQ(
        db.query("PRAGMA journal_size_limit", {}, [](const Row& row) { return row.integer(0); }),
        std::vector<std::int64_t>{Database::walSizeLimit});
    db.exec("CREATE TABLE bulk (data BLOB)");
    // One transaction for all rows: SQLite's automatic checkpoint runs at a commit, so until then
    // the pages pile up in the log.
    db.exec("BEGIN");
    const Database::Blob block(4096, 7);
    // 2000 blocks of 4096 bytes make 8,192,000 bytes, the source of both bounds below: over
    // 4,000,000 in the log and over 8,000,000 in the database.
    for (int i = 0; i < 2000; ++i) db.run("INSERT INTO bulk VALUES (?)", {block});
    db.exec("COMMIT");
    const std::string log = file() + "-wal";
    // The log must have grown first, or finding it empty later would prove nothing. The commit may
    // already have copied its pages, but that alone does not shorten the file.
    ASSERT_GT(std::filesystem::file_size(log), 4'000'000u);
    db.checkpoint();
    // The connection is still open, so the checkpoint emptied the log, not the clean-up SQLite
    // does when the last connection closes.
    EXPECT_EQ(std::filesystem::file_size(log), 0u);
    EXPECT_GT(std::filesystem::file_size(file()), 8'000'000u);
    EXPECT_EQ(
        db.query("SELECT count(*) FROM bulk", {}, [](const Row& row) { return row.integer(0); }),
        std::vector<std::int64_t>{2000});
}

TEST_F(DatabaseTest, AFileThatCannotBeCreatedFailsWithTheOpenError) {
    try {
        // SQLite creates a missing file but not a missing folder, so this opening has to fail.
        Database db(tree.path("missing/folder/index.sqlite"));
        FAIL() << "opened a file in a folder that does not exist";
    } catch (const DBError& error) {
        EXPECT_EQ(error.kind(), DBError::Kind::open);
        EXPECT_THAT(error.what(), StartsWith("sqlite open failed: "));
        // what() is the prefix of the kind followed by message(), and message() alone is the text
        // without that prefix.
        EXPECT_EQ(std::string(error.what()), "sqlite open failed: " + error.message());
    }
}

TEST_F(DatabaseTest, ErrorsCarryTheirKindAndSQLitesMessage) {
    Database db(file());
    // One statement given to run, with the error it must end in.
    struct Case {
        std::string sql;
        DBError::Kind kind;
        std::string prefix;
        std::string message;
    };
    // The three ways run fails: a misspelt word is found while compiling, a NULL in a NOT NULL
    // column only while running, and a statement that gives a row is refused as a step error,
    // because run is for statements without results. Reads go through query.
    const std::vector<Case> cases = {
        {"INSRT INTO guesses VALUES (1)", DBError::Kind::prepare,
         "sqlite prepare failed: ", "syntax error"},
        {"INSERT INTO guesses (event_id, folder_id, sure) VALUES ('e', NULL, 1)",
         DBError::Kind::step, "sqlite step failed: ", "NOT NULL constraint failed"},
        {"SELECT 1", DBError::Kind::step, "sqlite step failed: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db.run(c.sql);
            FAIL() << "no error";
        } catch (const DBError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_THAT(error.what(), StartsWith(c.prefix));
            EXPECT_THAT(error.message(), HasSubstr(c.message));
        }
    }
    EXPECT_EQ(countRows(db, "guesses"), 0);
}

// exec opens no transaction of its own, so each statement commits by itself. A caller that needs
// all or nothing has to put BEGIN and COMMIT round the script.
TEST_F(DatabaseTest, AScriptStopsAtTheFailingStatementKeepingTheEarlierOnes) {
    Database db(file());
    try {
        db.exec(
            "INSERT INTO guesses VALUES ('a','f',1); INSERT INTO nowhere VALUES (1); "
            "INSERT INTO guesses VALUES ('b','f',1);");
        FAIL() << "no error";
    } catch (const DBError& error) {
        // SQLite finds a missing table while compiling, yet exec reports it as a step error, where
        // run gives a compile error the prepare kind. Code that tells the kinds apart has to know
        // which call was made.
        EXPECT_EQ(error.kind(), DBError::Kind::step);
        EXPECT_THAT(error.what(), HasSubstr("no such table: nowhere"));
    }
    EXPECT_EQ(
        db.query("SELECT event_id FROM guesses", {}, [](const Row& row) { return row.text(0); }),
        std::vector<std::string>{"a"});
}

TEST_F(DatabaseTest, RunGivesTheChangedRowsAndIgnoresTextAfterTheFirstStatement) {
    Database db(file());
    db.exec("INSERT INTO guesses VALUES ('a','f',1); INSERT INTO guesses VALUES ('b','f',0);");
    // Both rows match folder 'f', so the result is 2. Only the first statement is compiled; had
    // the DELETE run as well, the count below would be 0.
    EXPECT_EQ(db.run("UPDATE guesses SET sure=? WHERE folder_id=?; DELETE FROM guesses",
                     {Value(std::int64_t{5}), Value("f")}),
              2);
    EXPECT_EQ(countRows(db, "guesses"), 2);
}

TEST_F(DatabaseTest, ValuesBindAndReadBackAsTheyShould) {
    Database db(file());
    // Column v has no declared type, so SQLite converts nothing on the way in and typeof shows
    // what was bound. Column n fixes the order of the rows.
    db.exec("CREATE TABLE t (n INTEGER, v)");
    // The length is passed because a plain literal would end at the NUL: five characters go in,
    // and two can be read back.
    db.run("INSERT INTO t VALUES (1, ?)", {Value(std::string("ab\0cd", 5))});
    // An empty vector may have a null data pointer, which SQLite would bind as NULL, so binding
    // has to treat it apart to store a blob of no bytes.
    db.run("INSERT INTO t VALUES (2, ?)", {Value(Database::Blob{})});
    db.run("INSERT INTO t VALUES (3, ?)", {Value()});
    db.run("INSERT INTO t VALUES (4, ?)", {Value(2.5)});
    db.run("INSERT INTO t VALUES (5, ?)", {Value(Database::Blob{0, 1, 255})});
    db.run("INSERT INTO t VALUES (6, ?)", {Value(std::int64_t{-7})});

    // For a number, length() counts the characters of its text: 3 for 2.5 and 2 for -7. For NULL
    // it is NULL, which text() reads as empty, leaving "null:".
    const auto types = db.query("SELECT typeof(v), length(v) FROM t ORDER BY n", {},
                                [](const Row& row) { return row.text(0) + ":" + row.text(1); });
    EXPECT_THAT(types, ElementsAre("text:2", "blob:0", "null:", "real:3", "blob:3", "integer:2"));

    // Holds copies, because SQLite's own memory for a column lasts only until the next row is
    // stepped to.
    struct Read {
        std::string text;
        std::optional<std::string> optText;
        std::int64_t integer;
        double real;
        std::optional<double> optReal;
        Database::Blob blob;
    };
    // Every getter is called on every row, so each also meets values of other types and NULL and
    // has to return from them without an error.
    const auto rows = db.query("SELECT v FROM t ORDER BY n", {}, [](const Row& row) {
        return Read{row.text(0),        row.optText(0),   row.integer(0),
                    row.doubleValue(0), row.optDouble(0), row.blob(0)};
    });
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].text, "ab");  // stored up to the NUL
    EXPECT_TRUE(rows[1].blob.empty());
    EXPECT_EQ(rows[2].text, "");
    // text() and integer() turn NULL into empty text and 0; only the optional getters keep the
    // difference. Columns where NULL means something need those.
    EXPECT_EQ(rows[2].optText, std::nullopt);
    EXPECT_EQ(rows[2].integer, 0);
    EXPECT_EQ(rows[2].optReal, std::nullopt);
    EXPECT_TRUE(rows[2].blob.empty());
    EXPECT_EQ(rows[3].real, 2.5);
    EXPECT_EQ(rows[3].optReal, std::optional<double>(2.5));
    EXPECT_EQ(rows[4].blob, (Database::Blob{0, 1, 255}));
    EXPECT_EQ(rows[5].integer, -7);
    // With no rows the mapping is not called and the result is an empty vector, so front() may be
    // used only where a row is certain.
    EXPECT_TRUE(db.query("SELECT v FROM t WHERE n > 100", {}, [](const Row& row) {
                      return row.integer(0);
                  }).empty());
}

TEST_F(DatabaseTest, AQueryWhoseStepFailsPartWayThrowsTheStepError) {
    Database db(file());
    db.exec("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1),(2),(3),(4);");
    // Counts the rows mapped before the failure. The smallest integer is written as a subtraction
    // in the SQL because 9223372036854775808 does not fit an integer and would be read as a real
    // number.
    int mapped = 0;
    try {
        // abs() of the smallest integer overflows at run time, on the third row only.
        db.query("SELECT CASE WHEN n < 3 THEN n ELSE abs(-9223372036854775807 - 1) END FROM t", {},
                 [&](const Row& row) {
                     ++mapped;
                     return row.integer(0);
                 });
        FAIL() << "the rows read before the failure were given as a success";
    } catch (const DBError& error) {
        EXPECT_EQ(error.kind(), DBError::Kind::step);
        EXPECT_THAT(error.what(), HasSubstr("integer overflow"));
    }
    // Rows 1 and 2 were mapped before row 3 failed, so the error came part way through and their
    // values were dropped in favour of the exception.
    EXPECT_EQ(mapped, 2);
    // The connection stays usable.
    EXPECT_EQ(countRows(db, "t"), 4);
}

TEST_F(DatabaseTest, AWriteWaitsForAnotherConnectionsLockInsteadOfFailing) {
    Database db(file());
    // A second connection to the same file stands in for another program.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and the row stays uncommitted, so any other
    // write has to wait or fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO guesses VALUES ('o','f',1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Starts the holder's pause only when the write is about to begin; otherwise a slow start
    // could let the lock go before the write met it.
    std::atomic<bool> writing{false};
    std::thread holder([&] {
        while (!writing.load()) std::this_thread::yield();
        // Keep the lock a moment after the write has started, then let it through.
        std::this_thread::sleep_for(300ms);
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    writing = true;
    // Passes only if the connection's wait for a lock is longer than the 300 ms for which the lock
    // is still held.
    EXPECT_NO_THROW(db.run("INSERT INTO guesses VALUES ('mine','f',0)"));
    holder.join();
    // Closed after the join, since the other thread uses this connection until then.
    sqlite3_close(other);
    EXPECT_EQ(countRows(db, "guesses"), 2);
}

// A damaged file is set aside with its log, never over an earlier one, and a new database made in
// its place; a file that is only locked or unreadable is left as it is.
TEST_F(DatabaseTest, ADamagedFileIsSetAsideAndANewOneMade) {
    {
        // The block closes the connection, which folds the log into the file, so the bytes read
        // next are the whole database.
        Database made(file());
        made.run("INSERT INTO guesses VALUES ('e', 'f', 1)");
    }
    std::string pageOverwritten = TestSupport::readFile(file());
    ASSERT_GT(pageOverwritten.size(), 4096U);
    // The first 100 bytes, SQLite's file header, stay, so the file is still taken for a database;
    // the rest of the first page, where the schema starts, is ruined. The other case has no valid
    // header at all.
    std::fill(pageOverwritten.begin() + 100, pageOverwritten.begin() + 4096, '\xFF');
    // One kind of damage, with the bytes laid down and the name they must end up under.
    struct Case {
        const char* what;
        std::string bytes;
        std::string log;  // the "-wal" file left beside it, when not empty
        std::string aside;
    };
    // The order matters: the first case takes the plain name, so the second has to move on to
    // ".2".
    const Case cases[] = {
        {"not a database", std::string(8192, 'x'), "left-over log", "index.sqlite.unreadable"},
        {"corrupt", pageOverwritten, "", "index.sqlite.unreadable.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the database made in the round before. That one was closed at the end of its
        // round, so no open connection sees its file change.
        TestSupport::TempTree::writeFile(file(), c.bytes);
        if (!c.log.empty()) TestSupport::TempTree::writeFile(file() + "-wal", c.log);
        try {
            // The plain constructor only reports the damage. The comparison with c.bytes further
            // down shows that this failed attempt left the file as it was, too.
            Database plain(file());
            ADD_FAILURE() << "a damaged file opened";
        } catch (const DBError& error) {
            EXPECT_TRUE(error.damaged()) << error.what();
        }
        const Database::Opened opened = Database::openSettingDamageAside(file());
        EXPECT_EQ(opened.setAsideTo, tree.path(c.aside));
        EXPECT_EQ(TestSupport::readFile(opened.setAsideTo), c.bytes);
        if (!c.log.empty()) {
            // The log moves along under the matching name, so SQLite would still pair it with the
            // file that was set aside.
            EXPECT_EQ(TestSupport::readFile(opened.setAsideTo + "-wal"), c.log);
        }
        ASSERT_TRUE(opened.database);
        // Nothing could be read from either file, so the new one starts empty, and the insert
        // shows that it has the schema and takes writes.
        EXPECT_EQ(countRows(*opened.database, "guesses"), 0);
        opened.database->run("INSERT INTO guesses VALUES ('new', 'f', 1)");
        EXPECT_EQ(countRows(*opened.database, "guesses"), 1);
    }
    // The first one set aside is still there, as it was.
    EXPECT_EQ(TestSupport::readFile(tree.path("index.sqlite.unreadable")), std::string(8192, 'x'));

    // A sound file opens as it is.
    const Database::Opened sound = Database::openSettingDamageAside(file());
    EXPECT_TRUE(sound.setAsideTo.empty());
    // The one row is 'new' from the last round: opening a sound file neither replaces nor empties
    // it.
    EXPECT_EQ(countRows(*sound.database, "guesses"), 1);
}

TEST_F(DatabaseTest, AFileThatIsOnlyLockedOrUnreadableIsLeftAsItIs) {
    {
        Database made(file());
        made.run("INSERT INTO guesses VALUES ('kept', 'f', 1)");
    }
    // Gives the error of an opening, or nothing when it succeeds; the database opened is then
    // closed at once.
    const auto failureOf = [&] {
        try {
            Database::openSettingDamageAside(file());
        } catch (const DBError& error) {
            return std::optional<DBError>(error);
        }
        return std::optional<DBError>();
    };
    // Another program holds the file for itself past the wait for its lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // With a write-ahead log, BEGIN EXCLUSIVE alone still lets readers in; the exclusive locking
    // mode keeps them out too, so the opening itself is held up.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const std::optional<DBError> locked = failureOf();
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(locked.has_value());
    // A lock passes. Taken for damage, it would move a good file away from under the program using
    // it.
    EXPECT_FALSE(locked->damaged()) << locked->what();

    // A file this user may not read.
    ::chmod(tree.root().c_str(), 0755);
    ::chmod(file().c_str(), 0);
    // Filled in by reference from inside the lambda, as runUnprivileged hands nothing back here.
    std::optional<DBError> unreadable;
    // Permission bits do not hold root back, so the opening runs without root's rights. The folder
    // was made passable just before, so that the file's own mode is what refuses.
    TestSupport::runUnprivileged([&] { unreadable = failureOf(); });
    ::chmod(file().c_str(), 0600);
    ASSERT_TRUE(unreadable.has_value());
    EXPECT_FALSE(unreadable->damaged()) << unreadable->what();

    EXPECT_FALSE(TestSupport::exists(file() + ".unreadable"));
    // With the permissions back, the row written at the start is still there: neither failure
    // touched the file.
    EXPECT_EQ(countRows(*Database::openSettingDamageAside(file()).database, "guesses"), 1);
}

// SQLite opens a file it may not write for reading only, where every filing would fail later:
// it is refused at opening, with the cause told apart from a damaged file.
TEST_F(DatabaseTest, AFileThisUserMayOnlyReadIsRefusedAtOpening) {
    {
        Database made(file());
        made.run("INSERT INTO guesses VALUES ('kept', 'f', 1)");
    }
    ::chmod(tree.root().c_str(), 0755);
    // Giving a file away takes root's rights, so the test stops here when run by an ordinary user.
    // Owning the folder, the user could create the log files in it, which leaves the database
    // file's own permissions as the obstacle.
    ASSERT_EQ(::chown(tree.root().c_str(), 65534, 65534), 0);  // the folder is the user's own
    // One way for a file to be readable but not writable.
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
    };
    // In the first case the owner's bits apply, read only under 0444. In the second the file
    // belongs to someone else, so the last digit of 0644 applies, again read only.
    const Case cases[] = {{"the user's own, without write permission", 65534, 0444},
                          {"another user's, readable by all", 0, 0644}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chown(file().c_str(), c.owner, c.owner), 0);
        ::chmod(file().c_str(), c.mode);
        // Made anew for each case, so a refusal from the first cannot count for the second.
        std::optional<DBError> refused;
        TestSupport::runUnprivileged([&] {
            try {
                Database::openSettingDamageAside(file());
            } catch (const DBError& error) {
                refused = error;
            }
        });
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->kind(), DBError::Kind::open);
        // The kind says where it failed and the cause why; a caller needs the cause to tell
        // missing permission from damage.
        EXPECT_EQ(refused->cause(), DBError::Cause::readOnly) << refused->what();
    }
    ::chmod(file().c_str(), 0600);
    // Opened with full rights again, the file is unchanged, and nothing was set aside on the way.
    EXPECT_EQ(countRows(*Database::openSettingDamageAside(file()).database, "guesses"), 1);
    EXPECT_FALSE(TestSupport::exists(file() + ".unreadable"));
}

// Sorted by time, not by id, because as text "E10" comes before "E2".
std::vector<std::string> eventIDs(Database& db) {
    return db.query("SELECT id FROM events ORDER BY ts", {},
                    [](const Row& row) { return row.text(0); });
}

// A damaged page in the history is found as the file opens: the file is set aside as it is,
// and a new one holds every row that can still be read, those after the damage too.
TEST_F(DatabaseTest, AHistoryWithADamagedPageIsSetAsideWithEverythingStillReadable) {
    {
        // Closed before the damage is done, so the pages are in the database file itself and not
        // still in the log.
        Database made(file());
        TestSupport::fillHistory(made, 400);
    }
    const std::size_t leaves = TestSupport::damageLeafPages(file(), "events", {3});
    // With more than 8 leaf pages, one lost page is a small share of the 400 rows, which gives the
    // lower bound below its meaning.
    ASSERT_GT(leaves, 8U);
    // Read after the damage, to show later that the file is set aside byte for byte, not repaired
    // in place.
    const std::string damaged = TestSupport::readFile(file());

    const Database::Opened opened = Database::openSettingDamageAside(file());
    EXPECT_EQ(opened.setAsideTo, tree.path("index.sqlite.unreadable"));
    EXPECT_EQ(TestSupport::readFile(opened.setAsideTo), damaged);
    const std::vector<std::string> kept = eventIDs(*opened.database);
    // One leaf page of about 400 / leaves rows is lost; the rows on both sides of it stay.
    EXPECT_LT(kept.size(), 400U);
    // Allows for a page holding up to twice the average number of rows: with 10 leaves, 2 * 400 /
    // 10 = 80 may be missing, so at least 320 must remain.
    EXPECT_GE(kept.size(), 400U - 2 * 400 / leaves);
    EXPECT_EQ(kept.front(), "E0");
    // The last row lies behind the damaged page, so the rescue went on past it and did not stop at
    // the first error.
    EXPECT_EQ(kept.back(), "E399");
    // keptRows counts, by table name, the rows carried over into the new file.
    EXPECT_EQ(opened.keptRows.at("events"), static_cast<std::int64_t>(kept.size()));
    // The damage lies in the events table alone, so the guesses come over in full.
    EXPECT_EQ(countRows(*opened.database, "guesses"), 400);
    EXPECT_EQ(opened.keptRows.at("guesses"), 400);
    opened.database->run("INSERT INTO guesses VALUES ('new', 'f', 1)");

    // The new file is sound: it opens as it is.
    const Database::Opened again = Database::openSettingDamageAside(file());
    EXPECT_TRUE(again.setAsideTo.empty());
    // The 400 rows rescued and the one added since.
    EXPECT_EQ(countRows(*again.database, "guesses"), 401);
}

// The folder table is not read through at opening; a damage a statement meets later stops every
// write into the file, and the next opening sets it aside.
TEST_F(DatabaseTest, ADamageMetWhileInUseStopsWritesAndTheNextOpeningSetsTheFileAside) {
    {
        Database made(file());
        TestSupport::fillHistory(made, 20);
        // Profiles of 300 characters make at least 90,000 bytes, so the table fills many pages and
        // one damaged page takes only some of the rows.
        for (int i = 0; i < 300; ++i) {
            made.run("INSERT INTO folders (id, root_id, path, name, display_path, depth, "
                     "file_count, profile) VALUES (?, 'root', ?, 'F', 'F', 1, 0, ?)",
                     {"F" + std::to_string(i), "/home/u/F" + std::to_string(i),
                      std::string(300, 'p')});
        }
    }
    TestSupport::damageLeafPages(file(), "folders", {2});
    {
        const Database::Opened opened = Database::openSettingDamageAside(file());
        // This damage passes unnoticed at opening; were the file set aside here, the rest of the
        // test would have nothing to meet.
        ASSERT_TRUE(opened.setAsideTo.empty());
        Database& db = *opened.database;
        EXPECT_FALSE(db.foundDamaged());
        try {
            // Reads every profile, so it has to reach the damaged page.
            db.query("SELECT profile FROM folders", {}, [](const Row& row) { return row.text(0); });
            ADD_FAILURE() << "a damaged table read through";
        } catch (const DBError& error) {
            EXPECT_TRUE(error.damaged()) << error.what();
        }
        EXPECT_TRUE(db.foundDamaged());
        try {
            // The guesses table is sound, so the refusal is for the file as a whole and not only
            // for the table where the damage was met.
            db.run("INSERT INTO guesses VALUES ('after', 'f', 1)");
            ADD_FAILURE() << "a filing went into a damaged file";
        } catch (const DBError& error) {
            EXPECT_EQ(error.kind(), DBError::Kind::refused);
            EXPECT_THAT(error.what(), StartsWith("Wendix found its filing history damaged"));
        }
        // The 20 rows of the start, without 'after': the refused write left nothing behind.
        EXPECT_EQ(countRows(db, "guesses"), 20);  // reading goes on
    }
    // The first opening let the same damage pass, so what the closed connection found had to
    // outlast it for this opening to act on.
    const Database::Opened next = Database::openSettingDamageAside(file());
    EXPECT_EQ(next.setAsideTo, tree.path("index.sqlite.unreadable"));
    EXPECT_FALSE(TestSupport::exists(file() + ".damaged"));
    EXPECT_EQ(eventIDs(*next.database).size(), 20U);
    EXPECT_GT(countRows(*next.database, "folders"), 0);
    // Between 0 and 300: the folders on the damaged page are lost and others are rescued.
    EXPECT_LT(countRows(*next.database, "folders"), 300);
    EXPECT_FALSE(next.database->foundDamaged());
}

// --- Store: encodings ------------------------------------------------------------------------

class StoreTest : public DatabaseTest {
protected:
    // The base class comes first, so the folder exists when file() is called. The store shares the
    // connection, which lets the tests read and alter raw rows behind its back.
    StoreTest() : db(std::make_shared<Database>(file())), store(db) {}
    // Declared before store, because members are built in this order and the store is made from
    // it.
    std::shared_ptr<Database> db;
    Store store;
};

TEST_F(StoreTest, AFolderRoundTripsWithEveryField) {
    IndexedFolder folder = makeFolder("/home/u/Documents/Tax");
    // These floats and the time's quarter second are exact in binary, so the comparison for
    // equality below holds without rounding.
    folder.embedding = std::vector<float>{1.0f, -0.5f, 3.25f};
    folder.lastFiledAt = at(1700000000.25);
    folder.filedCount = 2;
    // The leading blank is there on purpose: keywords are stored as given, one to a line, and
    // trimmed only when read.
    folder.keywords = {"alpha", " beta"};
    store.upsertFolder(folder);

    // Reads the raw columns, since a round trip alone would also pass if writing and reading
    // shared the same mistake. 1.0 is 0x3F800000, stored lowest byte first as 0000803F.
    const auto raw = db->query("SELECT keywords, hex(embedding) FROM folders", {},
                               [](const Row& row) { return row.text(0) + "|" + row.text(1); });
    // Little-endian 32-bit floats, no header.
    EXPECT_EQ(raw.front(), "alpha\n beta|0000803F000000BF00005040");

    // The trimmed keyword is the one difference allowed between what was stored and what is read.
    auto expected = folder;
    expected.keywords = {"alpha", "beta"};
    EXPECT_EQ(store.folder(folder.id), expected);
    EXPECT_THAT(store.allFolders(), ElementsAre(expected));
    EXPECT_EQ(store.folder("/nowhere"), std::nullopt);
}

TEST_F(StoreTest, AllFoldersReadsEveryRowInStoredOrderAcrossPages) {
    // Around the page size (a thousand rows): short of one page, exactly pages, a row past them.
    for (const std::size_t count : {999u, 2000u, 2001u}) {
        db->exec("DELETE FROM folders");
        // 7919 is prime and divides none of the counts, so each number below count turns up once
        // and no ids collide. For 2000 the ids run 0, 1919, 1838 and so on.
        std::vector<IndexedFolder> stored;
        // Stored in an order unlike the ids' own, so the table's order is what is checked.
        for (std::size_t i = 0; i < count; ++i)
            stored.push_back(makeFolder("/f" + std::to_string((i * 7919) % count)));
        store.upsertFolders(stored);
        // An update keeps a row where it is.
        IndexedFolder renamed = stored[count / 2];
        renamed.name = "Renamed";
        // Replacing the row instead of updating it would delete it and add it anew at the end, and
        // the order checked below would break.
        store.upsertFolder(renamed);
        stored[count / 2].name = "Renamed";

        const std::vector<IndexedFolder> read = store.allFolders();
        // Stops here on a wrong size, since the loop below would otherwise read past the end.
        ASSERT_EQ(read.size(), count) << count;
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(read[i], stored[i]) << count << " " << i;
        std::vector<IndexedFolder> handed;
        // The folder-by-folder walk has to give the same rows in the same order as the whole list,
        // with none skipped or repeated where one page ends and the next begins.
        store.eachFolder([&](IndexedFolder folder) { handed.push_back(std::move(folder)); });
        EXPECT_EQ(handed, read) << count;
    }
}

TEST_F(StoreTest, EachFolderHandsFoldersOverOutsideTheDatabasesLock) {
    store.upsertFolders({makeFolder("/a"), makeFolder("/b")});
    std::vector<std::string> seenByOtherThread;
    store.eachFolder([&](const IndexedFolder& folder) {
        // Another thread's statement runs while a folder is being taken.
        auto other = std::async(std::launch::async, [&] { return store.folder(folder.id); });
        // If the lock were held during the callback, the other thread would wait for it and this
        // would time out. The assertion leaves only the lambda, not the test.
        ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        seenByOtherThread.push_back(other.get()->id);
    });
    EXPECT_THAT(seenByOtherThread, ElementsAre("/a", "/b"));
}

TEST_F(StoreTest, VectorsReadBackAsAbsentEmptyOrWholeFloats) {
    IndexedFolder none = makeFolder("/none");
    IndexedFolder empty = makeFolder("/empty");
    empty.embedding = std::vector<float>{};
    store.upsertFolders({none, empty});
    // An absent vector is stored as NULL and an empty one as a blob of no bytes. "/empty" sorts
    // before "/none", hence the order.
    EXPECT_EQ(db->query("SELECT typeof(embedding) FROM folders ORDER BY id", {},
                        [](const Row& row) { return row.text(0); }),
              (std::vector<std::string>{"blob", "null"}));
    EXPECT_EQ(store.folder("/none")->embedding, std::nullopt);
    // The difference is lost in reading: a vector stored empty comes back as absent.
    EXPECT_EQ(store.folder("/empty")->embedding, std::nullopt);

    struct Case {
        std::string hex;
        std::optional<std::vector<float>> expected;
    };
    // Two bytes give an empty vector, not an absent one, so only a blob without any bytes reads as
    // absent. Five bytes give one float, and the fifth is dropped.
    const std::vector<Case> cases = {
        {"0000", std::vector<float>{}},            // fewer than 4 bytes
        {"0000803F00", std::vector<float>{1.0f}},  // a partial group is ignored
        {"0000803F0000C0BF", std::vector<float>{1.0f, -1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        // Puts byte counts into the column that whole floats could not produce.
        db->exec("UPDATE folders SET embedding = X'" + c.hex + "' WHERE id = '/none'");
        EXPECT_EQ(store.folder("/none")->embedding, c.expected);
    }
}

TEST(StoreKeywords, DecodeKeywordsSplitsTrimsAndDropsEmptyPieces) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    // Order and repeats are kept, so "acme" can come twice; removing doubles is left to the
    // caller. A no-break space is the two bytes C2 A0 in UTF-8, and trimming goes by whole
    // characters, so a lone A0 byte stays.
    const std::vector<Case> cases = {
        {"", {}},
        {"\n \t\n\n", {}},
        {"alpha\n beta", {"alpha", "beta"}},
        {"\ttax return \n\nacme\nacme", {"tax return", "acme", "acme"}},
        {"a\r\nb", {"a\r", "b"}},  // a carriage return is no blank
        // Every kind of space: no-break (U+00A0), figure (U+2007), narrow no-break (U+202F),
        // ideographic (U+3000).
        {"\u00A0tax\u00A0\n\u2007\u202Facme corp\u3000\n\u00A0", {"tax", "acme corp"}},
        {"caf\u00E9\u00A0\u00A0", {"caf\u00E9"}},
        // Not white space: a zero-width space and bytes that are not UTF-8 stay.
        {"\u200Bx\n\xA0y\xA0", {"\u200Bx", "\xA0y\xA0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Store::decodeKeywords(c.text), c.expected);
    }
}

TEST_F(StoreTest, UpsertKeepsTheStoredCountsAndKeywordsAndRecordFilingCounts) {
    // The first upsert inserts the row and so stores the count and keywords it is given.
    IndexedFolder folder = makeFolder("/f");
    folder.keywords = {"acme"};
    folder.filedCount = 1;
    store.upsertFolder(folder);

    // The same id again, with every field changed. The place, name, profile and vector are taken
    // over; the count, keywords and last filing time are not, so a folder built afresh cannot wipe
    // out what filings have added.
    IndexedFolder changed = makeFolder("/f", "other-root");
    changed.name = "Renamed";
    changed.profile = "new profile";
    changed.embedding = std::vector<float>{0.5f};
    changed.filedCount = 7;
    changed.keywords = {"ignored"};
    changed.lastFiledAt = at(5);
    store.upsertFolder(changed);

    auto stored = store.folder("/f");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rootID, "other-root");
    EXPECT_EQ(stored->name, "Renamed");
    EXPECT_EQ(stored->profile, "new profile");
    EXPECT_EQ(stored->embedding, std::vector<float>{0.5f});
    // Still the 1 of the insert, not the 7 passed with the update.
    EXPECT_EQ(stored->filedCount, 1);
    EXPECT_THAT(stored->keywords, ElementsAre("acme"));
    EXPECT_EQ(stored->lastFiledAt, std::nullopt);

    store.recordFiling("/f", at(1234.5));
    // An id without a row changes nothing and raises no error.
    store.recordFiling("/not-stored", at(1));
    stored = store.folder("/f");
    // The stored 1 plus the one filing recorded for this folder.
    EXPECT_EQ(stored->filedCount, 2);
    EXPECT_EQ(stored->lastFiledAt, at(1234.5));

    // Replaces the list instead of adding to it: "acme" is gone afterwards.
    store.setKeywords({"x", "y"}, "/f");
    EXPECT_THAT(store.folder("/f")->keywords, ElementsAre("x", "y"));
}

TEST_F(StoreTest, StoredTimesOutOfTheClocksRangeReadWithoutOverflow) {
    store.appendEvent(makeEvent("E1", 0, "a.pdf", "/f"));
    struct Case {
        std::string stored;
        TimePoint expected;
    };
    // 1e300 seconds lie far beyond the clock, and converting such a number to its integer ticks
    // would be undefined in C++, so reading has to clamp to the nearest end first.
    for (const Case& c : std::vector<Case>{{"1e300", TimePoint::max()},
                                           {"-1e300", TimePoint::min()},
                                           {"1700000000.5", at(1700000000.5)}}) {
        SCOPED_TRACE(c.stored);
        // Written as SQL, because a TimePoint could not carry these values to the store.
        db->exec("UPDATE events SET ts = " + c.stored);
        EXPECT_EQ(store.recentEvents(1).front().timestamp, c.expected);
    }
}

// --- Store: filing history -------------------------------------------------------------------

TEST_F(StoreTest, EventsRoundTripAndUnknownActionsReadAsFiled) {
    store.appendEvent(makeEvent("E1", 100.5, "a.pdf", "/f", FilingAction::undone));
    store.appendEvent(makeEvent("E2", 101, "b.pdf", "/f"));
    // Puts in an action the program has no value for, as a row from elsewhere might hold.
    db->run("UPDATE events SET action='moved' WHERE id='E2'");

    const auto events = store.recentEvents(10);
    ASSERT_EQ(events.size(), 2u);
    // E2 comes first because 101 is later than 100.5.
    EXPECT_EQ(events[0].id, "E2");
    EXPECT_EQ(events[0].action, FilingAction::filed);
    const FilingEvent expected = makeEvent("E1", 100.5, "a.pdf", "/f", FilingAction::undone);
    EXPECT_EQ(events[1].id, expected.id);
    EXPECT_EQ(events[1].timestamp, expected.timestamp);
    EXPECT_EQ(events[1].sourceName, expected.sourceName);
    EXPECT_EQ(events[1].destinationFolderID, expected.destinationFolderID);
    EXPECT_EQ(events[1].destinationPath, expected.destinationPath);
    EXPECT_EQ(events[1].movedToPath, expected.movedToPath);
    EXPECT_EQ(events[1].originalPath, expected.originalPath);
    EXPECT_EQ(events[1].action, FilingAction::undone);

    // The same id replaces the row.
    store.appendEvent(makeEvent("E1", 99, "c.pdf", "/g"));
    EXPECT_EQ(countRows(*db, "events"), 2);
    // Counting goes by the stored text: the row with another action is neither.
    EXPECT_EQ(store.eventCount(FilingAction::filed), 1);
    // E1's put-back went when its row was replaced by a filing.
    EXPECT_EQ(store.eventCount(FilingAction::undone), 0);
}

TEST_F(StoreTest, RecentEventsGivesTheNewestFirstUpToTheLimit) {
    // Two by two at the same moment (a batch's filings can share one): the later recorded first.
    for (int i = 0; i < 40; ++i) {
        // Integer division pairs the events: 0 and 1 share the time 1000, 38 and 39 share 1019.
        // The time alone would leave the order within a pair open.
        store.appendEvent(makeEvent("E" + std::to_string(i), 1000 + i / 2, "f.pdf", "/f"));
    }
    // The limit cuts the oldest: E39 down to E10 are given.
    const auto events = store.recentEvents(30);
    ASSERT_EQ(events.size(), 30u);
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].id, "E" + std::to_string(39 - i)) << i;
}

TEST_F(StoreTest, FilingHistoryCountsFiledEventsPerFolderSinceTheDate) {
    store.appendEvent(makeEvent("E1", 100, "a.pdf", "/f"));
    store.appendEvent(makeEvent("E2", 300, "b.pdf", "/f"));
    store.appendEvent(makeEvent("E3", 400, "b.pdf", "/f", FilingAction::undone));
    store.appendEvent(makeEvent("E4", 200, "c.pdf", "/g"));

    auto all = store.filingHistory(std::nullopt);
    ASSERT_EQ(all.size(), 2u);
    // E3 is an undone event, so it neither adds to the count nor moves the latest time from 300 to
    // 400.
    EXPECT_EQ(all["/f"], (Store::FolderHistory{2, at(300)}));  // a put-back still counts
    EXPECT_EQ(all["/g"], (Store::FolderHistory{1, at(200)}));

    // The date itself is included: E4 at exactly 200 counts, while E1 at 100 falls out.
    auto recent = store.filingHistory(at(200));
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent["/f"].count, 1);
    EXPECT_EQ(recent["/g"].count, 1);
    // The last filing is at 300; only the put-back at 400 lies after the date, and a folder
    // without filings gets no entry.
    EXPECT_TRUE(store.filingHistory(at(301)).empty());
}

// --- Store: learning -------------------------------------------------------------------------

TEST_F(StoreTest, FilingWordsLeaveOutFilingsPutBackFromTheSameFolder) {
    // E2 takes the same file back from the same folder later, so E1 teaches nothing. E4 names
    // another folder than E3, so "dentist.pdf" stays learned for "/G".
    store.appendEvent(makeEvent("E1", 100, "a.pdf", "/F"));
    store.appendEvent(makeEvent("E2", 200, "a.pdf", "/F", FilingAction::undone));
    store.appendEvent(makeEvent("E3", 100, "dentist.pdf", "/G"));
    store.appendEvent(makeEvent("E4", 200, "dentist.pdf", "/H", FilingAction::undone));
    store.appendEvent(makeEvent("E5", 300, "Dentist_2024-Acme.pdf", "/F"));
    store.recordFilingWords("E5", {"zeta", "alpha", "acme"});

    const auto raw =
        db->query("SELECT words FROM filing_words", {}, [](const Row& row) { return row.text(0); });
    // The words are stored in one text, sorted and parted by single blanks, whatever order they
    // were given in.
    EXPECT_THAT(raw, ElementsAre("acme alpha zeta"));

    using Words = std::set<std::string>;
    auto words = store.filingWords(std::nullopt);
    // The order of the result is not part of what is tested, so it is fixed here before the
    // elements are reached by index.
    std::sort(words.begin(), words.end(),
              [](const auto& a, const auto& b) { return a.folderID < b.folderID; });
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0],
              (Store::FilingWords{"/F", "Dentist_2024-Acme.pdf", Words{"acme", "alpha", "zeta"}}));
    // No stored words: none, beside the file name the keyword rules fall back to.
    EXPECT_EQ(words[1], (Store::FilingWords{"/G", "dentist.pdf", std::nullopt}));

    // From 250 on only E5 is left.
    EXPECT_THAT(store.filingWords(at(250)),
                ElementsAre(Store::FilingWords{"/F", "Dentist_2024-Acme.pdf",
                                               Words{"acme", "alpha", "zeta"}}));
    // Stored empty words count as none too.
    store.recordFilingWords("E5", {});
    EXPECT_EQ(store.filingWords(at(250)).front().words, std::nullopt);
    // Stored words made of spaces alone are stored words: an empty set.
    db->run("UPDATE filing_words SET words = '  ' WHERE event_id = 'E5'");
    // Having no stored words and having a stored but empty set are two answers: only the first
    // sends the keyword rules back to the file name.
    EXPECT_EQ(store.filingWords(at(250)).front().words, Words{});
}

TEST_F(StoreTest, FilingWordsCountAFilingAgainAfterItsPutBack) {
    // E1 is cancelled by the put-back at 200, and E3 files the same name again at 300, after it.
    // So each filing is matched against later put-backs only, not against any put-back of that
    // name.
    store.appendEvent(makeEvent("E1", 100, "a.pdf", "/F"));
    store.appendEvent(makeEvent("E2", 200, "a.pdf", "/F", FilingAction::undone));
    store.appendEvent(makeEvent("E3", 300, "a.pdf", "/F"));
    // A put-back at the very same moment does not come after the filing.
    store.appendEvent(makeEvent("E4", 300, "a.pdf", "/F", FilingAction::undone));
    // This put-back at 50 comes before the filing at 60 and so does not cancel it.
    store.appendEvent(makeEvent("E5", 50, "b.pdf", "/F", FilingAction::undone));
    store.appendEvent(makeEvent("E6", 60, "b.pdf", "/F"));
    store.recordFilingWords("E1", {"first"});
    store.recordFilingWords("E3", {"again"});
    auto words = store.filingWords(std::nullopt);
    std::sort(words.begin(), words.end(),
              [](const auto& a, const auto& b) { return a.sourceName < b.sourceName; });
    // One entry for a.pdf, with the words of E3; those of the cancelled E1 are not mixed in.
    EXPECT_THAT(words,
                ElementsAre(Store::FilingWords{"/F", "a.pdf", std::set<std::string>{"again"}},
                            Store::FilingWords{"/F", "b.pdf", std::nullopt}));
}

TEST_F(StoreTest, GuessRecordCountsSureGuessesOfFiledEvents) {
    // Without events or guesses both numbers are 0 instead of the query failing.
    EXPECT_EQ(store.guessRecord(), (Store::GuessRecord{0, 0}));
    store.appendEvent(makeEvent("E1", 1, "a.pdf", "/f"));
    store.appendEvent(makeEvent("E2", 2, "b.pdf", "/g"));
    store.appendEvent(makeEvent("E3", 3, "c.pdf", "/g"));
    store.appendEvent(makeEvent("E4", 4, "c.pdf", "/g", FilingAction::undone));
    store.recordGuess("E1", "/f", true);   // right
    store.recordGuess("E2", "/f", true);   // wrong
    store.recordGuess("E3", "/g", false);  // not sure
    store.recordGuess("E4", "/g", true);   // a put-back
    // The first number is the sure guesses that named the folder used, the second all sure guesses
    // of filings. E1 and E2 make 2, and only E1 was right; E3 was not sure and E4 is no filing.
    EXPECT_EQ(store.guessRecord(), (Store::GuessRecord{1, 2}));
}

// --- Store: folders of a place ---------------------------------------------------------------

TEST_F(StoreTest, PruneDeletesOnlyTheUnkeptFoldersOfThePlace) {
    store.upsertFolders({makeFolder("/a/1", "A"), makeFolder("/a/2", "A"), makeFolder("/a/3", "A"),
                         makeFolder("/b/1", "B")});
    // Ids of another place and ids that are not stored may stand in the list and do no harm.
    store.pruneFoldersNotIn({"/a/2", "/b/1", "/elsewhere"}, "A");
    auto ids = db->query("SELECT id FROM folders ORDER BY id", {},
                         [](const Row& row) { return row.text(0); });
    EXPECT_THAT(ids, ElementsAre("/a/2", "/b/1"));

    // An empty list means that nothing is kept, so it clears the whole place. A caller that could
    // not list a place must not pass the empty result on. Place B is untouched.
    store.pruneFoldersNotIn({}, "A");
    ids = db->query("SELECT id FROM folders ORDER BY id", {},
                    [](const Row& row) { return row.text(0); });
    EXPECT_THAT(ids, ElementsAre("/b/1"));
}

TEST_F(StoreTest, FolderIDsOfAPlaceOrOfAFolderInsideItAndRemovingSome) {
    std::vector<IndexedFolder> folders;
    // Names chosen to catch a loose match: a blank sorts before the slash, "b" after it, and "%"
    // and "_" are wildcards in LIKE.
    for (const char* path : {"/p/A", "/p/A/B", "/p/A B", "/p/A%/x", "/p/A_", "/p/Ab", "/p/A/B/C"})
        folders.push_back(makeFolder(path, "P"));
    folders.push_back(makeFolder("/q/A", "Q"));
    store.upsertFolders(folders);
    const auto sorted = [](std::vector<std::string> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(store.folderIDs("P")).size(), 7u);
    // The folder itself is included along with all that lies below it, at any depth.
    EXPECT_THAT(sorted(store.folderIDs("P", "/p/A")), ElementsAre("/p/A", "/p/A/B", "/p/A/B/C"));
    // "/p/A%" is not stored itself, yet what lies below it is found. Read as a pattern it would
    // have matched the other folders too.
    EXPECT_THAT(sorted(store.folderIDs("P", "/p/A%")), ElementsAre("/p/A%/x"));
    // Place and folder must both fit; a path in another place gives nothing.
    EXPECT_THAT(store.folderIDs("Q", "/p/A"), IsEmpty());
    EXPECT_THAT(store.folderIDs("P", "/nowhere"), IsEmpty());

    store.removeFolders({"/p/A/B", "/p/A/B/C", "/unknown"});
    EXPECT_THAT(sorted(store.folderIDs("P", "/p/A")), ElementsAre("/p/A"));
    store.removeFolders({});
    // Seven less the two removed. Here an empty list removes nothing, unlike in pruning, where it
    // removes everything.
    EXPECT_EQ(store.folderIDs("P").size(), 5u);
}

// --- Store: transactions ---------------------------------------------------------------------

TEST_F(StoreTest, UpsertFoldersRollsBackWholeAndThrowsTheFailingUpsertsError) {
    IndexedFolder kept = makeFolder("/kept");
    kept.name = "Before";
    store.upsertFolder(kept);
    // Makes one known row of the batch fail. ABORT undoes only the failing statement and leaves
    // the transaction open, so the rollback has to come from the store.
    db->exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON folders WHEN NEW.id = '/bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");

    IndexedFolder changed = makeFolder("/kept");
    changed.name = "After";
    try {
        // A new row and a changed one go in before the failing one, so both kinds of change have
        // to be undone.
        store.upsertFolders(
            {makeFolder("/new1"), changed, makeFolder("/bad"), makeFolder("/new2")});
        FAIL() << "no error";
    } catch (const DBError& error) {
        EXPECT_EQ(error.kind(), DBError::Kind::step);
        // The error is the one of the failed insert; the rollback that follows must not put its
        // own in its place.
        EXPECT_EQ(std::string(error.what()), "sqlite step failed: refused by test");
    }
    const auto folders = store.allFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.front().name, "Before");

    // The connection is out of the transaction: the next one works.
    store.upsertFolders({});
    // SQLite refuses BEGIN inside an open transaction, so this would throw if the failed batch had
    // left one behind.
    store.upsertFolders({makeFolder("/new1")});
    EXPECT_EQ(store.allFolders().size(), 2u);
}

TEST_F(StoreTest, NoOtherThreadsStatementLandsInsideATransaction) {
    // Every batch fails at its last row, so each transaction holds ten good inserts before it
    // rolls back.
    db->exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON folders WHEN NEW.id = '/bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    std::vector<IndexedFolder> batch;
    for (int i = 0; i < 10; ++i) batch.push_back(makeFolder("/batch/" + std::to_string(i)));
    batch.push_back(makeFolder("/bad"));

    constexpr int storedEvents = 300;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    // Failures are counted, because an exception leaving the thread would end the whole program.
    std::atomic<int> writerErrors{0};
    // Both threads use one connection, and in SQLite a transaction belongs to the connection, not
    // the thread. An event slipped in between another thread's BEGIN and ROLLBACK would vanish
    // without an error.
    std::thread writer([&] {
        started = true;
        for (int i = 0; i < storedEvents; ++i) {
            try {
                store.appendEvent(makeEvent("W" + std::to_string(i), i, "w.pdf", "/w"));
            } catch (const DBError&) {
                ++writerErrors;
            }
        }
        finished = true;
    });
    while (!started.load()) std::this_thread::yield();
    // Transactions that all roll back, for as long as the other thread writes.
    int rounds = 0;
    int rolledBack = 0;
    // Runs for as long as the writer does, and at least 20 rounds in case the writer is done
    // early.
    while (!finished.load() || rounds < 20) {
        ++rounds;
        try {
            store.upsertFolders(batch);
        } catch (const DBError&) {
            ++rolledBack;
        }
    }
    writer.join();
    EXPECT_EQ(rolledBack, rounds);
    EXPECT_EQ(writerErrors.load(), 0);
    // Every event of the other thread survived the rollbacks.
    EXPECT_EQ(countRows(*db, "events"), storedEvents);
    // No row of any batch stayed, so none was committed by the other thread's writes either.
    EXPECT_EQ(countRows(*db, "folders"), 0);
}

// --- Store: resets ---------------------------------------------------------------------------

TEST_F(StoreTest, ForgetLearnedKeepsEventsAndClearsWhatFilingsTaught) {
    IndexedFolder a = makeFolder("/a");
    a.keywords = {"acme"};
    store.upsertFolders({a, makeFolder("/b")});
    store.recordFiling("/a", at(50));
    store.recordFiling("/b", at(60));
    store.appendEvent(makeEvent("E1", 50, "x.pdf", "/a"));
    store.recordFilingWords("E1", {"acme"});
    store.recordGuess("E1", "/a", true);

    // The folder as indexing alone would describe it, without anything learned; "/c" is not stored
    // yet.
    IndexedFolder reset = makeFolder("/a");
    reset.profile = "indexed only";
    IndexedFolder added = makeFolder("/c");
    added.filedCount = 4;
    // "/b" is not in the list, yet its row stays and loses its count and time as well: the
    // forgetting covers all stored folders, not just those passed.
    store.forgetLearned({reset, added});

    EXPECT_EQ(countRows(*db, "events"), 1);
    EXPECT_EQ(countRows(*db, "guesses"), 0);
    EXPECT_EQ(countRows(*db, "filing_words"), 0);
    for (const IndexedFolder& folder : store.allFolders()) {
        SCOPED_TRACE(folder.id);
        EXPECT_TRUE(folder.keywords.empty());
        EXPECT_EQ(folder.lastFiledAt, std::nullopt);
        EXPECT_EQ(folder.filedCount, folder.id == "/c" ? 4 : 0);  // a new folder keeps its values
    }
    EXPECT_EQ(store.folder("/a")->profile, "indexed only");
}

TEST_F(StoreTest, ForgetLearnedLeavesNothingBehindWhenAStepFails) {
    IndexedFolder a = makeFolder("/a");
    a.keywords = {"acme"};
    store.upsertFolder(a);
    store.recordFiling("/a", at(50));
    store.appendEvent(makeEvent("E1", 50, "x.pdf", "/a"));
    // The trigger below fires once for each row deleted, so without this row nothing would fail.
    store.recordFilingWords("E1", {"acme"});
    store.recordGuess("E1", "/a", true);
    // Lets one delete fail while the other changes could succeed, which shows whether they share a
    // transaction.
    db->exec(
        "CREATE TRIGGER keep BEFORE DELETE ON filing_words "
        "BEGIN SELECT RAISE(ABORT, 'kept'); END;");

    EXPECT_THROW(store.forgetLearned({makeFolder("/a")}), DBError);
    const auto folder = store.folder("/a");
    // The count, keywords and guess are all as before, whichever of the steps had already run.
    EXPECT_EQ(folder->filedCount, 1);
    EXPECT_THAT(folder->keywords, ElementsAre("acme"));
    EXPECT_EQ(countRows(*db, "guesses"), 1);
    EXPECT_EQ(countRows(*db, "filing_words"), 1);
}

TEST_F(StoreTest, ClearEverythingEmptiesAllFourTables) {
    // Each table checked below gets a row first, so finding it empty says something.
    store.upsertFolder(makeFolder("/a"));
    store.appendEvent(makeEvent("E1", 1, "x.pdf", "/a"));
    store.recordFilingWords("E1", {"acme"});
    store.recordGuess("E1", "/a", true);
    store.clearEverything();
    for (const char* table : {"folders", "events", "guesses", "filing_words"}) {
        EXPECT_EQ(countRows(*db, table), 0) << table;
    }
}

// --- Location --------------------------------------------------------------------------------

TEST(StoreLocation, TheDatabaseLiesInTheDataFolderWhichIsCreated) {
    TestSupport::TempTree tree;
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied before the variable is changed, as setenv may make the pointer from getenv invalid.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", tree.path("data").c_str(), 1);
    const std::string path = Store::defaultDatabaseURL();
    // Restored before the checks, for the tests that follow in the same process. The pointer is
    // only compared with null here, and a variable that was not set is removed again, not left
    // empty.
    if (previous) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    // Despite its name, the function gives a plain file path. It creates the folder on the way,
    // since SQLite would not.
    EXPECT_EQ(path, tree.path("data/Quorvantel/index.sqlite"));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("data/Quorvantel")));
}

}  // namespace
}  // namespace qv
