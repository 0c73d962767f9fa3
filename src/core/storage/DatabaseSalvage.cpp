#include "storage/DatabaseSalvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace qv {
namespace {

using Value = Database::Value;

// Rows are written in transactions of this many.
constexpr std::size_t rowsPerWrite = 256;

// One compiled statement on the damaged file, finalized when it goes.
class Statement {
public:
    Statement(sqlite3* handle, const std::string& sql) {
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

Value valueAt(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(stmt, column));
        case SQLITE_TEXT:
            return Value(Database::Row(stmt).text(column));
        case SQLITE_BLOB:
            return Value(Database::Row(stmt).blob(column));
        default:
            return Value();
    }
}

// The column names of `table` in the damaged file; empty when they cannot be read.
std::vector<std::string> damagedColumns(sqlite3* damaged, const std::string& table) {
    std::vector<std::string> names;
    const Statement info(damaged, "PRAGMA table_info(" + quoted(table) + ")");
    if (!info.valid()) return {};
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(info.get())) == SQLITE_ROW) {
        names.push_back(Database::Row(info.get()).text(1));
    }
    return result == SQLITE_DONE ? names : std::vector<std::string>{};
}

// Copies one table, row by row in row-id order, stepping over the stretches that cannot be read.
class TableCopy {
public:
    TableCopy(sqlite3* damaged, Database& into, const std::string& table,
              const std::vector<std::string>& columns)
        : damaged_(damaged), into_(into), table_(table) {
        std::string list;
        std::string slots;
        for (const std::string& column : columns) {
            list += (list.empty() ? "" : ", ") + quoted(column);
            slots += slots.empty() ? "?" : ", ?";
        }
        select_ = "SELECT rowid, " + list + " FROM " + quoted(table) +
                  " WHERE rowid >= ? ORDER BY rowid";
        insert_ = "INSERT OR IGNORE INTO " + quoted(table) + " (" + list + ") VALUES (" + slots +
                  ")";
    }

    // The rows copied.
    std::int64_t run() {
        std::optional<std::int64_t> from = std::numeric_limits<std::int64_t>::min();
        while (from) {
            std::optional<std::int64_t> last;
            if (readFrom(*from, last)) break;
            // A damaged stretch: reading goes on after it, when anything follows it. (SQLite
            // numbers rows from 1 on; a damage before the first row read is looked past from 0.)
            from = firstReadableAfter(std::max<std::int64_t>(last.value_or(*from), 0));
        }
        return copied_;
    }

private:
    enum class Probe { row, end, unreadable };

    // Reads and copies the rows from row id `from` on, leaving the last row id read in `last`;
    // true when the table's end was reached, false when a row could not be read.
    bool readFrom(std::int64_t from, std::optional<std::int64_t>& last) {
        const Statement select(damaged_, select_);
        if (!select.valid()) return true;
        sqlite3_bind_int64(select.get(), 1, from);
        const int columns = sqlite3_column_count(select.get());
        std::vector<std::vector<Value>> rows;
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(select.get())) == SQLITE_ROW) {
            last = sqlite3_column_int64(select.get(), 0);
            std::vector<Value>& row = rows.emplace_back();
            for (int column = 1; column < columns; ++column)
                row.push_back(valueAt(select.get(), column));
            if (rows.size() == rowsPerWrite) write(std::exchange(rows, {}));
        }
        write(rows);
        return result == SQLITE_DONE;
    }

    void write(const std::vector<std::vector<Value>>& rows) {
        if (rows.empty()) return;
        try {
            const auto held = into_.lock();
            into_.exec("BEGIN");
            for (const std::vector<Value>& row : rows) {
                try {
                    copied_ += into_.run(insert_, row);
                } catch (const DBError&) {
                    // A row the sound file refuses (a damaged value breaking a rule) stays out.
                }
            }
            into_.exec("COMMIT");
        } catch (const DBError&) {
            // Nothing more can be written: what was not committed is left out.
        }
    }

    // Seeks the first row at or after row id `at`.
    Probe probe(std::int64_t at, std::int64_t& found) const {
        const Statement seek(damaged_, "SELECT rowid FROM " + quoted(table_) +
                                           " WHERE rowid >= ? ORDER BY rowid LIMIT 1");
        if (!seek.valid()) return Probe::unreadable;
        sqlite3_bind_int64(seek.get(), 1, at);
        const int result = sqlite3_step(seek.get());
        if (result == SQLITE_ROW) {
            found = sqlite3_column_int64(seek.get(), 0);
            return Probe::row;
        }
        return result == SQLITE_DONE ? Probe::end : Probe::unreadable;
    }

    // The first row id after `base` from which the table can be read again: seeks ever further
    // past the damage until one lands on a readable row, then halves the gap back to the
    // nearest such seek. None when nothing readable follows.
    std::optional<std::int64_t> firstReadableAfter(std::int64_t base) const {
        constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
        std::int64_t failed = base;
        for (std::int64_t step = 1;; step = step > most / 2 ? most : step * 2) {
            if (base > most - step) return std::nullopt;
            std::int64_t found = 0;
            const std::int64_t at = base + step;
            const Probe landed = probe(at, found);
            if (landed == Probe::end) return std::nullopt;
            if (landed == Probe::unreadable) {
                if (step == most) return std::nullopt;
                failed = at;
                continue;
            }
            std::int64_t readable = at;
            while (readable - failed > 1) {
                const std::int64_t middle = failed + (readable - failed) / 2;
                std::int64_t there = 0;
                if (probe(middle, there) == Probe::row) {
                    readable = middle;
                    found = there;
                } else {
                    failed = middle;
                }
            }
            return found;
        }
    }

    sqlite3* damaged_;
    Database& into_;
    std::string table_;
    std::string select_;
    std::string insert_;
    std::int64_t copied_ = 0;
};

}  // namespace

std::map<std::string, std::int64_t> copyReadableRows(const std::string& damagedPath,
                                                     Database& into) {
    std::map<std::string, std::int64_t> kept;
    sqlite3* damaged = nullptr;
    if (sqlite3_open_v2(damagedPath.c_str(), &damaged, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(damaged);
        return kept;
    }
    try {
        // The sound file's own tables and columns name what is read: nothing the damaged file
        // holds ends up in a statement's text.
        const std::vector<std::string> tables = into.query(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", {},
            [](const Database::Row& row) { return row.text(0); });
        for (const std::string& table : tables) {
            const std::vector<std::string> theirs = damagedColumns(damaged, table);
            std::vector<std::string> columns;
            for (const std::string& column :
                 into.query("PRAGMA table_info(" + quoted(table) + ")", {},
                            [](const Database::Row& row) { return row.text(1); })) {
                if (std::find(theirs.begin(), theirs.end(), column) != theirs.end())
                    columns.push_back(column);
            }
            if (columns.empty()) continue;
            if (const std::int64_t copied = TableCopy(damaged, into, table, columns).run())
                kept[table] = copied;
        }
    } catch (const DBError&) {
        // The sound file cannot be read: what was copied stays.
    }
    sqlite3_close_v2(damaged);
    return kept;
}

}  // namespace qv
