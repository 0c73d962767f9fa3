#pragma once
// Reading zip archives in the process through libarchive: listing their entries and extracting
// them below a folder. Entry names are read as UTF-8 whatever the process locale (names stored
// without the UTF-8 flag are kept as their raw bytes, as a file name is on this platform).
//
// Extraction is safe against hostile archives: an entry whose name is absolute or climbs with
// ".." is skipped, link and device entries are skipped, nothing is ever written through a
// symbolic link (each folder on the way is opened without following links), and a shared
// budget of unpacked bytes and entries stops an archive bomb. The process's working folder and
// umask are never touched. Safe from any thread; calls share nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::ZipArchive {

enum class EntryKind { file, directory, link, other };

struct Entry {
    std::string path;  // as stored, folders usually with a trailing "/"
    EntryKind kind = EntryKind::file;
    bool operator==(const Entry&) const = default;
};

// Every entry of the archive, in stored order. Nothing when the file is no regular file (a named
// pipe or device is never waited on), not a readable zip archive, or its listing is damaged.
std::optional<std::vector<Entry>> list(const std::string& archivePath);

// The components of an entry name to create below a folder, with empty and "." components
// dropped; nothing when the name is absolute, has a ".." component or names nothing.
std::optional<std::vector<std::string>> safeComponents(std::string_view entryPath);

// What extraction may still unpack; one budget may be shared by several extractions so that
// archives inside archives count together. Every entry read counts, extracted or skipped.
struct Budget {
    std::int64_t bytes = 0;
    std::int64_t entries = 0;
};

enum class Outcome {
    extracted,  // every entry was read; safe files and folders are below the destination
    failed,     // the archive could not be opened or read to its end, or a file not written
    overBudget  // the budget ran out; what was extracted so far stays
};

// Extracts the files and folders of the archive below the existing folder `destination`; an
// archive path that is no regular file fails at once.
// On `failed` or `overBudget` the destination may hold part of the archive; the caller
// removes it.
Outcome extract(const std::string& archivePath, const std::string& destination, Budget& budget);

}  // namespace qv::ZipArchive
