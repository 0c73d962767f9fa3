// Start-up of the controller with 20,000 stored folders, up to "index loaded and ranker warm":
// opening the settings, the database and the word vectors, building the controller, running
// start-up (places, watchers, loading the index) and warming the on-device ranker on the work
// queue. The folders exist on disk, so the start-up check finds none missing.
//
// Each start begins as a new process's does: the memory the fixture and the previous start freed
// is handed back to the system first. Otherwise a start would reuse pages left in the allocator,
// and what it measured would depend on how much of them the allocator kept, and in which thread's
// arena, rather than on the start. `pageFaults` counts the fresh pages a start touches, which
// costs most of its time on a virtual machine.
//
// The second benchmark shows what warming buys: the first ranking of a document over the same
// index, right after start-up, with and without the warm-up having run.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <malloc.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "controller/ControllerHome.h"
#include "fakes/FakeSecretStore.h"

namespace qv {
namespace {

// The home of the benchmarks, its 20,000 folders indexed and stored once.
struct Fixture {
    bench::ControllerHome home;
    std::size_t storedFolders = bench::indexTwentyThousandFolders(home);
};

// The minor page faults of this process so far.
long pageFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

Fixture& fixture() {
    static int argc = 1;
    static char name[] = "startup_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    static Fixture made;
    return made;
}

void BM_StartUpToWarmRanker(benchmark::State& state) {
    Fixture& f = fixture();
    ::malloc_trim(0);
    long faults = 0;
    for (auto _ : state) {
        const long faultsBefore = pageFaults();
        auto app = f.home.make();
        bool warm = false;
        QObject::connect(&app->index(), &FolderIndex::rankerWarmed, &app->controller(),
                         [&] { warm = true; });
        app->controller().bootstrap();
        bench::waitFor([&] { return warm; });
        faults += pageFaults() - faultsBefore;
        state.PauseTiming();
        bench::waitFor([&] { return app->controller().isSettled(); });
        app.reset();
        ::malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["folders"] = static_cast<double>(f.storedFolders);
    state.counters["pageFaults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["wordVectors"] = f.home.hasWordVectors() ? 1 : 0;
}
BENCHMARK(BM_StartUpToWarmRanker)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first ranking right after start-up; argument 1: the warm-up ran before it.
void BM_FirstRankingAfterStartUp(benchmark::State& state) {
    fixture();  // the stored index and the environment pointing at it
    const bool warmed = state.range(0) == 1;
    FileFeatures document;
    document.path = "/tmp/Invoice 2024-03 Department 7.pdf";
    document.filename = "Invoice 2024-03 Department 7.pdf";
    document.ext = "pdf";
    document.kind = FileKind::pdf;
    document.tokens = {"invoice", "department", "harbour", "services"};
    document.textSnippet = "Invoice for consulting services, Department 7, Harbour Services Ltd";
    for (auto _ : state) {
        state.PauseTiming();
        EngineServices services = EngineServices::open(
            Embedder::english(Embedder::standardDataFolders()),
            std::make_shared<FakeSecretStore>(), std::make_shared<SystemClock>());
        const std::vector<IndexedFolder> among = services.store->allFolders();
        if (warmed) services.engine->warm(among);
        state.ResumeTiming();
        benchmark::DoNotOptimize(services.engine->suggest(document, among, 4));
    }
}
BENCHMARK(BM_FirstRankingAfterStartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qv
