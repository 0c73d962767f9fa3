// How long a downloaded document waits for its suggestions, on the application's real path: a
// text PDF is written into Downloads as a browser writes it (a partial file written for a while,
// closed, then renamed into place), the downloads watcher catches it, the controller makes it the
// current file, reads it and ranks 20,000 indexed folders on its work queue, and publishes the
// suggestions. The time runs from the close of the written file until the suggestions are
// published.
//
// BM_DownloadToSuggestions: a controller that has been running, its ranker warm (median and 95th
// percentile over the repetitions). BM_FirstDocumentAfterStartUp: a new controller each time;
// argument 0: the document lands once start-up work is done, argument 1: the moment start-up
// returns (the document waits behind loading the index and warming the ranker).

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controller/ControllerHome.h"
#include "core/features_fixtures.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct Fixture {
    bench::ControllerHome home;
    std::size_t storedFolders = bench::indexTwentyThousandFolders(home);
    std::string document = TestSupport::pdfWithPages(
        {{"Harbour Services Ltd", "Tax invoice INV-2024-0371 for Department 7",
          "Consulting services rendered in March 2024", "Amount due: 4,310.00",
          "Please pay within 30 days to the account below."},
         {"Terms and conditions", "Department 7 contracts and receipts are kept on file."}});
    int landed = 0;
};

Fixture& fixture() {
    static int argc = 1;
    static char name[] = "suggestion_latency_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    static Fixture made;
    return made;
}

// Lands the document in Downloads and returns the seconds until its suggestions are published.
double landAndWait(AppComposition& app, Fixture& f) {
    const std::string path =
        f.home.folders().downloads + "/Invoice " + std::to_string(++f.landed) + ".pdf";
    bool published = false;
    const auto connection = QObject::connect(
        &app.suggestions(), &Suggestions::suggestionsChanged, &app.controller(), [&] {
            published = published || (app.captureQueue().currentFile() == path &&
                                      !app.suggestions().ranking().empty());
        });
    // The download runs a while (the watcher sees its partial file appear), then finishes.
    std::ofstream out(path + ".part", std::ios::binary);
    const std::size_t half = f.document.size() / 2;
    out.write(f.document.data(), static_cast<std::streamsize>(half)).flush();
    const auto downloading = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    bench::waitFor([&] { return std::chrono::steady_clock::now() > downloading; });
    out.write(f.document.data() + half, static_cast<std::streamsize>(f.document.size() - half));
    const auto start = std::chrono::steady_clock::now();
    out.close();
    fs::rename(path + ".part", path);
    bench::waitFor([&] { return published; });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QObject::disconnect(connection);
    app.captureQueue().leaveCurrent();
    fs::remove(path);
    bench::waitFor([&] { return app.controller().isSettled(); });
    return seconds;
}

double percentile95(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

void BM_DownloadToSuggestions(benchmark::State& state) {
    Fixture& f = fixture();
    static std::unique_ptr<AppComposition> running = [&] {
        auto app = f.home.make();
        app->controller().bootstrap();
        bench::waitFor([&] { return app->controller().isSettled(); });
        landAndWait(*app, f);  // the first document is measured below
        return app;
    }();
    for (auto _ : state) state.SetIterationTime(landAndWait(*running, f));
    state.counters["folders"] = static_cast<double>(running->index().folders().size());
    state.counters["wordVectors"] = f.home.hasWordVectors() ? 1 : 0;
}
BENCHMARK(BM_DownloadToSuggestions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(60)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true);

void BM_FirstDocumentAfterStartUp(benchmark::State& state) {
    Fixture& f = fixture();
    const bool atOnce = state.range(0) == 1;
    for (auto _ : state) {
        auto app = f.home.make();
        app->controller().bootstrap();
        if (!atOnce) bench::waitFor([&] { return app->controller().isSettled(); });
        state.SetIterationTime(landAndWait(*app, f));
    }
}
BENCHMARK(BM_FirstDocumentAfterStartUp)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(8)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace qv
