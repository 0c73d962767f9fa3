// What telling a file still being written from a finished one costs, per look at one file:
//   Stamp              what a look cost before (the file's status: device, inode, size, time)
//   WritersOf/<held>   asking the kernel whether a process holds the file open for writing
//                      (open, a read lease taken and given back, close); held = 1: this process
//                      holds it open for writing, so the lease is refused
//   StillBeingWritten  the file mover's whole rule for one file (its status, then the above)
//   WrittenFiles       the downloads watcher picking the closed file out of a batch of one
//                      close event
//   FileJustClosed     filing a document whose writer closed it a moment ago with the
//                      application's mover (settle time 2 s): the move and its record, no wait
// A caught file is looked at when it becomes current and when it is filed (twice more across
// file systems: when its copy begins and before the original goes), then once a second while it
// is still being written; the watcher handles one close event per writer that finishes it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "capture/DownloadsWatcher.h"
#include "capture/FileMover.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "storage/Database.h"
#include "storage/FilingJournal.h"
#include "storage/Store.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A caught download in a private folder, removed with it.
class Download {
public:
    Download() : folder_("qv-writing"), path_((folder_.path() / "Statement.pdf").string()) {
        std::ofstream(path_, std::ios::binary) << std::string(400'000, 's');
    }
    const std::string& path() const { return path_; }
    std::string folder() const { return folder_.path().string(); }

private:
    BenchSupport::BenchFolder folder_;
    std::string path_;
};

void Stamp(benchmark::State& state) {
    const Download download;
    for (auto _ : state) benchmark::DoNotOptimize(FileStamp::of(download.path()));
}
BENCHMARK(Stamp);

void WritersOf(benchmark::State& state) {
    const Download download;
    const int writer = state.range(0) == 1 ? ::open(download.path().c_str(), O_WRONLY) : -1;
    const FileSystem& files = *FileSystem::local();
    const FileSystem::Writers expected =
        writer >= 0 ? FileSystem::Writers::present : FileSystem::Writers::none;
    for (auto _ : state) {
        if (files.writersOf(download.path()) != expected) state.SkipWithError("wrong answer");
    }
    if (writer >= 0) ::close(writer);
}
BENCHMARK(WritersOf)->Arg(0)->Arg(1);

void StillBeingWritten(benchmark::State& state) {
    const Download download;
    const FileMover mover(
        std::make_shared<Store>(std::make_shared<Database>(download.folder() + "/index.sqlite")),
        std::make_shared<FilingJournal>(download.folder() + "/journal"),
        std::make_shared<SystemClock>(), FileSystem::local(), FileMover::settleTime);
    for (auto _ : state) {
        if (mover.stillBeingWritten(download.path())) state.SkipWithError("wrong answer");
    }
}
BENCHMARK(StillBeingWritten);

void WrittenFiles(benchmark::State& state) {
    const Download download;
    const std::vector<FileEvent> batch{{download.path(), FileEventFlag::itemWritten}};
    for (auto _ : state) benchmark::DoNotOptimize(DownloadsWatcher::writtenFiles(batch));
}
BENCHMARK(WrittenFiles);

void FileJustClosed(benchmark::State& state) {
    const Download download;
    FileMover mover(
        std::make_shared<Store>(std::make_shared<Database>(download.folder() + "/index.sqlite")),
        std::make_shared<FilingJournal>(download.folder() + "/journal"),
        std::make_shared<SystemClock>(), FileSystem::local(), FileMover::settleTime);
    IndexedFolder folder;
    folder.id = folder.path = folder.displayPath = download.folder() + "/Filed";
    folder.name = "Filed";
    fs::create_directory(folder.path);
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(download.path(), std::ios::binary) << std::string(400'000, 's');
        state.ResumeTiming();
        const FilingEvent event = mover.file(download.path(), folder);
        state.PauseTiming();
        fs::remove(event.movedToPath);
        state.ResumeTiming();
    }
}
BENCHMARK(FileJustClosed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv
