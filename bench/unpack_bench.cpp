// Time of unpacking a zip into a folder, each item filed through a real mover and store.
//   UnpackDeep/<n>     one file n folders below the top (a 40 KB archive at n = 10,000): refused
//                      at once when n passes the depth limit; run alone under `/usr/bin/time -v`
//                      to see its peak memory
//   UnpackFolders/<n>  n files spread over 100 folders, two levels down: an ordinary archive
// Counters: filed = items filed by the last run (0 when it was refused), zip_KB.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "capture/FileMover.h"
#include "capture/ZipUnpacker.h"
#include "core/packing_fixtures.h"
#include "storage/Database.h"
#include "storage/FilingJournal.h"
#include "storage/Store.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using PackingFixtures::ZipItem;

void measureUnpack(benchmark::State& state, const std::vector<ZipItem>& items) {
    PackingFixtures::ScratchFolder scratch;
    const std::string zip = scratch.file("in.zip");
    PackingFixtures::writeZip(zip, items);
    FileMover mover(std::make_shared<Store>(std::make_shared<Database>(scratch.file("db"))),
                    std::make_shared<FilingJournal>(scratch.file("journal")));
    IndexedFolder folder;
    folder.id = folder.path = folder.displayPath = scratch.file("Filed");
    folder.name = "Filed";
    std::size_t filed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder.path);
        fs::create_directory(folder.path);
        state.ResumeTiming();
        try {
            filed = ZipUnpacker::unpack(zip, folder, mover).size();
        } catch (const ZipUnpacker::UnpackError&) {
            filed = 0;
        }
    }
    state.counters["filed"] = static_cast<double>(filed);
    state.counters["zip_KB"] = static_cast<double>(fs::file_size(zip)) / 1e3;
}

void UnpackDeep(benchmark::State& state) {
    std::string path;
    for (std::int64_t level = 0; level < state.range(0); ++level) path += "a/";
    measureUnpack(state, {{path + "deep.txt", "deep"}});
}
BENCHMARK(UnpackDeep)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void UnpackFolders(benchmark::State& state) {
    std::vector<ZipItem> items;
    for (std::int64_t index = 0; index < state.range(0); ++index) {
        items.push_back({"Top/Folder " + std::to_string(index % 100) + "/file " +
                             std::to_string(index) + ".txt",
                         "text of file " + std::to_string(index)});
    }
    measureUnpack(state, items);
}
BENCHMARK(UnpackFolders)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv
