#pragma once
// The steps and words that filing one file and filing a whole batch share: the name a filed file
// takes from the typed template, shrinking on the way, filing a shrunk copy in the caught file's
// place, the saving a shrink made, and the summaries shown afterwards. Safe from any thread. Only
// `byteSize`, `shrunkCopy` and `fileStandIn` touch the disk; only `fileStandIn` throws.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "capture/FileMover.h"
#include "capture/FileProcessor.h"
#include "model/IndexedFolder.h"
#include "platform/FileStamp.h"
#include "storage/Store.h"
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

// A smaller copy of the PDF or image at `path` in a private temporary folder (give it back with
// FileProcessor::release once filed), or why there is none; a file of another kind `fails`.
// Blocks while it works.
FileProcessor::Shrunk shrunkCopy(const std::string& path, std::int64_t targetBytes);

// Where a shrunk copy of `original` is recorded as coming from: the original's folder and name
// with the copy's extension (a PNG shrunk to a JPEG goes back as a .jpg), so that a put-back
// returns the document beside where it was, under its name.
std::string standInOrigin(const std::string& original, const std::string& copy);

// Writes `bytes` to a new file in `folder` named `name`, or under the next free name ("name 2.pdf",
// ...) when that is taken (nothing is ever replaced), and flushes it to disk. Returns its path,
// or none when it could not be written whole (a partial file is removed).
std::optional<std::string> writeNewFile(const std::string& folder, const std::string& name,
                                        std::string_view bytes);

// Files `copy`, a shrunk copy of `original`, into `folder` under `name` through `mover`, recorded
// as coming from `standInOrigin(original, copy)`: one step with the original going to the trash
// afterwards, which the caller does and then clears the note of. `shrunkFrom` is the original as
// it was when the shrink began (FileStamp::of before `shrunkCopy`): an original that changed
// since, or that is still being written, is not stood in for (FileMover::requireUnchanged),
// since the copy does not hold all of it. The step is noted in `store` (Store::StandIn, at
// `now`) before the copy moves, so that a start after a crash finishes it or drops it; a failed
// move clears the note again. Throws what the mover throws, or the store's error when the note
// cannot be written (nothing moved then).
FilingEvent fileStandIn(FileMover& mover, Store& store, const std::string& copy,
                        const std::string& original, const std::optional<FileStamp>& shrunkFrom,
                        const IndexedFolder& folder, const std::optional<std::string>& name,
                        TimePoint now);

// True when `error` is the mover's refusal of a document that is still being written (its
// `stillBeingWritten` kind): the filing waits and tries again. False for every other error.
bool isStillBeingWritten(const std::exception& error);

// The saving of a shrink from `before` to `after` bytes in whole percent, rounded down; none
// unless 0 < after < before.
std::optional<int> savingPercent(std::int64_t before, std::int64_t after);

// "Filed to <displayPath>", followed by what a shrink asked for did: ", <p>% smaller" for a
// saving; when it made no smaller copy, ", already small enough" when the file fit the target,
// ", already as small as it goes" when nothing smaller could be made, " as it was: Wendix
// couldn't shrink it" when shrinking failed. Nothing follows when no shrink was asked for.
std::string filedSummary(std::string_view displayPath, std::optional<int> saving,
                         std::optional<FileProcessor::Outcome> shrink);

// "Unzipped <n> item into <displayPath>", or "items" for any other count (support/Counted.h).
std::string unzippedSummary(std::size_t items, std::string_view displayPath);

// What the Inbox says when unpacking a zip stopped after some of its items were filed:
// "Unzipped <n> item[s] into <displayPath>, then stopped; filing the zip again files the rest. "
// followed by the reason.
std::string partlyUnzipped(std::size_t items, std::string_view displayPath,
                           std::string_view reason);

// "Filed <n> file[s] to <displayPath>" (support/Counted.h), with ", <p>% smaller" for a saving.
std::string batchSummary(std::size_t files, std::string_view displayPath,
                         std::optional<int> saving);

}  // namespace qv::FilingSteps
