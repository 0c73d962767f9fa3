// The current file: what changes when it changes, what is read about it at once and later, and
// whether the main window shows.

#include "capture/FeatureExtractor.h"
#include "capture/ZipUnpacker.h"
#include "controller/AppController.h"
#include "controller/PathText.h"

namespace qv {

// Drops what was known about the previous file, reads the quick facts of the new one and starts
// the slow ones. Slow answers come back later, so each checks by ticket or by path that its file
// is still current and is thrown away if not. That is why the file's ticket is renewed before any
// of this work starts. The tray, the saved queue and the window come last, because they reflect
// the state set before them.
void AppController::onCurrentChanged(bool keepingWindowOpen) {
    queue_.prune();
    const auto current = currentFile();
    // A retry belongs to one file. An empty queue counts as a different file too, so it also
    // cancels the retry.
    if (waitingFiling_ && current != waitingFiling_->file) cancelFilingRetry();
    if (current != titleOfferedFor_) titleOfferedFor_.reset();
    // The empty string stands for no file, so the ticket is renewed when the queue runs empty as
    // well.
    renewCurrentFile(current.value_or(std::string()));
    queue_.stampCurrent();
    // Features belong to their file: learning must never take another file's.
    lastFeatures_.reset();
    // With no next file the summary stays, which gives `syncFilingWindow` a reason to keep the
    // window up.
    if (current) setLastFiledSummary(std::nullopt);
    setRenameText(QString());
    setSuggestions({});
    setCurrentSourceDomain(current ? FeatureExtractor::sourceDomain(*current) : std::nullopt);
    setFilingProblem(std::nullopt);
    setCurrentZipFileCount(std::nullopt);
    if (current && ZipUnpacker::isZip(*current)) countZipEntries(currentFile_.ticket());
    refreshRememberSourceRule();
    if (!currentSourceDomain_ && current) retrySourceDomain(*current, 0);
    if (current) computeSuggestions();
    refreshTray();
    queue_.save();
    syncFilingWindow(keepingWindowOpen);
}

void AppController::rereadCurrentFile() {
    const auto current = currentFile();
    if (!current) return;
    // What was read from the earlier content must not be published.
    renewCurrentFile(*current);
    queue_.stampCurrent();
    lastFeatures_.reset();
    // The file is the same, so a domain already found is kept and only a missing one is looked
    // for.
    if (!currentSourceDomain_) setCurrentSourceDomain(FeatureExtractor::sourceDomain(*current));
    refreshRememberSourceRule();
    if (ZipUnpacker::isZip(*current)) countZipEntries(currentFile_.ticket());
    computeSuggestions();
}

void AppController::renewCurrentFile(std::string path) {
    currentFile_.renew(std::move(path));
    // Stored at every renewal, so the shared number stays equal to the ticket's revision.
    currentRevision_->store(currentFile_.ticket().revision);
}

void AppController::countZipEntries(const FileTicket& ticket) {
    runInBackground(
        [path = ticket.key] { return ZipUnpacker::fileCount(path); },
        [this, ticket](std::optional<int> count) {
            if (currentFile_.holds(ticket)) setCurrentZipFileCount(count);
        });
}

void AppController::retrySourceDomain(const std::string& path, int attempt) {
    // Attempts count from 0: with a limit of 3, attempts 0, 1 and 2 each wait and look, and
    // attempt 3 gives up.
    if (attempt >= sourceDomainRetries) return;
    environment_.scheduler.schedule(
        sourceDomainRetryDelay, [guard = QPointer<AppController>(this), path, attempt] {
            // The guard is tested first, since the controller may be gone by then. Another current
            // file or a domain found meanwhile ends the chain.
            if (!guard || guard->currentFile() != path || guard->currentSourceDomain_) return;
            if (auto domain = FeatureExtractor::sourceDomain(path)) {
                guard->setCurrentSourceDomain(std::move(domain));
                guard->refreshRememberSourceRule();
            } else {
                guard->retrySourceDomain(path, attempt + 1);
            }
        });
}

void AppController::syncFilingWindow(bool keepingOpen) {
    if (onboardingActive_) return;
    if (currentFile() || lastFiledSummary_) {
        // With the setting off the window is left as it is, neither shown nor hidden.
        if (settings().get(Settings::openWindowOnLanding)) desktop_.window.present(false);
    } else if (!keepingOpen) {
        desktop_.window.hide();
    }
}

void AppController::refreshTray() {
    desktop_.tray.refresh(
        TrayState{queue_.length(), watching_.isWatching(), watching_.watchingLine()});
}

void AppController::setCurrentSourceDomain(std::optional<std::string> domain) {
    if (currentSourceDomain_ == domain) return;
    currentSourceDomain_ = std::move(domain);
    emit currentSourceDomainChanged();
}

QString AppController::currentSourceDomainText() const {
    return currentSourceDomain_ ? QString::fromStdString(*currentSourceDomain_) : QString();
}

void AppController::refreshRememberSourceRule() {
    const bool on =
        currentSourceDomain_ && settings().get(Settings::sourceRules).contains(*currentSourceDomain_);
    if (rememberSourceRule_ == on) return;
    rememberSourceRule_ = on;
    emit rememberSourceRuleChanged();
}

void AppController::setCurrentZipFileCount(std::optional<int> count) {
    if (currentZipFileCount_ == count) return;
    currentZipFileCount_ = count;
    emit currentZipFileCountChanged();
}

void AppController::setLastFiledSummary(std::optional<QString> summary, std::optional<int> saving) {
    // A saving has no meaning without its summary. Dropping it before the comparison keeps a
    // repeated clearing from signalling.
    if (!summary) saving.reset();
    if (lastFiledSummary_ == summary && lastFiledSaving_ == saving) return;
    lastFiledSummary_ = std::move(summary);
    lastFiledSaving_ = saving;
    emit lastFiledSummaryChanged();
}

QString AppController::lastFiledSummaryText() const {
    return lastFiledSummary_.value_or(QString());
}

void AppController::setSuggestions(std::vector<Suggestion> suggestions) {
    // Lists are not compared item by item: only going from empty to empty is silent.
    if (suggestions.empty() && suggestions_.empty()) return;
    suggestions_ = std::move(suggestions);
    emit suggestionsChanged();
}

}  // namespace qv
