// The two resets the settings screen offers: forgetting what was learned from filings, and
// starting over as on the day the application was installed. Neither moves or deletes a file of
// the user's.
//
// The database part of each runs on the work queue, after every index read and learning step
// asked for before it, so none of those can write old state back once the reset has run; its
// result then replaces the folder list, after the results of those earlier steps arrived.

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "controller/AppController.h"
#include "crash/CrashUploader.h"
#include "model/LearnedTerms.h"
#include "support/FailureLog.h"

namespace qv {
namespace {

// Settings that are configuration placed from outside or belong to the update checker's own
// schedule: starting over keeps them. Everything else goes back to its default.
const std::set<std::string_view>& keptByStartingOver() {
    static const std::set<std::string_view> kept{
        Settings::crashServiceBaseURL.name, Settings::updateFeedURL.name,
        Settings::hostedModel.name,         Settings::maxHostedCallsPerDay.name,
        Settings::useHostedLLM.name,        Settings::automaticallyChecksForUpdates.name,
        Settings::lastUpdateCheck.name,     Settings::indexFormat.name};
    return kept;
}

// The folder without what filings taught it: no keywords, no filing count or time, and the
// profile cut back to its indexed part (embedded again when that changed it).
void forgetLearning(IndexedFolder& folder, const Embedder& embedder) {
    folder.keywords.clear();
    folder.filedCount = 0;
    folder.lastFiledAt.reset();
    std::string indexed = LearnedTerms::indexed(folder.profile);
    if (indexed != folder.profile) {
        folder.embedding = embedder.embed(indexed);
        folder.profile = std::move(indexed);
    }
}

// Every stored folder without what filings taught, stored in one transaction that also deletes
// the guesses and filing words; the filing history stays. Returns the folders as stored, or
// nothing when the database failed (nothing of it is then changed).
std::optional<std::vector<IndexedFolder>> forgetStoredLearning(const Embedder& embedder,
                                                               Database& database, Store& store) {
    try {
        const auto lock = database.lock();
        std::vector<IndexedFolder> folders = store.allFolders();
        for (IndexedFolder& folder : folders) forgetLearning(folder, embedder);
        store.forgetLearned(folders);
        return folders;
    } catch (const std::exception& error) {
        logFailure("Couldn't forget what filings taught", error);
        return std::nullopt;
    }
}

}  // namespace

void AppController::forgetLearnedSettings() {
    preferences_.set(Settings::learningSince, services_.clock->now());
    for (const auto* key : {&Settings::recentFolderIDs, &Settings::pinnedFolderIDs,
                            &Settings::declinedProposals, &Settings::neverSuggestPaths})
        preferences_.set(*key, {});
    preferences_.set(Settings::sourceRules, {});
    suggestions_.refreshRememberSourceRule();
}

void AppController::forgetLearned() {
    forgetLearnedSettings();
    work_.run(
        [services = services_] {
            return forgetStoredLearning(*services.embedder, *services.database, *services.store);
        },
        [this](std::optional<std::vector<IndexedFolder>> stored) {
            if (!stored) {
                // What is shown forgets all the same; the next read of the index may bring the
                // stored terms back.
                stored = index_.folders().copies();
                for (IndexedFolder& folder : *stored) forgetLearning(folder, *services_.embedder);
                filing_.showStatus(
                    QStringLiteral("Couldn't forget everything Wendix learned: the "
                                   "database could not be changed."));
            }
            index_.setFolders(std::move(*stored));
            suggestions_.rankAgain();
        });
}

void AppController::startOver() {
    work_.run(
        [store = services_.store]() -> std::optional<std::string> {
            try {
                store->clearEverything();
                return std::nullopt;
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [this](const std::optional<std::string>& problem) {
            // Whatever earlier reads delivered meanwhile belongs to the old state; the places
            // found anew are read from here on.
            index_.setFolders({});
            index_.reindex();
            if (problem) {
                filing_.showStatus(QStringLiteral("Couldn't erase everything Wendix stored: %1")
                                       .arg(QString::fromStdString(*problem)));
            }
        });
    CrashUploader::discard(CrashUploader::pendingReports());

    preferences_.restoreDefaults(keptByStartingOver());
    index_.setFolders({});
    index_.forgetUnplugged();
    queue_.forgetAll();
    filing_.forgetShownHistory();
    watching_.rebuildWatcher();

    index_.refreshRoots();
    presentOnboarding();
}

}  // namespace qv
