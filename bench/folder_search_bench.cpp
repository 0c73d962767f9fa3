// Folder search at the sizes the application meets: ranking the whole index by name for each
// typed letter, rebuilding the folder tree from a full index, and the offering test over one
// full answer of the file index.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "places/FolderNameRanking.h"
#include "places/FolderSearch.h"
#include "places/FolderTree.h"
#include "places/PlatformLayout.h"

namespace {

const char* const words[] = {"Tax",     "Invoices", "Clients", "Acme",    "Receipts",  "Bank",
                             "Project", "Photos",   "Archive", "Reports", "Contracts", "Travel"};

// `count` folders in a tree four levels deep, with names mixing words and numbers.
std::vector<qv::IndexedFolder> folders(int count) {
    std::vector<qv::IndexedFolder> out;
    for (int i = 0; i < count; ++i) {
        qv::IndexedFolder folder;
        const int depth = 1 + i % 4;
        std::string path = "/home/u/Documents";
        std::string shown = "Documents";
        for (int level = 0; level < depth; ++level) {
            const std::string part =
                std::string(words[(i / (level + 1)) % 12]) + " " + std::to_string(i % (97 + level));
            path += "/" + part;
            shown += " / " + part;
        }
        folder.id = folder.path = path;
        folder.name = path.substr(path.rfind('/') + 1);
        folder.displayPath = shown;
        folder.depth = depth;
        folder.filedCount = i % 7;
        folder.fileCount = i % 13;
        out.push_back(std::move(folder));
    }
    return out;
}

void rankIndexByName(benchmark::State& state) {
    const auto index = folders(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::WhereItGoes::search("tax 2", index, 42));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(rankIndexByName)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void buildFolderTree(benchmark::State& state) {
    const auto index = folders(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        qv::FolderTree tree(index);
        benchmark::DoNotOptimize(tree.totals(index.front()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(buildFolderTree)->Arg(20000)->Unit(benchmark::kMillisecond);

void offerIndexAnswer(benchmark::State& state) {
    const auto index = folders(5000);
    const qv::PlatformLayout layout = qv::PlatformLayout::forLinux("u");
    for (auto _ : state) {
        int offered = 0;
        for (const auto& folder : index)
            offered += qv::FolderSearch::isOffered(folder.path, "/home/u", false, layout);
        benchmark::DoNotOptimize(offered);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(offerIndexAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
