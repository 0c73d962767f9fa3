#pragma once
// The work-queue side of filing: unpacking a zip into a folder so that a failed attempt can be
// picked up again, and filing a whole batch of waiting files into one folder. Runs on the
// application's work queue (an unpacking of the current zip runs on its shared pool) and blocks
// while it works. Touches no state of the application: everything it needs comes in as values and
// everything it did goes back as one outcome; the desktop's trash is left to the main thread.
// Nothing throws.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "capture/FileMover.h"
#include "capture/ZipUnpacker.h"
#include "model/IndexedFolder.h"
#include "storage/Store.h"
#include "support/Clock.h"

namespace qv::BatchFiling {

// One attempt at unpacking a zip.
struct ZipOutcome {
    ZipUnpacker::Progress progress;    // what the attempt filed, and everything filed of the zip
    std::optional<std::string> error;  // why it stopped; none when every item is filed now
    // It stopped because the zip is still being written, or changed while it was unpacked.
    bool stillBeingWritten = false;
};

// Unpacks `zip` into `folder` through `mover`, skipping the items `progress` says were filed.
// A zip that changed while it was unpacked, or that a writer holds open by the end, did not give
// all it holds: the outcome has the mover's `stillBeingWritten` error, so the zip is kept.
ZipOutcome unpackZip(const std::string& zip, const IndexedFolder& folder, FileMover& mover,
                     ZipUnpacker::Progress progress);

// A batch, with the settings read when it started.
struct Run {
    std::vector<std::string> files;  // the waiting files, in queue order
    IndexedFolder destination;
    bool shrink = false;
    std::int64_t targetBytes = 1;
    std::string nameTemplate;      // empty: each file keeps its own name
    std::string date;              // the date stamp of the template
    std::size_t maxTextChars = 0;  // text read from a document for learning
    // Where the unpacking of each zip of the batch picks up.
    std::map<std::string, ZipUnpacker::Progress> zipProgress;
};

// A file of the batch that stays waiting, with the reason.
struct Failure {
    std::string path;
    std::string reason;
};

// A shrunk copy filed in place of a file of the batch: the original goes to the trash, then the
// note of the step is cleared and the copy given back (FilingSteps::fileStandIn).
struct StandInFiled {
    std::string original;
    std::string copy;
};

struct Outcome {
    std::size_t filed = 0;  // items filed: files, and the items unpacked from zips
    // The files that are done with and leave the queue: filed files and zips unpacked to the end.
    std::vector<std::string> handled;
    // The names, without extension, of the files and zips of which something was filed.
    std::vector<std::string> filedNames;
    // The words of the first filed documents (their names' entities, then their tokens).
    std::vector<std::string> learnedTerms;
    std::vector<Failure> failedMoves;
    std::vector<Failure> failedZips;
    // The files that were gone when their turn came; they are not waiting any more.
    std::vector<std::string> vanished;
    // What each zip of the batch has had filed, after the batch.
    std::map<std::string, ZipOutcome> zips;
    // For the trash: the zips unpacked to the end.
    std::vector<std::string> toTrash;
    std::vector<StandInFiled> standIns;
    std::int64_t bytesBefore = 0;  // of the filed files (zips not counted)
    std::int64_t bytesAfter = 0;
    std::optional<std::string> lastMoved;
};

// The Inbox's problem line for the files the batch did not file: zips that could not be
// unpacked, files that could not be moved (with the first one's reason), both still waiting, and
// files that were gone; none when it filed every file.
std::optional<std::string> problem(const Outcome& outcome);

// The most documents whose features are read for learning.
inline constexpr std::size_t mostDocumentsRead = 3;

// Files every file of `run` in order: a zip is unpacked (name and shrink do not apply); any other
// file takes the template's name (its own when there is none), is shrunk when asked, and is moved
// (a shrunk copy is filed as one step noted in `store` at `clock`'s time, recorded as the
// original, which goes to the trash). A file whose move fails stays where it was (a copy made for
// it is given back); so does a zip still being written, which counts among `failedMoves`.
// Features are read, before their move, from the first `mostDocumentsRead` files that are not
// zips and count only when the file was filed.
Outcome run(const Run& run, FileMover& mover, Store& store, const Clock& clock);

}  // namespace qv::BatchFiling
