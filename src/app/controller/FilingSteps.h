#pragma once
// The steps and words that filing one file and filing a whole batch share: the name a filed file
// takes from the typed template, shrinking on the way, the saving a shrink made, and the
// summaries shown afterwards. Plain C++ on engine objects; safe from any thread. Only
// `byteSize` and `shrunkCopy` touch the disk; nothing throws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/Clock.h"

namespace qv::FilingSteps {

// The largest side and quality asked of an image shrink (the shrinker keeps its own steps).
inline constexpr double imageMaxDimension = 2200;
inline constexpr double imageQuality = 0.7;

// Today's date for a file name, "yyyy-MM-dd" in the local time zone.
std::string dateStamp(TimePoint now);

// The new name from a typed template: every "{date}" becomes `date`, then every "{folder}" the
// folder's name, then every "{name}" the file's name without its extension; blanks and tabs are
// trimmed from both ends (line breaks stay). May be empty, which keeps the file's own name.
std::string nameFromTemplate(std::string_view typed, std::string_view date,
                             std::string_view folderName, std::string_view fileName);

// The size of the file at `path` in bytes; 0 when it cannot be read.
std::int64_t byteSize(const std::string& path);

// True when the file is a PDF or an image by its extension (or content), the kinds a shrink
// makes smaller.
bool isShrinkable(const std::string& path);

// The shrink target for a setting in megabytes of 1,000,000 bytes; 1 byte below 1 MB.
std::int64_t shrinkTarget(std::int64_t megabytes);

// A smaller copy of the PDF or image at `path` in the temporary folder, or none (it fits the
// target already, it is of another kind, or nothing smaller could be made). Blocks while it works.
std::optional<std::string> shrunkCopy(const std::string& path, std::int64_t targetBytes);

// Where a shrunk copy of `original` is recorded as coming from: the original's folder and name
// with the copy's extension (a PNG shrunk to a JPEG goes back as a .jpg), so that a put-back
// returns the document beside where it was, under its name.
std::string standInOrigin(const std::string& original, const std::string& copy);

// The saving of a shrink from `before` to `after` bytes in whole percent, rounded down; none
// unless 0 < after < before.
std::optional<int> savingPercent(std::int64_t before, std::int64_t after);

// "Filed to <displayPath>", with ", <p>% smaller" for a saving, or ", already as small as it
// goes" when a shrink was asked for a shrinkable file but made none.
std::string filedSummary(std::string_view displayPath, std::optional<int> saving,
                         bool shrinkMadeNothing);

// "Unzipped <n> item into <displayPath>", or "items" for any other count.
std::string unzippedSummary(std::size_t items, std::string_view displayPath);

// What the Inbox says when unpacking a zip stopped after some of its items were filed:
// "Unzipped <n> item(s) into <displayPath>, then stopped; filing the zip again files the rest. "
// followed by the reason.
std::string partlyUnzipped(std::size_t items, std::string_view displayPath,
                           std::string_view reason);

// "Filed <n> files to <displayPath>" ("files" for every count), with ", <p>% smaller" for a
// saving.
std::string batchSummary(std::size_t files, std::string_view displayPath,
                         std::optional<int> saving);

}  // namespace qv::FilingSteps
