#pragma once
// Zip archives caught in the inbox: counting their files for the Inbox, and unpacking one into
// the folder the user chose. Unpacking expands the archive into a private work folder, removes
// the clutter Macs add ("__MACOSX" folders, ".DS_Store" files), expands archives found inside
// it (three levels in all, never inside application packages), and files every item at the
// top of the expanded tree through the file mover, each with a free name and an event of its
// own. The archive itself is never changed.
//
// Every operation is synchronous and runs on the caller's thread; calls share nothing, so
// several unpackings may run at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/FilingEvent.h"
#include "model/IndexedFolder.h"

namespace qv {
class FileMover;
}

namespace qv::ZipUnpacker {

// How much one unpacking may expand, all nested archives together: enough for any archive of
// documents or photos a person downloads, and far too little for an archive bomb, which stops
// at these with a message that names the limit it reached. The one place these limits are set.
struct Limits {
    std::int64_t bytes = 5'000'000'000;  // unpacked, in all
    std::int64_t entries = 10'000;       // files and folders
    // Unpacked bytes per byte of the archive. Documents shrink to a tenth at most, and even
    // highly repetitive text to a fiftieth; a bomb of zeros shrinks to a thousandth.
    std::int64_t timesArchiveSize = 100;
    // Unpacking up to this size is always allowed, whatever the archive's own size: a small
    // archive of repetitive text is no threat to the disk.
    std::int64_t bytesAnyArchiveMay = 100'000'000;
    // Folders an item may lie in below the top of the unpacked tree. Real archives stay within
    // a dozen; thousands would make every walk of the tree slow and its paths unusable.
    std::int64_t depth = 32;
};

// The unpacker's own failures; what() is the text shown in the Inbox.
class UnpackError : public std::runtime_error {
public:
    enum class Reason { couldNotOpen, empty, tooManyEntries, tooLarge, tooCompressed, tooDeep,
                        nameClash };

    // The limit the description states is taken from `limits`.
    explicit UnpackError(Reason reason, const Limits& limits = {});
    Reason reason() const { return reason_; }
    bool operator==(const UnpackError& other) const { return reason_ == other.reason_; }

    // "Wendix couldn't open this zip, so it's still in your inbox. Try opening it in Files.",
    // "There was nothing inside this zip to file.", or for an archive over a limit a sentence
    // that names the limit, such as "This zip holds more than 10,000 files and folders, more
    // than Wendix unpacks at once, so it's still in your inbox. Try opening it in Files."
    static std::string description(Reason reason, const Limits& limits = {});

private:
    Reason reason_;
};

// True when the path's extension, lower-cased, is "zip".
bool isZip(std::string_view path);

// True when an entry path is clutter: a component is "__MACOSX" or the last one is ".DS_Store".
bool isJunk(std::string_view entryPath);

// The number of files the archive holds at every depth, leaving out folders, clutter, links
// and entries whose names could not be unpacked safely (an archive inside counts as one file);
// nothing when the archive cannot be read.
std::optional<int> fileCount(const std::string& zip);

// Unpacks `zip` and files each top-level item into `folder` through `mover`, in order of their
// names by code point (no locale, no numeric order), returning the events in filing order.
// Throws FileMover::MoveError `stillBeingWritten` (nothing unpacked) when the archive itself has
// not settled (FileMover::requireSettled), UnpackError (couldNotOpen when the archive cannot be
// read, empty when nothing is left to file, one of the limit reasons past `limits`, nameClash
// when an entry needs a folder where another entry is a file), std::system_error when the work
// folder cannot be made or listed, or the first error of the mover. An entry never replaces
// another: one whose name is taken takes the next free name ("report 2.pdf"). An archive found
// inside is expanded into a folder of its name without the extension, made free by
// FileSystem::freeName. The whole archive is expanded and checked before anything is filed, so
// an UnpackError files nothing; items filed before an error of the mover stay filed. The work
// folder is removed whatever the outcome.
std::vector<FilingEvent> unpack(const std::string& zip, const IndexedFolder& folder,
                                FileMover& mover, const Limits& limits = {});

// What the unpackings of one archive have filed so far; the caller keeps it across attempts.
struct Progress {
    // The names of the top-level items filed by earlier attempts (an archive unpacks to the same
    // names every time).
    std::set<std::string> filedItems;
    // The events of the latest attempt, in filing order.
    std::vector<FilingEvent> events;
    // Told the work folder the archive was expanded into, before its first item is filed (each
    // item's filing records it as lying there); what it throws ends the attempt, nothing filed.
    std::function<void(const std::string& workFolder)> beforeFiling;
};

// `unpack` that picks up where an earlier attempt of the same archive stopped: items named in
// `progress.filedItems` are not filed again, and every item filed is added to `filedItems` and
// its event to `events` (cleared first) as soon as it is filed, so that after an error `progress`
// tells what this attempt filed. `empty` is thrown only when the archive holds nothing to file at
// all; when every item was filed before, nothing is filed and `events` stays empty.
void unpack(const std::string& zip, const IndexedFolder& folder, FileMover& mover,
            Progress& progress, const Limits& limits = {});

}  // namespace qv::ZipUnpacker

template <>
struct std::hash<qv::ZipUnpacker::UnpackError> {
    std::size_t operator()(const qv::ZipUnpacker::UnpackError& error) const noexcept {
        return std::hash<int>()(static_cast<int>(error.reason()));
    }
};
