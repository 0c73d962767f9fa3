// Filing survives a crash at any point: a child process files documents and puts them back, and
// is killed (SIGKILL) right after one chosen step of it; start-up's recovery then must leave each
// document in exactly one place, recorded wherever it was moved, with nothing of the program's
// own left behind.

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "capture/FileMover.h"
#include "core/TempTree.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "storage/Database.h"
#include "storage/FilingJournal.h"
#include "storage/Store.h"
#include "support/Path.h"

namespace qv {
namespace {

using TestSupport::readFile;
using TestSupport::TempTree;

// Three documents in an inbox and an empty destination folder, as the child process gets them.
// The documents are large enough that a copy takes several writes.
struct FilingRun {
    TempTree tree;
    std::string database = tree.path("index.sqlite");
    std::string journal = tree.path("filing-journal");
    std::string inbox = tree.folder("Downloads");
    std::string destination = tree.folder("Documents/Taxes");
    std::vector<std::pair<std::string, std::string>> documents;

    FilingRun() {
        for (const char* name : {"Invoice.pdf", "Lease.pdf", "Receipt.pdf"}) {
            std::string content = name;
            content.resize(2'500'000, static_cast<char>('a' + documents.size()));
            tree.file("Downloads/" + std::string(name), content);
            documents.emplace_back(name, std::move(content));
        }
    }

    ChildProcess::Result runChild(const std::string& mode, int killAt) const {
        std::vector<std::string> arguments{database, journal, inbox, destination, mode};
        if (killAt > 0) arguments.push_back(std::to_string(killAt));
        return ChildProcess::run({.program = QV_FILING_CHILD,
                                  .arguments = std::move(arguments),
                                  .timeout = std::chrono::seconds(60),
                                  .captureOutput = true,
                                  .descriptors = {},
                                  .environment = std::nullopt});
    }
};

std::vector<std::string> itemsIn(const std::string& folder) {
    std::vector<std::string> paths;
    for (const DirectoryEntry& entry :
         FileSystem::local()->list(folder).value_or(std::vector<DirectoryEntry>{}))
        paths.push_back(Path::appending(folder, entry.name));
    return paths;
}

// Each document is in one place, in the inbox under its own name or in the destination; its
// history ends in a filing to where it is, or it was never filed or was put back to where it is.
void expectEachDocumentInOnePlaceAndRecorded(const FilingRun& run) {
    auto store = std::make_shared<Store>(std::make_shared<Database>(run.database));
    EXPECT_TRUE(FilingJournal(run.journal).pending().empty());
    const std::vector<FilingEvent> history = store->recentEvents(100);

    std::vector<std::string> items = itemsIn(run.inbox);
    const std::vector<std::string> filedItems = itemsIn(run.destination);
    items.insert(items.end(), filedItems.begin(), filedItems.end());
    EXPECT_EQ(items.size(), run.documents.size()) << "a leftover, or a document lost";

    for (const auto& [name, content] : run.documents) {
        SCOPED_TRACE(name);
        std::vector<std::string> places;
        for (const std::string& item : items) {
            if (readFile(item) == content) places.push_back(item);
        }
        ASSERT_EQ(places.size(), 1u);
        const std::string& place = places.front();
        const std::string origin = Path::appending(run.inbox, name);

        std::vector<FilingEvent> filings;
        for (const FilingEvent& event : history) {
            if (event.action == FilingAction::filed && event.originalPath == origin)
                filings.push_back(event);
        }
        ASSERT_LE(filings.size(), 1u);
        std::vector<FilingEvent> putBacks;
        for (const FilingEvent& event : history) {
            if (!filings.empty() && isPutBackOf(event, filings.front())) putBacks.push_back(event);
        }
        ASSERT_LE(putBacks.size(), 1u);

        if (Path::parent(place) == run.destination) {
            ASSERT_EQ(filings.size(), 1u);
            EXPECT_EQ(filings.front().movedToPath, place);
            EXPECT_TRUE(putBacks.empty());
            const std::optional<FileStatus> status = FileSystem::local()->status(place);
            ASSERT_TRUE(status);
            EXPECT_EQ(store->movedItem(filings.front().id),
                      (ItemIdentity{status->device, status->inode, status->size}));
        } else {
            EXPECT_EQ(place, origin);
            EXPECT_EQ(filings.size(), putBacks.size());
            if (!putBacks.empty()) {
                EXPECT_EQ(putBacks.front().movedToPath, origin);
            }
        }
    }
}

class FilingCrashTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FilingCrashTest, AKillAtAnyStepLeavesEachDocumentInOnePlaceAndRecorded) {
    const std::string mode = GetParam();
    int steps = 0;
    {
        const FilingRun whole;
        const ChildProcess::Result result = whole.runChild(mode, 0);
        ASSERT_TRUE(result.succeeded()) << result.output;
        std::from_chars(result.output.data(), result.output.data() + result.output.size(), steps);
        // Every document filed and put back again: all in the inbox, each with two events.
        expectEachDocumentInOnePlaceAndRecorded(whole);
    }
    ASSERT_GE(steps, 12);

    for (int killAt = 1; killAt <= steps; ++killAt) {
        SCOPED_TRACE("killed after step " + std::to_string(killAt) + " of " +
                     std::to_string(steps));
        const FilingRun run;
        ASSERT_EQ(run.runChild(mode, killAt).outcome, ChildProcess::Outcome::killed);

        // Start-up, as the application does it.
        auto store = std::make_shared<Store>(std::make_shared<Database>(run.database));
        FileMover mover(store, std::make_shared<FilingJournal>(run.journal));
        EXPECT_TRUE(mover.finishInterrupted().unrecorded.empty());
        expectEachDocumentInOnePlaceAndRecorded(run);
    }
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoFileSystems, FilingCrashTest,
                         ::testing::Values("same", "across"));

}  // namespace
}  // namespace qv
