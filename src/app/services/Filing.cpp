// Filing's construction, the current file as filing sees it (what changes when it changes, what
// is read about it at once and later) and the published state with its setters.

#include "services/Filing.h"

#include "capture/ZipUnpacker.h"

namespace qv {

// `unpackMemory_` takes the store from the member `services_`, because the parameter has been
// moved from by then. This relies on `services_` being declared before it in the class, as members
// are initialized in declaration order.
Filing::Filing(EngineServices services, Preferences& preferences, Environment environment,
               FolderIndex& index, Watching& watching, CaptureQueue& queue,
               Suggestions& suggestions, WorkQueue& work, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      preferences_(preferences),
      environment_(std::move(environment)),
      index_(index),
      watching_(watching),
      queue_(queue),
      suggestions_(suggestions),
      work_(work),
      unpackMemory_(services_.store) {
    // An image's title becomes the new name unless one was typed meanwhile.
    connect(&suggestions_, &Suggestions::titleFound, this, [this](const QString& title) {
        if (renameText_.isEmpty()) setRenameText(title);
    });
    connect(&queue_, &CaptureQueue::currentChanged, this, &Filing::startCurrentFile);
    connect(&queue_, &CaptureQueue::currentRewritten, this, [this] {
        rereadCurrentFile();
        // A document reported again may be complete now.
        retryWaitingFiling();
    });
    connect(&queue_, &CaptureQueue::trashRefused, this,
            [this](const QString& problem) { setFilingProblem(problem); });
    connect(&queue_, &CaptureQueue::dropNotKept, this, &Filing::reportProblem);
}

Filing::~Filing() = default;

void Filing::startCurrentFile(bool keepingWindowOpen) {
    queue_.prune();
    const auto current = currentFile();
    // With no current file the comparison also counts as different, so an emptied queue cancels
    // the waiting filing too.
    if (waitingFiling_ && current != waitingFiling_->file) cancelFilingRetry();
    currentFile_.renew(current.value_or(std::string()));
    queue_.stampCurrent();
    // When the queue has run empty the summary stays, so the outcome of the last filing can still
    // be shown.
    if (current) setLastFiledSummary(std::nullopt);
    setRenameText(QString());
    setFilingProblem(std::nullopt);
    // The old count goes before the new one is asked for, as that arrives later from the pool and
    // may not arrive at all.
    setCurrentZipFileCount(std::nullopt);
    if (current) countZipEntries(currentFile_.ticket());
    suggestions_.startFile(current);
    queue_.save();
    emit currentFileStarted(keepingWindowOpen);
}

void Filing::rereadCurrentFile() {
    const auto current = currentFile();
    if (!current) return;
    // What was read from the earlier content must not be published.
    currentFile_.renew(*current);
    queue_.stampCurrent();
    // The typed name, the problem line and the previous count are kept here, unlike at a fresh
    // start; a new count replaces the old one when it arrives.
    countZipEntries(currentFile_.ticket());
    suggestions_.rereadFile();
}

void Filing::countZipEntries(const FileTicket& ticket) {
    // A zip still being written is counted once it is finished (`rereadCurrentFile`).
    if (!ZipUnpacker::isZip(ticket.key) || queue_.currentBeingWritten()) return;
    // The job runs on a pool thread, so it gets its own copy of the path and touches no member.
    // The ticket is checked on delivery, back on the main thread, because the current file may
    // have been renewed meanwhile.
    runInBackground([path = ticket.key] { return ZipUnpacker::fileCount(path); },
                    [this, ticket](std::optional<int> count) {
                        if (currentFile_.holds(ticket)) setCurrentZipFileCount(count);
                    });
}

void Filing::setCurrentZipFileCount(std::optional<int> count) {
    if (currentZipFileCount_ == count) return;
    currentZipFileCount_ = count;
    emit currentZipFileCountChanged();
}

void Filing::setLastFiledSummary(std::optional<QString> summary, std::optional<int> saving) {
    // A saving means nothing without its summary: clearing the summary with a saving of 40 stores
    // neither. Both are compared below, so the same text with 40 changed to 55 still signals.
    if (!summary) saving.reset();
    if (lastFiledSummary_ == summary && lastFiledSaving_ == saving) return;
    lastFiledSummary_ = std::move(summary);
    lastFiledSaving_ = saving;
    emit lastFiledSummaryChanged();
}

QString Filing::lastFiledSummaryText() const {
    return lastFiledSummary_.value_or(QString());
}

void Filing::showStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
}

void Filing::setRenameText(const QString& text) {
    // Qt treats a null and an empty QString as equal, so resetting a name that is already empty
    // emits nothing.
    if (renameText_ == text) return;
    renameText_ = text;
    emit renameTextChanged();
}

void Filing::setFilingProblem(std::optional<QString> problem) {
    if (filingProblem_ == problem) return;
    filingProblem_ = std::move(problem);
    emit filingProblemChanged();
}

QString Filing::filingProblemText() const {
    return filingProblem_.value_or(QString());
}

void Filing::setRecentEvents(std::vector<FilingEvent> events) {
    recentEvents_ = std::move(events);
    emit historyChanged();
}

void Filing::forgetShownHistory() {
    setRecentEvents({});
    startCurrentFile(true);
    // Needed besides `startCurrentFile`, which leaves the summary alone when no file is waiting.
    setLastFiledSummary(std::nullopt);
    showStatus(QString());
}

}  // namespace qv
