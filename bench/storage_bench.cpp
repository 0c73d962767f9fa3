// Writing and reading a large folder index: 20,000 folders with 100-dimensional vectors stored in
// one `upsertFolders` transaction, and read back with `allFolders`, on a real database file in a
// private temporary folder. Goals on the reference machine: under 300 ms to write, under 100 ms
// to read (compare the medians).
//
// Reading what filings taught after a large unpack: `filingWords` over 20,000 and 100,000 filing
// events (every tenth put back later), each with its stored words. Goal: milliseconds, growing
// with the number of events rather than with its square.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/Database.h"
#include "storage/Store.h"

namespace {

constexpr int folderCount = 20000;
constexpr int dimensions = 100;

std::vector<qv::IndexedFolder> makeFolders() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    std::vector<qv::IndexedFolder> folders;
    folders.reserve(folderCount);
    for (int i = 0; i < folderCount; ++i) {
        qv::IndexedFolder folder;
        folder.id =
            "/home/user/Documents/Area " + std::to_string(i / 100) + "/Folder " + std::to_string(i);
        folder.rootID = "local:/home/user/Documents";
        folder.path = folder.id;
        folder.name = "Folder " + std::to_string(i);
        folder.displayPath = "Documents / Area " + std::to_string(i / 100) + " / " + folder.name;
        folder.depth = 2;
        folder.fileCount = i % 40;
        folder.profile = "folder " + std::to_string(i) + " invoices tax returns receipts . acme";
        std::vector<float> vector(dimensions);
        for (float& value : vector) value = component(random);
        folder.embedding = std::move(vector);
        folders.push_back(std::move(folder));
    }
    return folders;
}

// A fresh database file in a private folder, removed at the end.
class TemporaryDatabase {
public:
    TemporaryDatabase() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        db = std::make_shared<qv::Database>(folder_ + "/index.sqlite");
        store = std::make_unique<qv::Store>(db);
    }
    ~TemporaryDatabase() {
        store.reset();
        db.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::shared_ptr<qv::Database> db;
    std::unique_ptr<qv::Store> store;

private:
    std::string folder_;
};

void BM_UpsertFolders(benchmark::State& state) {
    const auto folders = makeFolders();
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<TemporaryDatabase>();
        state.ResumeTiming();
        database->store->upsertFolders(folders);
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * folderCount);
}
BENCHMARK(BM_UpsertFolders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_AllFolders(benchmark::State& state) {
    TemporaryDatabase database;
    database.store->upsertFolders(makeFolders());
    for (auto _ : state) {
        auto folders = database.store->allFolders();
        if (folders.size() != static_cast<std::size_t>(folderCount)) {
            state.SkipWithError("wrong folder count");
            break;
        }
        benchmark::DoNotOptimize(folders);
    }
    state.SetItemsProcessed(state.iterations() * folderCount);
}
BENCHMARK(BM_AllFolders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// `count` filings of distinct scans into 50 folders, every tenth put back a minute later, with
// the words of each filing; written in one transaction.
void addFilings(qv::Database& db, qv::Store& store, int count) {
    const auto lock = db.lock();
    db.exec("BEGIN");
    const qv::TimePoint start{std::chrono::seconds(1'700'000'000)};
    for (int i = 0; i < count; ++i) {
        qv::FilingEvent event;
        event.id = "E" + std::to_string(i);
        event.timestamp = start + std::chrono::seconds(i);
        event.sourceName = "Scan " + std::to_string(i) + ".pdf";
        event.destinationFolderID = "/home/user/Documents/Folder " + std::to_string(i % 50);
        event.destinationPath = "Documents / Folder " + std::to_string(i % 50);
        event.movedToPath = event.destinationFolderID + "/" + event.sourceName;
        event.originalPath = "/home/user/Downloads/" + event.sourceName;
        store.appendEvent(event);
        store.recordFilingWords(event.id, {"invoice", "scan", "word" + std::to_string(i % 997)});
        if (i % 10 == 0) {
            event.id = "U" + std::to_string(i);
            event.timestamp += std::chrono::minutes(1);
            event.action = qv::FilingAction::undone;
            store.appendEvent(event);
        }
    }
    db.exec("COMMIT");
}

void BM_FilingWords(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    TemporaryDatabase database;
    addFilings(*database.db, *database.store, count);
    const auto kept = static_cast<std::size_t>(count - (count + 9) / 10);
    for (auto _ : state) {
        auto words = database.store->filingWords(std::nullopt);
        if (words.size() != kept) {
            state.SkipWithError("wrong filing count");
            break;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FilingWords)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
