// The application's filing work survives a kill at any step: a child process unpacks a zip,
// files a batch with Shrink on, or files one shrunk document (tests/app/filing_work_child.cpp),
// and is killed (SIGKILL) right after one chosen step. The application then starts over the same
// home, as after a crash, and the user files what still waits. Every document must then be in
// exactly one place, complete (a shrunk one filed once, its original in the trash), with nothing
// of the program's own left in the temporary folder.

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ControllerHarness.h"
#include "core/packing_fixtures.h"
#include "platform/ChildProcess.h"
#include "storage/FilingJournal.h"
#include "support/Path.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;

struct KillCase {
    const char* mode;         // batch, unzip or single
    const char* fileSystems;  // same or across
};

std::map<std::string, std::string> contentsOf(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = PackingFixtures::readFile(entry.path());
    return contents;
}

bool endsAsAPdf(const std::string& bytes) {
    const std::size_t end = bytes.find_last_not_of("\r\n ");
    return end != std::string::npos && end >= 4 && bytes.compare(end - 4, 5, "%%EOF") == 0;
}

// A home with the documents of one case in Downloads and an empty destination.
class KillRun {
public:
    explicit KillRun(const KillCase& test) : test_(test) {
        const std::string mode = test.mode;
        if (mode == "unzip") {
            std::vector<PackingFixtures::ZipItem> items;
            for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
                std::string content = name;
                content.resize(300'000, name[0]);
                items.push_back({name, content});
                expected_[name] = content;
            }
            PackingFixtures::writeZip(h.home.path("home/Downloads/parts.zip"), items);
            return;
        }
        const int count = mode == "batch" ? 4 : 1;
        for (int n = 0; n < count; ++n) {
            const std::string name = "scan-" + std::to_string(n + 1) + ".pdf";
            const std::string path = h.home.path("home/Downloads/" + name);
            PackingFixtures::writeScannedPdf(
                path, {PackingFixtures::photoJpeg(700 + 40 * n, 900, 95)}, 700 + 40 * n, 900, 3,
                100);
            expected_[name] = PackingFixtures::readFile(path);
        }
    }

    ChildProcess::Result runChild(int killAt) const {
        std::vector<std::string> arguments{test_.mode, test_.fileSystems, destination_, trash_,
                                           "1"};
        if (killAt > 0) arguments.push_back(std::to_string(killAt));
        return ChildProcess::run({.program = QV_FILING_WORK_CHILD,
                                  .arguments = std::move(arguments),
                                  .timeout = std::chrono::seconds(120),
                                  .captureOutput = true,
                                  .descriptors = {},
                                  .environment = std::nullopt});
    }

    // Starts the application over the home, as after a crash, and files what still waits into
    // the destination the way the user would: all at once, or the current file.
    void startAndFileTheRest() {
        AppController& c = h.make();
        h.preferences().set(Settings::localFolderPaths, {documents_});
        h.preferences().set(Settings::onboardingDone, true);
        h.preferences().set(Settings::watchDownloads, false);
        h.preferences().set(Settings::revealAfterFiling, false);
        c.bootstrap();
        ASSERT_TRUE(h.settle());
        std::vector<std::string> left;
        for (const auto& [name, content] : contentsOf(downloads_))
            left.push_back(Path::appending(downloads_, name));
        if (left.empty()) return;
        h.captureQueue().enqueue(left, false);
        h.preferences().setReduceSizeByDefault(true);
        h.preferences().setReduceTargetMB(0);
        const std::optional<IndexedFolder> folder = findFolder(h.index().folders(), destination_);
        ASSERT_TRUE(folder);
        if (std::string(test_.mode) == "batch") {
            h.filing().fileAllRemaining(*folder);
        } else {
            h.filing().fileCurrent(*folder);
        }
        ASSERT_TRUE(h.settle(std::chrono::seconds(120)));
        EXPECT_TRUE(h.captureQueue().files().empty())
            << h.filing().filingProblemText().toStdString();
    }

    // Each document once in the destination, complete and recorded; a shrunk document's
    // original, or the zip, in the trash; nothing left in Downloads, the temporary folder, the
    // journal or the notes of filings under way.
    void expectEachDocumentInOnePlace() {
        EXPECT_TRUE(fs::is_empty(downloads_));
        EXPECT_TRUE(fs::is_empty(h.home.path("tmp")));
        EXPECT_TRUE(FilingJournal(FilingJournal::folderBeside(Store::defaultDatabaseURL()))
                        .pending()
                        .empty());
        EXPECT_TRUE(h.store().standIns().empty());

        const std::map<std::string, std::string> filed = contentsOf(destination_);
        const std::map<std::string, std::string> trashed = contentsOf(trash_);
        std::vector<std::string> filedNames;
        for (const auto& [name, content] : filed) filedNames.push_back(name);
        std::vector<std::string> expectedNames;
        for (const auto& [name, content] : expected_) expectedNames.push_back(name);
        EXPECT_EQ(filedNames, expectedNames) << "a document filed twice, or lost";

        const std::vector<FilingEvent> history = h.store().recentEvents(1000);
        for (const auto& [name, content] : expected_) {
            SCOPED_TRACE(name);
            const auto copy = filed.find(name);
            if (copy == filed.end()) continue;
            const std::string path = Path::appending(destination_, name);
            EXPECT_EQ(std::count_if(history.begin(), history.end(),
                                    [&](const FilingEvent& event) {
                                        return event.movedToPath == path;
                                    }),
                      1);
            if (std::string(test_.mode) == "unzip") {
                EXPECT_EQ(copy->second, content);
            } else {
                EXPECT_TRUE(endsAsAPdf(copy->second));
                EXPECT_LT(copy->second.size(), content.size());
                ASSERT_TRUE(trashed.contains(name));
                EXPECT_EQ(trashed.at(name), content);
            }
        }
        EXPECT_EQ(trashed.size(), std::string(test_.mode) == "unzip" ? 1u : expected_.size());
    }

    ControllerHarness h;

private:
    KillCase test_;
    std::string documents_ = h.home.folder("home/Documents");
    std::string destination_ = h.home.folder("home/Documents/Taxes");
    std::string downloads_ = h.home.path("home/Downloads");
    std::string trash_ = h.home.path("trash-can");
    std::map<std::string, std::string> expected_;
};

class FilingKill : public ::testing::TestWithParam<KillCase> {};

TEST_P(FilingKill, AKillAtAnyStepLeavesEachDocumentInOnePlace) {
    int steps = 0;
    {
        KillRun whole(GetParam());
        const ChildProcess::Result result = whole.runChild(0);
        ASSERT_TRUE(result.succeeded()) << result.output;
        std::from_chars(result.output.data(), result.output.data() + result.output.size(), steps);
        whole.startAndFileTheRest();
        whole.expectEachDocumentInOnePlace();
    }
    ASSERT_GE(steps, 2);

    for (int killAt = 1; killAt <= steps; ++killAt) {
        SCOPED_TRACE("killed after step " + std::to_string(killAt) + " of " +
                     std::to_string(steps));
        KillRun run(GetParam());
        ASSERT_EQ(run.runChild(killAt).outcome, ChildProcess::Outcome::killed);
        run.startAndFileTheRest();
        run.expectEachDocumentInOnePlace();
    }
    std::printf("%s (%s file systems): killed at each of %d steps, each document in one place\n",
                GetParam().mode, GetParam().fileSystems, steps);
}

INSTANTIATE_TEST_SUITE_P(UnzipBatchAndSingle, FilingKill,
                         ::testing::Values(KillCase{"unzip", "same"}, KillCase{"unzip", "across"},
                                           KillCase{"batch", "same"}, KillCase{"batch", "across"},
                                           KillCase{"single", "same"},
                                           KillCase{"single", "across"}),
                         [](const ::testing::TestParamInfo<KillCase>& named) {
                             return std::string(named.param.mode) + "_" + named.param.fileSystems;
                         });

}  // namespace
}  // namespace qv::TestSupport
