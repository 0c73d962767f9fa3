// The application's filing work in a process of its own, for the kill test to kill: over the
// home its environment names (the database and journal where the application keeps them,
// Downloads), through the real mover, store, journal, shrinking and unpacking, it does what the
// controller does on the work queue and then on the main thread:
// - batch: files every file of Downloads into the destination with Shrink on (BatchFiling::run),
//   then trashes the originals of the shrunk copies and clears their notes, as the end of a
//   batch does;
// - unzip: unpacks the zip of Downloads into the destination where its unpacking stopped
//   before (UnpackMemory), then trashes the zip and forgets it;
// - single: shrinks the first file of Downloads and files the copy in its place
//   (FilingSteps::fileStandIn), then trashes the original and clears the note.
// The trash is a folder (the tests' stand-in for the desktop's).
//
// Usage: filing_work_child batch|unzip|single same|across <destination> <trash> <target-bytes>
//        [kill-at]
// Steps and "across" as in tests/core/StepKillingFileSystem.h. On a run to the end it prints
// the number of steps taken.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/BatchFiling.h"
#include "capture/FilingSteps.h"
#include "capture/UnpackMemory.h"
#include "core/StepKillingFileSystem.h"
#include "storage/Database.h"
#include "storage/FilingJournal.h"
#include "support/Path.h"

namespace {

using namespace qv;

int number(const char* text) {
    int value = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

void toTrash(const std::string& path, const std::string& trash) {
    const std::string name =
        FileSystem::local()->freeName(trash, Path::lastComponent(path), true);
    std::filesystem::rename(path, Path::appending(trash, name));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const std::string mode = argv[1];
    const std::string destination = argv[3];
    const std::string trash = argv[4];
    const std::int64_t target = number(argv[5]);
    const int killAt = argc > 6 ? number(argv[6]) : 0;
    auto files = std::make_shared<TestSupport::StepKillingFileSystem>(
        std::string_view(argv[2]) == "across", killAt);

    const std::string database = Store::defaultDatabaseURL();
    auto store = std::make_shared<Store>(std::make_shared<Database>(database));
    const SystemClock clock;
    FileMover mover(store,
                    std::make_shared<FilingJournal>(FilingJournal::folderBeside(database), files),
                    std::make_shared<SystemClock>(), files);
    IndexedFolder folder;
    folder.id = folder.path = destination;
    folder.name = folder.displayPath = Path::lastComponent(destination);

    const std::string downloads = Path::appending(Path::homeDirectory(), "Downloads");
    std::vector<std::string> waiting;
    for (const DirectoryEntry& entry :
         files->list(downloads).value_or(std::vector<DirectoryEntry>{}))
        waiting.push_back(Path::appending(downloads, entry.name));
    std::sort(waiting.begin(), waiting.end());
    if (waiting.empty()) return 3;

    if (mode == "batch") {
        BatchFiling::Run run;
        run.files = waiting;
        run.destination = folder;
        run.shrink = true;
        run.targetBytes = target;
        const BatchFiling::Outcome outcome = BatchFiling::run(run, mover, *store, clock);
        for (const BatchFiling::StandInFiled& filed : outcome.standIns) {
            toTrash(filed.original, trash);
            store->clearStandIn(filed.copy);
            FileProcessor::release(filed.copy);
        }
    } else if (mode == "unzip") {
        UnpackMemory memory(store);
        const std::string& zip = waiting.front();
        const BatchFiling::ZipOutcome outcome =
            BatchFiling::unpackZip(zip, folder, mover, memory.progressOf(zip));
        if (outcome.error) return 4;
        toTrash(zip, trash);
        memory.note(zip, true);
    } else if (mode == "single") {
        const std::string& original = waiting.front();
        const std::optional<FileStamp> shrunkFrom = FileStamp::of(original);
        const FileProcessor::Shrunk shrunk = FilingSteps::shrunkCopy(original, target);
        if (!shrunk.copy) return 5;
        // The copy has a made-up name; the filed document keeps the caught file's.
        FilingSteps::fileStandIn(mover, *store, *shrunk.copy, original, shrunkFrom, folder,
                                 Path::removingExtension(Path::lastComponent(original)),
                                 clock.now());
        toTrash(original, trash);
        store->clearStandIn(*shrunk.copy);
        FileProcessor::release(*shrunk.copy);
    } else {
        return 2;
    }
    std::printf("%d\n", files->steps());
    return 0;
}
