// Start-up of the application: the once-per-process bootstrap in its order, onboarding's need,
// and the first listing of Downloads.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unordered_set>

#include "controller/AppController.h"
#include "places/DiskAccess.h"
#include "platform/ConfinedProcess.h"
#include "support/FailureLog.h"

namespace qv {

void AppController::bootstrap() {
    if (didBootstrap_) return;
    didBootstrap_ = true;
    // The first document must not wait for the reading helper to load its libraries, nor the
    // window for the helper to start.
    runInBackground([] { return ConfinedProcess::startHelper(); }, [](bool) {});

    suggestions_.connectFileIndex();
    // The stored index loads on the work queue while the window is shown; it fills in after.
    index_.start([this](const FolderIndex::StoredLoad& load) { takeStoredIndex(load); });
    filing_.finishInterruptedWork();
    filing_.reloadRecentEvents();
    seedRecentFolders();
    watching_.start();
    queue_.restore();
    queue_.catchUpOnInbox();
    refreshHostedStatus();

    // Seeding reads the places on the work queue after the stored index has loaded.
    if (preferences_.get(Settings::onboardingDone) &&
        preferences_.get(Settings::localFolderPaths).empty() && DiskAccess::hasFullDiskAccess())
        seedStartingPlaces();
}

void AppController::takeStoredIndex(const FolderIndex::StoredLoad& load) {
    if (load.error) {
        // The places are read again below, as for a first start; the stored rows stay as they
        // are (a read stores nothing while it cannot see them).
        logFailure("Couldn't read the stored folders", *load.error);
        filing_.reportProblem(
            QStringLiteral("Wendix couldn't read its folder list, so it's reading your "
                           "folders again: %1")
                .arg(QString::fromStdString(*load.error)));
    }
    // A document that came before the index is ranked now that it is here.
    suggestions_.rankAgain();

    // The index check looks at what was stored, not at what seeding added meanwhile.
    const FolderIndexSnapshot::Shared& stored = load.folders;
    if (stored->empty()) {
        index_.reindex();
    } else {
        index_.setIndexState(
            {FolderIndex::IndexStateKind::ready, {}, static_cast<std::int64_t>(stored->size())});
        if (preferences_.get(Settings::indexFormat) >= indexFormat) {
            index_.reindexIfFoldersWentMissing(stored);
            // Folders stored by an earlier model's build would otherwise lose their meaning score
            // until their place is read again.
            index_.renewStaleVectors();
        } else {
            index_.reindex();
        }
    }
    preferences_.set(Settings::indexFormat, indexFormat);
}

void AppController::seedRecentFolders() {
    if (!preferences_.get(Settings::recentFolderIDs).empty()) return;
    std::vector<std::string> seeded;
    std::unordered_set<std::string> seen;
    for (const FilingEvent& event : filing_.recentEvents()) {
        if (seeded.size() >= static_cast<std::size_t>(Filing::recentFoldersLimit)) break;
        if (event.action == FilingAction::undone) continue;
        if (seen.insert(event.destinationFolderID).second)
            seeded.push_back(event.destinationFolderID);
    }
    preferences_.set(Settings::recentFolderIDs, seeded);
}

bool AppController::onboardingPreview() {
    const char* value = std::getenv("WENDIX_SHOW_ONBOARDING");
    return value != nullptr && std::string_view(value) == "1";
}

bool AppController::needsOnboarding() {
    if (onboardingPreview()) return true;
    if (preferences_.get(Settings::onboardingDone)) return false;
    if (!filing_.recentEvents().empty()) {
        preferences_.set(Settings::onboardingDone, true);
        return false;
    }
    return true;
}

void AppController::requestDownloadsAccess(std::function<void(bool)> done) {
    runInBackground(
        [downloads = folders_.downloads] {
            std::error_code error;
            std::filesystem::directory_iterator listing(downloads, error);
            return !error;
        },
        std::move(done));
}

}  // namespace qv
