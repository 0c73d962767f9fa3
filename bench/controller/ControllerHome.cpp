/*
 * Sets up an isolated home on disk for benchmarks that drive the whole application. Constructing a
 * home first locates the word vectors, then makes the root folder, redirects the environment into
 * it and creates the folders below it. Each composition that make returns works on those same
 * folders, with the home's scheduler and desktop fakes. Work then proceeds through the Qt event
 * loop, so callers start the controller and pump events with waitFor until it has settled.
 */
#include "controller/ControllerHome.h"

#include <stdlib.h>

#include <QCoreApplication>
#include <QThread>

#include <filesystem>
#include <utility>
#include <vector>

#include "fakes/FakeSecretStore.h"

namespace qv::bench {
namespace {

namespace fs = std::filesystem;

// A non-empty variable wins and is returned without checking that the file exists; the cached file
// under HOME counts only when it is there.
std::optional<std::string> locateVectors() {
    if (const char* named = std::getenv(Embedder::wordVectorsVariable); named && *named)
        return std::string(named);
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::nullopt;
    const std::string cached = std::string(home) + "/.cache/quorvantel/word-vectors.bin";
    if (fs::exists(cached)) return cached;
    return std::nullopt;
}

// mkdtemp fills in the six X characters within the string's own buffer. The canonical path has no
// symbolic links, so paths built from the root can be compared as text.
std::string makeRoot() {
    std::string pattern = (fs::temp_directory_path() / "qv-bench-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("no temporary folder");
    return fs::canonical(made).string();
}

}  // namespace

// The condition is tested first, so one that already holds returns without handling any event.
// There is no time limit: events or other threads must eventually make it true.
void waitFor(const std::function<bool()>& condition) {
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
}

// Members initialise in declaration order, so the vectors are sought while HOME still has its old
// value, and root_ is ready when trash_ needs it.
ControllerHome::ControllerHome()
    : wordVectors_(locateVectors()), root_(makeRoot()), trash_(root_ + "/trash") {
    const std::string home = root_ + "/home";
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, std::string>>{{"HOME", home},
                                                          {"XDG_CONFIG_HOME", home + "/.config"},
                                                          {"XDG_DATA_HOME", home + "/.local/share"},
                                                          {"XDG_CACHE_HOME", home + "/.cache"},
                                                          {"XDG_RUNTIME_DIR", root_},
                                                          {"TMPDIR", root_ + "/tmp"}}) {
        ::setenv(name, value.c_str(), 1);
    }
    if (wordVectors_) ::setenv(Embedder::wordVectorsVariable, wordVectors_->c_str(), 1);
    // Must follow the setenv calls, so that the folders are those of the temporary home.
    folders_ = UserFolders::current();
    fs::create_directories(folders_.downloads);
    fs::create_directories(folders_.documents);
    fs::create_directories(root_ + "/trash");
    fs::create_directories(root_ + "/tmp");
}

// The error_code overload reports a failed removal without throwing, which a destructor must not
// do.
ControllerHome::~ControllerHome() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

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

// The number p keeps names distinct within a department: p = 7 gives "Taxes 7", since 7 % 5 = 2.
// The count is 100 * 199 projects, 100 departments and Documents itself.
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
    // The preferences are set before bootstrap, so that the start already sees Documents as its
    // place.
    app->preferences().set(Settings::onboardingDone, true);
    app->preferences().set(Settings::localFolderPaths, {documents});
    app->preferences().set(Settings::revealAfterFiling, false);
    app->controller().bootstrap();
    waitFor([&] { return app->controller().isSettled(); });
    return app->index().folders().size();
}

}  // namespace qv::bench
