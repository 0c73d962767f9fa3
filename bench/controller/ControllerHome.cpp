#include "controller/ControllerHome.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "fakes/FakeSecretStore.h"

namespace qv::bench {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> locateVectors() {
    if (const char* named = std::getenv(Embedder::wordVectorsVariable); named && *named)
        return std::string(named);
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::nullopt;
    const std::string cached = std::string(home) + "/.cache/quorvantel/word-vectors.bin";
    if (fs::exists(cached)) return cached;
    return std::nullopt;
}

}  // namespace

void waitFor(const std::function<bool()>& condition) {
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
}

ControllerHome::ControllerHome()
    : wordVectors_(locateVectors()), trash_(home_.folder("trash")) {
    if (wordVectors_) wordVectorsVariable_.emplace(Embedder::wordVectorsVariable, *wordVectors_);
    folders_ = home_.folders();
    fs::create_directories(folders_.documents);
}

ControllerHome::~ControllerHome() = default;

std::unique_ptr<AppComposition> ControllerHome::make(std::shared_ptr<const Clock> clock) {
    // The documents are written just before they are filed: no settle time to wait out.
    return std::make_unique<AppComposition>(
        EngineServices::open(Embedder::english(Embedder::standardDataFolders()),
                             std::make_shared<FakeSecretStore>(), std::move(clock),
                             FileSystem::local(), std::chrono::milliseconds::zero()),
        AppComposition::Environment{folders_, PlatformLayout::current(), scheduler_,
                                    MountTable::system(), drives_,
                                    Desktop{window_, onboarding_, tray_, trash_, picker_},
                                    nullptr});
}

std::size_t indexTwentyThousandFolders(ControllerHome& home) {
    const std::string documents = home.folders().documents;
    const char* topics[] = {"Invoices", "Contracts", "Taxes", "Receipts", "Reports"};
    for (int d = 0; d < 100; ++d) {
        for (int p = 0; p < 199; ++p) {
            fs::create_directories(documents + "/Department " + std::to_string(d) + "/" +
                                   topics[p % 5] + " " + std::to_string(p));
        }
    }
    auto app = home.make();
    app->preferences().set(Settings::onboardingDone, true);
    app->preferences().set(Settings::localFolderPaths, {documents});
    app->preferences().set(Settings::revealAfterFiling, false);
    app->controller().bootstrap();
    waitFor([&] { return app->controller().isSettled(); });
    return app->index().folders().size();
}

}  // namespace qv::bench
