#pragma once
// Damage of the kind a failing disk leaves in a database file: whole pages of one table's rows
// that no longer read as pages.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/TempTree.h"
#include "storage/Database.h"

namespace qv::TestSupport {

// Fills the file's pages of `table`'s rows at `pages` (their place among the table's leaf pages,
// in file order) with bytes that make no page. Returns how many leaf pages the table has.
inline std::size_t damageLeafPages(const std::string& path, const std::string& table,
                                   const std::vector<std::size_t>& pages) {
    std::vector<std::int64_t> leaves;
    std::int64_t pageSize = 0;
    {
        Database db(path);
        leaves = db.query("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                          "ORDER BY pageno",
                          {table}, [](const Database::Row& row) { return row.integer(0); });
        pageSize = db.query("PRAGMA page_size", {},
                            [](const Database::Row& row) { return row.integer(0); })
                       .front();
    }  // closing writes the log into the file
    std::string bytes = readFile(path);
    for (const std::size_t page : pages) {
        const auto at = static_cast<std::size_t>((leaves.at(page) - 1) * pageSize);
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), pageSize, '\xFF');
    }
    TempTree::writeFile(path, bytes);
    return leaves.size();
}

// Fills the history with `count` filings "E0", "E1", ... long enough to take many pages, and
// one guess for each.
inline void fillHistory(Database& db, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string id = "E" + std::to_string(i);
        db.run("INSERT INTO events VALUES (?, ?, ?, 'f', 'Documents / F', ?, ?, 'filed')",
               {id, 1700000000.0 + i, "Statement " + std::to_string(i) + ".pdf",
                std::string(150, 'm') + id, std::string(150, 'o') + id});
        db.run("INSERT INTO guesses VALUES (?, 'f', 1)", {id});
    }
}

}  // namespace qv::TestSupport
