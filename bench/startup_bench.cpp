// Start-up of the controller with 20,000 stored folders, up to "index loaded and ranker warm":
// opening the settings, the database and the word vectors, building the controller, running
// start-up (places, watchers, loading the index) and warming the on-device ranker on the work
// queue. The folders exist on disk, so the start-up check finds none missing.
//
// The second benchmark shows what warming buys: the first ranking of a document over the same
// index, right after start-up, with and without the warm-up having run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "DesktopFakes.h"
#include "controller/AppController.h"
#include "controller/QtScheduler.h"
#include "fakes/FakeSecretStore.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int departments = 100;
constexpr int projectsPerDepartment = 199;  // with the departments and Documents: 20,001 rows

void waitFor(const std::function<bool()>& condition) {
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// A home folder with a Documents place of 20,000 folders, indexed and stored once.
class Fixture {
public:
    Fixture() {
        wordVectors_ = locateVectors();
        std::string pattern = (fs::temp_directory_path() / "qv-startup-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        const std::string home = root_ + "/home";
        for (const auto& [name, value] :
             std::vector<std::pair<const char*, std::string>>{{"HOME", home},
                                                              {"XDG_CONFIG_HOME", home + "/.config"},
                                                              {"XDG_DATA_HOME", home + "/.local/share"},
                                                              {"XDG_RUNTIME_DIR", root_}}) {
            ::setenv(name, value.c_str(), 1);
        }
        if (wordVectors_) ::setenv(Embedder::wordVectorsVariable, wordVectors_->c_str(), 1);
        folders_ = {home, home + "/Downloads", home + "/Documents", home + "/Desktop",
                    home + "/" + UserFolders::inboxName};
        fs::create_directories(folders_.downloads);
        const char* topics[] = {"Invoices", "Contracts", "Taxes", "Receipts", "Reports"};
        for (int d = 0; d < departments; ++d) {
            for (int p = 0; p < projectsPerDepartment; ++p) {
                fs::create_directories(folders_.documents + "/Department " + std::to_string(d) +
                                       "/" + topics[p % 5] + " " + std::to_string(p));
            }
        }
        auto controller = make();
        controller->settings().set(Settings::onboardingDone, true);
        controller->settings().set(Settings::localFolderPaths, {folders_.documents});
        controller->bootstrap();
        waitFor([&] { return controller->isSettled(); });
        storedFolders = controller->folders().size();
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::unique_ptr<AppController> make() {
        EngineServices services = EngineServices::open(
            Embedder::english(Embedder::standardDataFolders()),
            std::make_shared<FakeSecretStore>(), std::make_shared<SystemClock>());
        return std::make_unique<AppController>(
            std::move(services),
            ControllerEnvironment{folders_, scheduler_, MountTable::system(),
                                  PlatformLayout::current(), nullptr},
            Desktop{window_, onboarding_, tray_, trash_, picker_, drives_});
    }

    std::size_t storedFolders = 0;
    bool hasWordVectors() const { return wordVectors_.has_value(); }

private:
    static std::optional<std::string> locateVectors() {
        if (const char* named = std::getenv(Embedder::wordVectorsVariable); named && *named)
            return std::string(named);
        const char* home = std::getenv("HOME");
        if (home == nullptr) return std::nullopt;
        const std::string cached = std::string(home) + "/.cache/quorvantel/word-vectors.bin";
        if (fs::exists(cached)) return cached;
        return std::nullopt;
    }

    std::optional<std::string> wordVectors_;
    std::string root_;
    UserFolders folders_;
    QtScheduler scheduler_;
    TestSupport::FakeWindowHost window_;
    TestSupport::FakeOnboardingHost onboarding_;
    TestSupport::FakeTrayItem tray_;
    TestSupport::FakeTrash trash_{"/nonexistent"};
    TestSupport::FakeFilePicker picker_;
    TestSupport::FakeDriveMonitor drives_;
};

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
    for (auto _ : state) {
        auto controller = f.make();
        bool warm = false;
        QObject::connect(controller.get(), &AppController::rankerWarmed, controller.get(),
                         [&] { warm = true; });
        controller->bootstrap();
        waitFor([&] { return warm; });
        state.PauseTiming();
        waitFor([&] { return controller->isSettled(); });
        controller.reset();
        state.ResumeTiming();
    }
    state.counters["folders"] = static_cast<double>(f.storedFolders);
    state.counters["wordVectors"] = f.hasWordVectors() ? 1 : 0;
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
