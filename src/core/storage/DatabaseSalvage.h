#pragma once
// Copying what can still be read out of a damaged database file into a sound one, for
// Database::openSettingDamageAside.
//
// Thread rules: as the database's own (each write runs under its lock); the damaged file gets a
// connection of its own for the call's length.

#include <cstdint>
#include <map>
#include <string>

#include "storage/Database.h"

namespace qv {

// Copies into `into`, for each table both files have and each column both tables have, every row
// of the file at `damagedPath` that SQLite can still read, in row-id order (the rows get new row
// ids; a row whose key `into` holds already, or that `into` refuses, is left out). Reading goes on
// past a damaged stretch of a table at the first row after it that can be found. The damaged file
// is opened for reading only and never changed. Gives the number of rows copied by table, tables
// with none left out. Never throws: what cannot be read or written is left out.
std::map<std::string, std::int64_t> copyReadableRows(const std::string& damagedPath,
                                                     Database& into);

}  // namespace qv
