#include "storage/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "platform/FileSystem.h"
#include "storage/DatabaseSalvage.h"

namespace qv {
namespace {

// Every table and index of the application, created when missing. Kept byte for byte as first
// shipped: changing it would not change existing files, only new ones.
constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS folders (\n"
    "    id            TEXT PRIMARY KEY,\n"
    "    root_id       TEXT NOT NULL,\n"
    "    path          TEXT NOT NULL,\n"
    "    name          TEXT NOT NULL,\n"
    "    display_path  TEXT NOT NULL,\n"
    "    depth         INTEGER NOT NULL,\n"
    "    file_count    INTEGER NOT NULL,\n"
    "    profile       TEXT NOT NULL,\n"
    "    embedding     BLOB,\n"
    "    last_filed_at REAL,\n"
    "    filed_count   INTEGER NOT NULL DEFAULT 0\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS idx_folders_root ON folders(root_id);\n"
    "\n"
    "CREATE TABLE IF NOT EXISTS events (\n"
    "    id             TEXT PRIMARY KEY,\n"
    "    ts             REAL NOT NULL,\n"
    "    source_name    TEXT NOT NULL,\n"
    "    dest_folder_id TEXT NOT NULL,\n"
    "    dest_path      TEXT NOT NULL,\n"
    "    moved_to_path  TEXT NOT NULL,\n"
    "    original_path  TEXT NOT NULL,\n"
    "    action         TEXT NOT NULL\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS idx_events_ts ON events(ts DESC);\n"
    "\n"
    "CREATE TABLE IF NOT EXISTS filing_words (\n"
    "    event_id TEXT PRIMARY KEY,\n"
    "    words    TEXT NOT NULL\n"
    ");\n"
    "\n"
    "CREATE TABLE IF NOT EXISTS guesses (\n"
    "    event_id  TEXT PRIMARY KEY,\n"
    "    folder_id TEXT NOT NULL,\n"
    "    sure      INTEGER NOT NULL\n"
    ");";

// Another process (a second instance, a tool inspecting the file) may hold the write lock for
// a moment; wait for it rather than failing at once.
constexpr int busyTimeoutMilliseconds = 5000;

std::string prefix(Database::DBError::Kind kind) {
    switch (kind) {
        case Database::DBError::Kind::open:
            return "sqlite open failed: ";
        case Database::DBError::Kind::prepare:
            return "sqlite prepare failed: ";
        case Database::DBError::Kind::refused:
            return "";
        case Database::DBError::Kind::step:
            break;
    }
    return "sqlite step failed: ";
}

// Beside the database: an earlier run found the file damaged (see Database::foundDamaged).
std::string damageNote(const std::string& path) {
    return path + ".damaged";
}

std::string currentMessage(sqlite3* handle) {
    const char* message = sqlite3_errmsg(handle);
    return message ? message : "";
}

}  // namespace

Database::DBError::DBError(Kind kind, std::string message, int resultCode)
    : std::runtime_error(prefix(kind) + message),
      kind_(kind),
      message_(std::move(message)),
      resultCode_(resultCode) {}

Database::DBError::Cause Database::DBError::cause() const {
    switch (resultCode_ & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Cause::damaged;
        case SQLITE_FULL:
            return Cause::full;
        case SQLITE_READONLY:
            return Cause::readOnly;
        case SQLITE_IOERR:
            return Cause::diskError;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Cause::busy;
        default:
            return Cause::other;
    }
}

// --- Row ---

std::string Database::Row::text(int column) const {
    const unsigned char* bytes = sqlite3_column_text(stmt_, column);
    if (!bytes) return {};
    const int length = sqlite3_column_bytes(stmt_, column);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::optional<std::string> Database::Row::optText(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    return text(column);
}

std::int64_t Database::Row::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Database::Row::doubleValue(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::optional<double> Database::Row::optDouble(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    return doubleValue(column);
}

Database::Blob Database::Row::blob(int column) const {
    const std::span<const std::uint8_t> bytes = blobView(column);
    return Blob(bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> Database::Row::blobView(int column) const {
    const void* bytes = sqlite3_column_blob(stmt_, column);
    const int length = sqlite3_column_bytes(stmt_, column);
    if (!bytes || length <= 0) return {};
    return {static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(length)};
}

// --- Database ---

Database::Database(const std::string& path) : path_(path) {
    {
        const std::lock_guard guard(mutex_);
        // The handle is kept even when opening fails, so the destructor closes it.
        int result = sqlite3_open_v2(
            path.c_str(), &handle_,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        // SQLite falls back to reading a file it may not write; every filing would then fail.
        if (result == SQLITE_OK && sqlite3_db_readonly(handle_, "main") == 1) {
            result = SQLITE_READONLY;
        }
        if (result != SQLITE_OK) {
            DBError error(DBError::Kind::open,
                          result == SQLITE_READONLY ? std::string(sqlite3_errstr(result))
                          : handle_                 ? currentMessage(handle_)
                                                    : std::string(sqlite3_errstr(result)),
                          result);
            sqlite3_close_v2(handle_);
            handle_ = nullptr;
            throw error;
        }
        sqlite3_busy_timeout(handle_, busyTimeoutMilliseconds);
        // Until the file has proved readable, closing leaves it and its log as they are: a
        // damaged file is set aside whole (see openSettingDamageAside).
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // A file that cannot switch to write-ahead logging is used in the mode it has.
        sqlite3_exec(handle_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
        const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(walSizeLimit) + ";";
        sqlite3_exec(handle_, limit.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(handle_, "PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    }
    try {
        migrate();
    } catch (...) {
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
        throw;
    }
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    inUse_ = true;
}

Database::Opened Database::openSettingDamageAside(const std::string& path) {
    const FileSystem& files = *FileSystem::local();
    try {
        if (files.exists(damageNote(path))) {
            if (files.exists(path)) {
                throw DBError(DBError::Kind::step, "damage found by an earlier run",
                              SQLITE_CORRUPT);
            }
            files.removeAll(damageNote(path));
        }
        auto database = std::make_shared<Database>(path);
        database->checkHistory();
        return {std::move(database), {}, {}};
    } catch (const DBError& error) {
        if (!error.damaged()) throw;
        std::string aside;
        for (int number = 1; aside.empty(); ++number) {
            std::string candidate =
                path + ".unreadable" + (number == 1 ? std::string() : "." + std::to_string(number));
            if (!files.exists(candidate) && !files.exists(candidate + "-wal") &&
                !files.exists(candidate + "-shm")) {
                aside = std::move(candidate);
            }
        }
        if (files.moveNoReplace(path, aside)) throw;
        // A log left beside the new file would be played into it: it goes with its database,
        // or the database goes back.
        const std::string log = path + "-wal";
        if (files.exists(log) && files.moveNoReplace(log, aside + "-wal")) {
            files.moveNoReplace(aside, path);
            throw;
        }
        // The log's shared index is made again from the log; it goes along where it can.
        const std::string index = path + "-shm";
        if (files.exists(index) && files.moveNoReplace(index, aside + "-shm")) {
            files.removeAll(index);
        }
        files.removeAll(damageNote(path));
        auto fresh = std::make_shared<Database>(path);
        std::map<std::string, std::int64_t> kept = copyReadableRows(aside, *fresh);
        return {std::move(fresh), std::move(aside), std::move(kept)};
    }
}

Database::~Database() {
    if (handle_) sqlite3_close_v2(handle_);
}

void Database::checkpoint() {
    const std::lock_guard guard(mutex_);
    if (damaged_) return;
    sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

bool Database::foundDamaged() const {
    const std::lock_guard guard(mutex_);
    return damaged_;
}

void Database::refuseWritingWhenDamaged() const {
    if (!damaged_) return;
    throw DBError(DBError::Kind::refused,
                  "Wendix found its filing history damaged, so it writes nothing more into it. "
                  "Quit Wendix and start it again: it then begins a new history with everything "
                  "that can still be read.",
                  SQLITE_CORRUPT);
}

void Database::fail(const DBError& error) {
    if (error.damaged() && inUse_ && !damaged_) {
        damaged_ = true;
        // The damaged file stays as it is, to be set aside whole.
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Best effort: without the note, the next start's check of the history finds most
        // damage all the same.
        static_cast<void>(FileSystem::local()->writeAtomically(damageNote(path_), error.what()));
    }
    throw error;
}

std::unique_lock<std::recursive_mutex> Database::lock() const {
    return std::unique_lock(mutex_);
}

void Database::exec(const std::string& sql) {
    const std::lock_guard guard(mutex_);
    char* handedBack = nullptr;
    const int result = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &handedBack);
    if (result == SQLITE_OK) return;
    std::string message = handedBack ? std::string(handedBack) : currentMessage(handle_);
    sqlite3_free(handedBack);
    fail(DBError(DBError::Kind::step, std::move(message), sqlite3_extended_errcode(handle_)));
}

std::int64_t Database::run(const std::string& sql, const std::vector<Value>& values) {
    const std::lock_guard guard(mutex_);
    refuseWritingWhenDamaged();
    sqlite3_stmt* stmt = prepare(sql);
    bind(stmt, values);
    if (sqlite3_step(stmt) != SQLITE_DONE) failWithStatement(stmt);
    const std::int64_t changed = sqlite3_changes64(handle_);
    sqlite3_finalize(stmt);
    return changed;
}

std::int64_t Database::runEach(const std::string& sql,
                               const std::vector<std::vector<Value>>& rows) {
    const std::lock_guard guard(mutex_);
    refuseWritingWhenDamaged();
    sqlite3_stmt* stmt = prepare(sql);
    std::int64_t changed = 0;
    for (const std::vector<Value>& values : rows) {
        bind(stmt, values);
        if (sqlite3_step(stmt) != SQLITE_DONE) failWithStatement(stmt);
        changed += sqlite3_changes64(handle_);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_finalize(stmt);
    return changed;
}

void Database::eachRow(const std::string& sql, const std::vector<Value>& values,
                       const std::function<void(const Row&)>& visit) {
    const std::lock_guard guard(mutex_);
    sqlite3_stmt* stmt = prepare(sql);
    bind(stmt, values);
    const Row row(stmt);
    int result = SQLITE_ROW;
    try {
        while ((result = sqlite3_step(stmt)) == SQLITE_ROW) visit(row);
    } catch (...) {
        sqlite3_finalize(stmt);
        throw;
    }
    // A step that fails part-way is an error, not the end of a shorter result.
    if (result != SQLITE_DONE) failWithStatement(stmt);
    sqlite3_finalize(stmt);
}

sqlite3_stmt* Database::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (const int result = sqlite3_prepare_v2(handle_, sql.c_str(), -1, &stmt, nullptr);
        result != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(DBError(DBError::Kind::prepare, currentMessage(handle_),
                     sqlite3_extended_errcode(handle_)));
    }
    if (!stmt) {
        // Text holding no statement at all (blank or only a comment) compiles to nothing.
        throw DBError(DBError::Kind::prepare, "not an SQL statement");
    }
    return stmt;
}

void Database::bind(sqlite3_stmt* stmt, const std::vector<Value>& values) {
    int index = 1;
    for (const Value& value : values) {
        std::visit(
            [&](const auto& payload) {
                using T = std::decay_t<decltype(payload)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    sqlite3_bind_null(stmt, index);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    // Bound up to the first NUL, as the text would read in C.
                    sqlite3_bind_text(stmt, index, payload.c_str(), -1, SQLITE_TRANSIENT);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    sqlite3_bind_int64(stmt, index, payload);
                } else if constexpr (std::is_same_v<T, double>) {
                    sqlite3_bind_double(stmt, index, payload);
                } else if (payload.empty()) {
                    sqlite3_bind_zeroblob(stmt, index, 0);
                } else {
                    sqlite3_bind_blob64(stmt, index, payload.data(), payload.size(),
                                        SQLITE_TRANSIENT);
                }
            },
            value.storage());
        ++index;
    }
}

void Database::failWithStatement(sqlite3_stmt* stmt) {
    // The connection's message and code are read before finalizing, which may reset them.
    std::string message = currentMessage(handle_);
    const int result = sqlite3_extended_errcode(handle_);
    sqlite3_finalize(stmt);
    fail(DBError(DBError::Kind::step, std::move(message), result));
}

void Database::migrate() {
    exec(schema);
    // Added since: which item each filing moved, so that a put-back moves that item only.
    exec(
        "CREATE TABLE IF NOT EXISTS filed_items (\n"
        "    event_id TEXT PRIMARY KEY,\n"
        "    device   INTEGER NOT NULL,\n"
        "    inode    INTEGER NOT NULL,\n"
        "    size     INTEGER NOT NULL\n"
        ");");
    // Added since: the smaller copies on their way to a folder, and the zips whose unpacking
    // stopped part-way.
    exec(
        "CREATE TABLE IF NOT EXISTS stand_ins (\n"
        "    copy_path       TEXT PRIMARY KEY,\n"
        "    original_path   TEXT NOT NULL,\n"
        "    recorded_origin TEXT NOT NULL,\n"
        "    noted_at        REAL NOT NULL\n"
        ");\n"
        "CREATE TABLE IF NOT EXISTS unpackings (\n"
        "    work_folder TEXT PRIMARY KEY,\n"
        "    zip_path    TEXT NOT NULL,\n"
        "    zip_stamp   TEXT NOT NULL\n"
        ");");
    addColumnIfMissing("folders", "keywords", "TEXT NOT NULL DEFAULT ''");
    // Added since: the folders below one folder of a place are found without reading every row
    // of the place (a folder changed on disk is read again on its own).
    exec("CREATE INDEX IF NOT EXISTS idx_folders_root_path ON folders(root_id, path);");
}

void Database::checkHistory() {
    const std::lock_guard guard(mutex_);
    for (const char* table : historyTables) {
        const std::vector<std::string> findings =
            query(std::string("PRAGMA quick_check(") + table + ")", {},
                  [](const Row& row) { return row.text(0); });
        if (findings != std::vector<std::string>{"ok"}) {
            fail(DBError(DBError::Kind::step,
                         findings.empty() ? "database disk image is malformed" : findings.front(),
                         SQLITE_CORRUPT));
        }
    }
}

void Database::addColumnIfMissing(const std::string& table, const std::string& column,
                                  const std::string& definition) {
    const std::vector<std::string> names =
        query("PRAGMA table_info(" + table + ")", {}, [](const Row& row) { return row.text(1); });
    if (std::find(names.begin(), names.end(), column) != names.end()) return;
    exec("ALTER TABLE " + table + " ADD COLUMN " + column + " " + definition + ";");
}

}  // namespace qv
