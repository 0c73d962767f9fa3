// What a reading job costs before it reads, beside the read itself. Each document is read the
// way the application reads a download that lands (its text, its thumbnail; a picture's facts)
// in the confined reading process, and the same read again in this process, where everything is
// already set up: the difference is what a job costs on top of its read. A job that reads an
// empty file does nothing but start, be confined and answer: its time is a job's set-up.
//
// Downloads land apart, so before each job the benchmark pauses (untimed) long enough for the
// reading helper to have its next worker ready, as it has in the application. Each benchmark
// reports the median of its repetitions; a job's also gives `job_cpu_ms`, the processor time its
// worker used (all the helper's workers' time, as the system counts it when they end, over the
// jobs), which the machine's other work does not lengthen as it lengthens the wall time.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "BenchFolder.h"
#include "core/features_fixtures.h"
#include "platform/DocumentReading.h"
#include "platform/ImageCodec.h"
#include "platform/PdfText.h"

namespace {

using namespace std::chrono_literals;

// A download's thumbnail, as the Inbox draws it.
constexpr int thumbnailWidth = 256;
constexpr int thumbnailHeight = 256;

struct Files {
    std::string empty;
    std::string letter;
    std::string picture;
};

const Files& files() {
    // A private folder for the generated files, removed when the program ends.
    static const qv::BenchSupport::BenchFolder folder("qv-reading-job-bench");
    static const Files made = [] {
        const std::filesystem::path& in = folder.path();
        Files written{(in / "empty.pdf").string(), (in / "letter.pdf").string(),
                      (in / "photo.png").string()};
        const std::string letter = qv::TestSupport::pdfWithPages(
            {{"Harbour Mutual Bank", "Dear Mr Okafor,", "your statement for May 2024 is ready."}});
        if (!qv::TestSupport::writeFile(written.empty, "") ||
            !qv::TestSupport::writeFile(written.letter, letter) ||
            !qv::TestSupport::blankPng(written.picture, 1200, 900)) {
            std::abort();
        }
        return written;
    }();
    return made;
}

// The processor time, in milliseconds, of the ended processes the reading helper (a child of
// this process) has reaped: its workers'.
double workersCpuMilliseconds() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (command) state parent ... utime stime cutime cstime ...": fields 4, 16, 17.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(quorvantel-read") == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(close + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        if (parent != ::getpid()) continue;
        long value = 0;
        for (int field = 5; field < 16; ++field) fields >> value;
        long childrenUser = 0;
        long childrenSystem = 0;
        fields >> childrenUser >> childrenSystem;
        return 1000.0 * static_cast<double>(childrenUser + childrenSystem) /
               static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return 0.0;
}

// Runs `job` once per iteration, each after a pause in which the helper readies its worker.
template <typename Job>
void eachAfterAPause(benchmark::State& state, Job job) {
    job();  // the helper started and its libraries loaded, as in a running application
    std::this_thread::sleep_for(150ms);
    const double cpuBefore = workersCpuMilliseconds();
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(150ms);
        state.ResumeTiming();
        job();
    }
    // The last worker is reaped as soon as it ends.
    std::this_thread::sleep_for(150ms);
    state.counters["job_cpu_ms"] = benchmark::Counter(
        workersCpuMilliseconds() - cpuBefore, benchmark::Counter::kAvgIterations);
}

void BM_JobSetUp(benchmark::State& state) {
    eachAfterAPause(state, [] {
        const auto read = qv::DocumentReading::pdfPageTexts(files().empty, 2, 2000);
        if (read.ending != qv::DocumentReading::Ending::finished) std::abort();
    });
}

void BM_PdfTextJob(benchmark::State& state) {
    eachAfterAPause(state, [] {
        const auto read = qv::DocumentReading::pdfPageTexts(files().letter, 2, 2000);
        if (read.value.empty()) std::abort();
    });
}

void BM_PdfTextHere(benchmark::State& state) {
    for (auto _ : state) {
        const std::optional<qv::PdfDocument> document = qv::PdfDocument::open(files().letter);
        if (!document) std::abort();
        benchmark::DoNotOptimize(document->pageText(0));
    }
}

// The thumbnail of `path` drawn by reading jobs, as the Inbox asks for it.
void thumbnailJobs(benchmark::State& state, const std::string& path) {
    eachAfterAPause(state, [&] {
        if (!qv::DocumentReading::thumbnail(path, thumbnailWidth, thumbnailHeight).value) {
            std::abort();
        }
    });
}

void BM_PdfThumbnailJob(benchmark::State& state) {
    thumbnailJobs(state, files().letter);
}

void BM_PdfThumbnailHere(benchmark::State& state) {
    for (auto _ : state) {
        const std::optional<qv::PdfDocument> document = qv::PdfDocument::open(files().letter);
        if (!document) std::abort();
        benchmark::DoNotOptimize(document->renderPage(0, thumbnailWidth, thumbnailHeight));
    }
}

void BM_PictureThumbnailJob(benchmark::State& state) {
    thumbnailJobs(state, files().picture);
}

void BM_PictureThumbnailHere(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            qv::ImageCodec::scaledPixels(files().picture, thumbnailWidth, thumbnailHeight));
    }
}

void jobRuns(benchmark::internal::Benchmark* runs) {
    runs->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
}

void hereRuns(benchmark::internal::Benchmark* runs) {
    runs->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_JobSetUp)->Apply(jobRuns);
BENCHMARK(BM_PdfTextJob)->Apply(jobRuns);
BENCHMARK(BM_PdfTextHere)->Apply(hereRuns);
BENCHMARK(BM_PdfThumbnailJob)->Apply(jobRuns);
BENCHMARK(BM_PdfThumbnailHere)->Apply(hereRuns);
BENCHMARK(BM_PictureThumbnailJob)->Apply(jobRuns);
BENCHMARK(BM_PictureThumbnailHere)->Apply(hereRuns);

}  // namespace
