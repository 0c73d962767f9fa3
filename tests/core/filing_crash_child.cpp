// A filing run in a process of its own, for the crash test to kill: files every file of an
// inbox folder into a destination folder, then puts every filing back, through the real mover,
// store and journal.
//
// Usage: filing_crash_child <database> <journal> <inbox> <destination> same|across [kill-at]
// With "across" every move between two folders copies, as between two file systems. A step is
// each write of file content and each refusing rename; with `kill-at` N the process kills itself
// (SIGKILL) right after the Nth step has landed. On a run to the end it prints the number of
// steps taken.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "StepKillingFileSystem.h"
#include "capture/FileMover.h"
#include "platform/FileSystem.h"
#include "storage/Database.h"
#include "storage/FilingJournal.h"
#include "storage/Store.h"
#include "support/Path.h"

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const std::string database = argv[1];
    const std::string journal = argv[2];
    const std::string inbox = argv[3];
    const std::string destination = argv[4];
    int killAt = 0;
    if (argc > 6)
        std::from_chars(argv[6], argv[6] + std::char_traits<char>::length(argv[6]), killAt);
    auto files = std::make_shared<qv::TestSupport::StepKillingFileSystem>(
        std::string_view(argv[5]) == "across", killAt);

    auto store = std::make_shared<qv::Store>(std::make_shared<qv::Database>(database));
    qv::FileMover mover(store, std::make_shared<qv::FilingJournal>(journal, files),
                        std::make_shared<qv::SystemClock>(), files);
    qv::IndexedFolder folder;
    folder.id = destination;
    folder.path = destination;
    folder.name = qv::Path::lastComponent(destination);
    folder.displayPath = folder.name;

    std::vector<std::string> names;
    for (const qv::DirectoryEntry& entry :
         files->list(inbox).value_or(std::vector<qv::DirectoryEntry>{}))
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    std::vector<qv::FilingEvent> filed;
    for (const std::string& name : names)
        filed.push_back(mover.file(qv::Path::appending(inbox, name), folder));
    for (const qv::FilingEvent& event : filed) mover.undo(event);
    std::printf("%d\n", files->steps());
    return 0;
}
