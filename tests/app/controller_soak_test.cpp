// A long mixed run of the controller over a temporary home with the real watcher, database, file
// mover, shrinking and unpacking: a few hundred generated documents land in Downloads while
// others are filed (renamed, shrunk, unzipped, one by one and in batches), left and put back in
// random order. At the end every document exists exactly once, by content, where the history
// says it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "FilingHome.h"
#include "core/features_fixtures.h"
#include "core/packing_fixtures.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kDocuments = 320;

// FNV-1a over the file's bytes: enough to tell generated documents apart.
std::uint64_t contentHash(const std::string& path) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char byte : PackingFixtures::readFile(path)) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Every regular file below `folder`, by path.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.'))
            files.push_back(entry.path().string());
    }
    return files;
}

class Soak : public FilingHome {
protected:
    void SetUp() override {
        startWith({"Bills/Power", "Bills/Water", "Travel", "Health/2024", "Projects/Garden",
                   "Projects/Kitchen", "Letters"},
                  true);
        for (const IndexedFolder& f : h.index().folders()) destinations.push_back(f);
    }

    // Writes the next generated document into Downloads: a text file, a text PDF, an image
    // (which a shrink makes smaller) or a zip of one to three texts.
    void land() {
        const int n = written++;
        const std::string stem = "doc " + std::to_string(n);
        auto unique = [&](const std::string& part) {
            return "document " + std::to_string(n) + " " + part + " " + std::to_string(random());
        };
        switch (n % 7) {
            case 0: {
                const std::string path = home.path("home/Downloads/" + stem + ".pdf");
                writeFile(path + ".part",
                          pdfWithPages({{unique("invoice power"), "Harbour Energy"}}));
                fs::rename(path + ".part", path);  // as browsers finish a download
                expected.insert(contentHash(path));
                break;
            }
            case 1: {
                const std::string path = home.path("home/Downloads/" + stem + ".png");
                PackingFixtures::writeOpaquePng(path + ".part", 160, 120 + n / 7);  // each of its own size
                fs::rename(path + ".part", path);
                expected.insert(contentHash(path));
                break;
            }
            case 2: {
                std::vector<PackingFixtures::ZipItem> items;
                for (int i = 0; i <= n % 3; ++i)
                    items.push_back({"notes " + std::to_string(i) + ".txt", unique("zip item")});
                const std::string path = home.path("home/Downloads/" + stem + ".zip");
                PackingFixtures::writeZip(path + ".part", items);
                fs::rename(path + ".part", path);
                expected.insert(contentHash(path));
                zips.push_back({contentHash(path), {}});
                for (const auto& item : items) {
                    writeFile(home.path("item.tmp"), item.content);
                    zips.back().second.push_back(contentHash(home.path("item.tmp")));
                }
                fs::remove(home.path("item.tmp"));
                break;
            }
            default: {
                const std::string path = home.path("home/Downloads/" + stem + ".txt");
                writeFile(path + ".part", unique("travel garden kitchen letter"));
                fs::rename(path + ".part", path);
                expected.insert(contentHash(path));
            }
        }
    }

    // Runs the event loop until the controller settles, for as long as documents keep leaving or
    // joining Downloads; false once nothing there changed for `stall`. One "File all" of a long
    // queue with Shrink on is a single step of the work queue (several Ghostscript passes per
    // PDF) that can outlast any fixed deadline on a loaded machine, while it still files a
    // document every few seconds; a run that hangs moves nothing.
    bool settleWhileDocumentsMove(std::chrono::milliseconds stall) {
        const std::string downloads = home.path("home/Downloads");
        std::vector<std::string> before = filesBelow(downloads);
        std::sort(before.begin(), before.end());
        while (!h.settle(stall)) {
            std::vector<std::string> now = filesBelow(downloads);
            std::sort(now.begin(), now.end());
            if (now == before) return false;
            before = std::move(now);
        }
        return true;
    }

    const IndexedFolder& anyFolder() {
        return destinations[static_cast<std::size_t>(random() % destinations.size())];
    }

    // One step of a user at work on the current file.
    void act() {
        const int roll = static_cast<int>(random() % 100);
        if (roll < 8) {
            const auto& events = h.filing().recentEvents();
            std::vector<FilingEvent> filed;
            for (const FilingEvent& event : events) {
                if (event.action == FilingAction::filed) filed.push_back(event);
            }
            if (!filed.empty())
                h.filing().undo(filed[static_cast<std::size_t>(random() % filed.size())]);
            return;
        }
        if (!h.captureQueue().currentFile()) return;
        h.preferences().setReduceSizeByDefault(roll % 3 == 0);
        h.preferences().setReduceTargetMB(0);
        h.filing().setRenameText(roll % 4 == 0 ? QStringLiteral("{name} {folder}") : QString());
        if (roll < 16) {
            h.filing().fileAllRemaining(anyFolder());
        } else if (roll < 21) {
            h.captureQueue().leaveCurrent();
        } else {
            h.filing().fileCurrent(anyFolder());
        }
    }

    std::mt19937 random{20260101};
    std::vector<IndexedFolder> destinations;
    std::multiset<std::uint64_t> expected;  // the documents and zips written
    // Per zip written: its content and the contents of its items.
    std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> zips;
    int written = 0;
};

TEST_F(Soak, EveryDocumentExistsOnceWhereTheHistorySays) {
    // Hundreds of documents, each read in the reading process, can keep the work queue busy for
    // a good while on a loaded machine; the waits end as soon as the controller settles, and fail
    // when nothing moved for two minutes.
    constexpr auto stall = std::chrono::minutes(2);
    while (written < kDocuments || !h.captureQueue().files().empty() || !c().isSettled()) {
        if (written < kDocuments && random() % 3 == 0) {
            for (int i = static_cast<int>(random() % 4); i >= 0 && written < kDocuments; --i)
                land();
        }
        // Each step a moment later, so the history's order is the order of the steps.
        h.clock->advance(100ms);
        act();
        // Files landing meanwhile, some while a step still runs.
        spin(std::chrono::milliseconds(random() % 20));
        if (written >= kDocuments) {
            ASSERT_TRUE(settleWhileDocumentsMove(stall));
            spin(300ms);  // the watcher's last reports
        }
    }
    ASSERT_TRUE(settleWhileDocumentsMove(stall));

    // Where the history says each filed item is now: each filing moves what lies at its origin
    // (an item put back and caught again goes on from there), each put-back moves it back.
    const std::vector<FilingEvent> history = h.store().recentEvents(100000);
    std::vector<FilingEvent> oldestFirst(history.rbegin(), history.rend());
    std::vector<std::string> itemAt;  // per item, where it is
    std::map<std::string, std::size_t> itemByPath;
    for (std::size_t step = 0; step < oldestFirst.size(); ++step) {
        // The clock stands still within a step, so the moves of one step share their time and
        // the history keeps them in the order they were recorded. Put-backs and filings run on
        // threads of their own: a filing that takes the name a put-back has just freed can be
        // recorded before that put-back. So a move into a path another item leaves at the same
        // time comes after that item's move.
        for (std::size_t tries = oldestFirst.size() - step; tries > 0; --tries) {
            const FilingEvent& next = oldestFirst[step];
            if (!itemByPath.contains(next.movedToPath)) break;
            const auto leaving =
                std::find_if(oldestFirst.begin() + static_cast<std::ptrdiff_t>(step) + 1,
                             oldestFirst.end(), [&](const FilingEvent& later) {
                                 return later.timestamp == next.timestamp &&
                                        later.originalPath == next.movedToPath;
                             });
            if (leaving == oldestFirst.end()) break;
            std::rotate(oldestFirst.begin() + static_cast<std::ptrdiff_t>(step), leaving,
                        leaving + 1);
        }
        const auto event = oldestFirst.begin() + static_cast<std::ptrdiff_t>(step);
        std::size_t item = itemAt.size();
        if (const auto there = itemByPath.find(event->originalPath); there != itemByPath.end()) {
            item = there->second;
            itemByPath.erase(there);
        } else {
            ASSERT_EQ(event->action, FilingAction::filed) << "a put-back of nothing";
            // A shrunk copy of another kind is recorded under its own extension; the item it
            // stands in for (one put back and caught again) went to the trash.
            const std::string stem = Path::removingExtension(event->originalPath);
            if (const auto original = std::find_if(itemByPath.begin(), itemByPath.end(),
                                                   [&](const auto& entry) {
                                                       return Path::removingExtension(
                                                                  entry.first) == stem;
                                                   });
                original != itemByPath.end()) {
                itemAt[original->second].clear();
                itemByPath.erase(original);
            }
            itemAt.emplace_back();
        }
        itemAt[item] = event->movedToPath;
        EXPECT_TRUE(itemByPath.emplace(event->movedToPath, item).second)
            << "two items at " << event->movedToPath;
    }
    std::set<std::string> live;
    for (const std::string& path : itemAt) {
        if (path.empty()) continue;  // in the trash
        EXPECT_TRUE(live.insert(path).second) << path;
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    std::set<std::string> inDocumentsOnDisk;
    for (const std::string& file : filesBelow(documents)) inDocumentsOnDisk.insert(file);
    std::set<std::string> liveInDocuments;
    for (const std::string& path : live) {
        if (path.starts_with(documents + "/")) liveInDocuments.insert(path);
    }
    EXPECT_EQ(inDocumentsOnDisk, liveInDocuments);

    // By content: nothing twice anywhere, nothing written lost. A shrunk document is new
    // content where the history says; its original, and every unpacked zip, is in the trash.
    std::multiset<std::uint64_t> found;
    for (const std::string& folder : {documents, home.path("home/Downloads"),
                                      home.path("home/Quorvantel Inbox"), home.path("trash-can")}) {
        for (const std::string& file : filesBelow(folder)) found.insert(contentHash(file));
    }
    std::set<std::uint64_t> inTrash;
    for (const std::string& file : filesBelow(home.path("trash-can")))
        inTrash.insert(contentHash(file));
    for (const std::uint64_t hash : found) EXPECT_EQ(found.count(hash), 1u) << hash;
    for (const std::uint64_t hash : expected) EXPECT_EQ(found.count(hash), 1u) << hash;
    // A zip in the trash was unpacked: each of its items is somewhere, once. A zip still in
    // Downloads (left, not filed) was not.
    std::size_t unpackedItems = 0;
    for (const auto& [zip, items] : zips) {
        const bool unpacked = inTrash.contains(zip);
        for (const std::uint64_t item : items) EXPECT_EQ(found.count(item), unpacked ? 1u : 0u);
        if (unpacked) unpackedItems += items.size();
    }
    std::set<std::uint64_t> contents(expected.begin(), expected.end());
    for (const auto& [zip, items] : zips) contents.insert(items.begin(), items.end());
    std::size_t shrunk = 0;
    for (const std::string& path : live) {
        if (!contents.contains(contentHash(path))) ++shrunk;
    }
    // A shrunk copy put back, caught again and shrunk once more is in the trash as the original
    // of the newer copy.
    std::size_t reshrunk = 0;
    for (const std::string& file : filesBelow(home.path("trash-can"))) {
        if (!contents.contains(contentHash(file))) ++reshrunk;
    }
    EXPECT_EQ(found.size(), expected.size() + unpackedItems + shrunk + reshrunk);
    // The run did all it is meant to.
    EXPECT_GT(shrunk, 0u);
    EXPECT_GT(unpackedItems, 0u);
    EXPECT_GT(std::count_if(history.begin(), history.end(),
                            [](const FilingEvent& e) { return e.action == FilingAction::undone; }),
              0);
    EXPECT_GT(history.size(), static_cast<std::size_t>(kDocuments) / 2);
}

}  // namespace
}  // namespace qv::TestSupport
