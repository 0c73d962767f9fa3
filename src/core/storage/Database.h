#pragma once
// The application's one connection to its SQLite database file.
//
// Opening creates or upgrades the schema (folders, events, filing_words, guesses, filed_items,
// stand_ins, unpackings) and switches the file to write-ahead logging with foreign keys on. The
// log file is kept small: once its content has been copied into the database, it is cut back to
// `walSizeLimit` bytes, and `checkpoint` empties it after a large write. Every statement is
// compiled, bound, stepped and finalized inside one call; nothing is cached between calls.
//
// Thread safety: all members may be called from any thread. Each call runs under the
// database's lock, so statements of different threads never interleave. A caller that must run
// several calls as one unit (a transaction) holds `lock()` across them; the lock is recursive,
// so the calls it makes inside take it again without waiting.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

class Database final {
public:
    using Blob = std::vector<std::uint8_t>;

    // The one error of the database. what() is the readable description: the kind's prefix
    // followed directly by SQLite's message.
    class DBError : public std::runtime_error {
    public:
        enum class Kind : std::uint8_t {
            open,     // "sqlite open failed: "
            prepare,  // "sqlite prepare failed: "
            step,     // "sqlite step failed: "
            refused,  // no prefix: a write to a file found damaged, refused in words
        };
        // `resultCode` is SQLite's result code for the failure, when there is one.
        DBError(Kind kind, std::string message, int resultCode = 0);
        Kind kind() const { return kind_; }
        // SQLite's message alone, without the prefix.
        const std::string& message() const { return message_; }
        // What SQLite's result code says went wrong.
        enum class Cause : std::uint8_t {
            damaged,   // the file is corrupt, or not a database at all
            full,      // no room left on the disk (or in the file)
            readOnly,  // the file can only be read
            diskError, // the system failed to read or write
            busy,      // another connection holds the file
            other,     // anything else (a file that cannot be opened, a statement's fault)
        };
        Cause cause() const;
        // True when SQLite found the file damaged: corrupt, or not a database at all. Every other
        // failure (a file or folder that cannot be written, a lock held elsewhere, a full disk)
        // says nothing about what the file holds.
        bool damaged() const { return cause() == Cause::damaged; }

    private:
        Kind kind_;
        std::string message_;
        int resultCode_;
    };

    // What `openSettingDamageAside` found.
    struct Opened {
        std::shared_ptr<Database> database;
        // Where a damaged file was moved before a new one was made at its place; empty when the
        // file opened as it was.
        std::string setAsideTo;
        // The rows of each table that could still be read from the damaged file and are in the
        // new one, by table name; empty when nothing was set aside or nothing could be read.
        std::map<std::string, std::int64_t> keptRows;
    };

    // A value bound to a statement parameter: null, text, 64-bit integer, double or blob.
    // Text is bound up to its first NUL character; an empty blob binds a zero-length blob, not
    // NULL. SQLite copies text and blob bytes while binding.
    class Value {
    public:
        Value() = default;  // NULL
        Value(std::nullptr_t) {}
        Value(std::string text) : storage_(std::move(text)) {}
        Value(std::string_view text) : storage_(std::string(text)) {}
        Value(const char* text) : storage_(std::string(text)) {}
        template <std::integral T>
        requires(!std::same_as<T, bool>) Value(T number)
            : storage_(static_cast<std::int64_t>(number)) {}
        Value(double number) : storage_(number) {}
        Value(Blob bytes) : storage_(std::move(bytes)) {}

        using Storage = std::variant<std::monostate, std::string, std::int64_t, double, Blob>;
        const Storage& storage() const { return storage_; }
        bool operator==(const Value&) const = default;

    private:
        Storage storage_;
    };

    // The current result row of a query; valid only inside the row-mapping function.
    // Column indexes are 0-based.
    class Row {
    public:
        explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}
        // UTF-8 text; NULL gives empty text.
        std::string text(int column) const;
        // Absent when the column is NULL, else as `text`.
        std::optional<std::string> optText(int column) const;
        // 64-bit integer; NULL gives 0.
        std::int64_t integer(int column) const;
        // Double; NULL gives 0.0.
        double doubleValue(int column) const;
        // Absent when the column is NULL, else as `doubleValue`.
        std::optional<double> optDouble(int column) const;
        // The bytes, copied out of the row; NULL and a zero-length blob give an empty list.
        Blob blob(int column) const;
        // The same bytes, viewed in the row rather than copied: valid only until the row moves
        // on, so for a mapping function that makes its own value of them at once.
        std::span<const std::uint8_t> blobView(int column) const;

    private:
        sqlite3_stmt* stmt_;
    };

    // The tables of the filing history: what the user did, which nothing can make again.
    static constexpr const char* historyTables[] = {"events",      "filing_words", "guesses",
                                                    "filed_items", "stand_ins",    "unpackings"};

    // Opens or creates the database file at `path` and brings its schema up to date.
    // Throws DBError: `open` when the file cannot be opened or created, or can only be read (a
    // file this user may not write, on a read-only disk: every filing would fail), with
    // SQLite's result code (SQLITE_READONLY for the latter); `step` when the schema script or
    // the column addition fails, `prepare` when the column query cannot compile.
    explicit Database(const std::string& path);

    // The database at `path` as the constructor opens it, with the history tables checked page
    // by page (the folder table, large and made again from the folders on disk, is not read
    // here); but when the file is damaged (DBError::damaged, a failed check, or a damage met
    // while an earlier run used it, see below), it is moved aside, with the journal files SQLite
    // keeps beside it ("-wal", "-shm"), to `path` + ".unreadable" (+ "-wal", "-shm"), or when
    // that name is taken to ".unreadable.2", ".unreadable.3", ... (an earlier damaged file is
    // never replaced), a new database is made at `path`, and every row that can still be read
    // from the damaged file is copied into it (`keptRows`); once found damaged, the file itself
    // is not written again. Throws the DBError of any other failure, with nothing moved, and when the new
    // database cannot be made either; should moving aside fail, the damage's DBError is thrown
    // with the file left at `path`.
    static Opened openSettingDamageAside(const std::string& path);
    // Closes the connection (deferred close, so nothing still open is lost).
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // True once a statement found the file damaged (DBError::damaged) after it had opened. From
    // then on nothing more is written to it: `run` and `runEach` throw DBError `refused` without
    // running (`exec`, which begins and ends transactions, still runs), `checkpoint` does
    // nothing, and a note beside the file (`path` + ".damaged") has the next
    // `openSettingDamageAside` set the file aside. Reading goes on.
    bool foundDamaged() const;

    // Runs one or several statements without parameters. Throws DBError `step` with SQLite's
    // message when one fails; the statements before it stay done.
    void exec(const std::string& sql);

    // Runs the first statement of `sql` (the rest is ignored), which must return no rows, and
    // gives the number of rows it changed. Throws `prepare` when it cannot compile and `step`
    // when it fails or yields a row; a failed statement leaves no partial work.
    std::int64_t run(const std::string& sql, const std::vector<Value>& values = {});

    // Runs the first statement of `sql` once for each list of values, in order, compiling it
    // only once; the same rules as `run` apply to each execution. The first failure ends the
    // call with its error; the executions before it stay done (callers wanting all or nothing
    // run this inside a transaction). Gives the total number of rows changed.
    std::int64_t runEach(const std::string& sql, const std::vector<std::vector<Value>>& rows);

    // Runs the first statement of `sql` and maps each result row, in SQLite's order. Throws
    // `prepare` when it cannot compile and `step` when a step fails part-way (no partial list
    // is given as a success). `map` runs under the database's lock: it must only read its row.
    template <typename Mapper>
    auto query(const std::string& sql, const std::vector<Value>& values, Mapper&& map)
        -> std::vector<std::invoke_result_t<Mapper&, const Row&>> {
        std::vector<std::invoke_result_t<Mapper&, const Row&>> results;
        eachRow(sql, values, [&](const Row& row) { results.push_back(map(row)); });
        return results;
    }

    // The size the write-ahead log file is cut back to once its content is in the database.
    static constexpr std::int64_t walSizeLimit = 4 * 1024 * 1024;

    // Copies everything the write-ahead log holds into the database file and empties the log
    // file, so that a large write (a whole folder index) does not leave a log as large as itself
    // on disk. Best effort: when it cannot be done now (another connection reads), the log is
    // emptied by a later write. Never throws.
    void checkpoint();

    // Holds the database's lock for the caller's scope: no statement of another thread runs
    // until it is released. Calls made by the holder's thread meanwhile run as usual.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const;

private:
    void eachRow(const std::string& sql, const std::vector<Value>& values,
                 const std::function<void(const Row&)>& visit);
    sqlite3_stmt* prepare(const std::string& sql);
    void bind(sqlite3_stmt* stmt, const std::vector<Value>& values);
    void migrate();
    void addColumnIfMissing(const std::string& table, const std::string& column,
                            const std::string& definition);
    // Throws DBError `step` with SQLITE_CORRUPT when a history table fails its check.
    void checkHistory();
    // Throws `refused` once the file was found damaged.
    void refuseWritingWhenDamaged() const;
    // Throws `error`, noting first when it found the file damaged (see `foundDamaged`). Called
    // under the lock.
    [[noreturn]] void fail(const DBError& error);
    [[noreturn]] void failWithStatement(sqlite3_stmt* stmt);

    // Every statement on the connection runs under `mutex_`; a transaction holds it throughout.
    sqlite3* handle_ = nullptr;  // guarded by mutex_
    std::string path_;
    bool inUse_ = false;    // the file opened and proved readable; set once by the constructor
    bool damaged_ = false;  // guarded by mutex_
    mutable std::recursive_mutex mutex_;
};

// The same error type under its own name, for callers outside the database.
using DBError = Database::DBError;

}  // namespace qv
