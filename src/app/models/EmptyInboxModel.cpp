/*
 * Supplies what the empty Inbox shows: a banner when watching is off, a card with the number of
 * filings and the last one still in place, and a problem text. Signals of the services are
 * connected only while the view is shown, and wiring ends with a full recount. Coming back to the
 * application repeats only the search for the last filing. The banner and the problem text are
 * worked out on each read, while the count and the last filing are kept between changes.
 */
#include "models/EmptyInboxModel.h"

#include <QLocale>

#include <exception>

#include "bridge/PathText.h"
#include "models/ApplicationActivation.h"
#include "models/IsolatedName.h"
#include "models/ListChanges.h"
#include "models/ServiceWiring.h"
#include "platform/FileChecks.h"
#include "ranking/WhereItGoes.h"
#include "support/FailureLog.h"

namespace qv {

EmptyInboxModel::EmptyInboxModel(QObject* parent) : QObject(parent) {
    onApplicationActive(this, [this] {
        // A filed file can be moved elsewhere without a signal to this model. A hidden view skips
        // the look, as showing it recounts anyway.
        if (shown_) lookForLast();
    });
}

void EmptyInboxModel::setWatching(Watching* watching) {
    ServiceWiring::replace(watching_, watching, *this);
}

void EmptyInboxModel::setFiling(Filing* filing) {
    ServiceWiring::replace(filing_, filing, *this);
}

void EmptyInboxModel::setFolderIndex(FolderIndex* index) {
    ServiceWiring::replace(index_, index, *this);
}

void EmptyInboxModel::setCaptureQueue(CaptureQueue* queue) {
    ServiceWiring::replace(queue_, queue, *this);
}

void EmptyInboxModel::setShown(bool shown) {
    // Only going from hidden to shown drops the message of an earlier undo; setting true again
    // keeps it.
    if (shown && !shown_) undoProblem_.clear();
    ServiceWiring::replace(shown_, shown, *this);
}

void EmptyInboxModel::unwire() {
    if (watching_) disconnect(watching_, nullptr, this, nullptr);
    if (filing_) disconnect(filing_, nullptr, this, nullptr);
    // Following the history lists takes both the filing and the index by reference, so it is
    // undone only when the services are there.
    if (ready()) stopFollowingHistoryLists(*filing_, *index_, this);
}

void EmptyInboxModel::wire() {
    // A hidden view follows nothing and reads no history; being shown brings it up to date through
    // the steps below.
    if (!shown_) return;
    if (ready()) {
        connect(watching_, &Watching::watchingChanged, this, &EmptyInboxModel::bannerChanged);
        connect(filing_, &Filing::filingProblemChanged, this, &EmptyInboxModel::problemChanged);
        followHistoryLists(*filing_, *index_, this, [this] { recount(); });
    }
    emit servicesChanged();
    emit bannerChanged();
    emit problemChanged();
    recount();
}

EmptyInboxModel::Banner EmptyInboxModel::banner() const {
    if (!ready()) return Banner::none;
    const DownloadsWatcher* watcher = watching_->watcher();
    if (watcher && watcher->isWatching()) return Banner::none;
    // Failed paths tell the two banners apart: a stopped watcher with some gives `access`, while
    // one without, or no watcher at all, gives `paused`.
    return watcher && !watcher->failedPaths().empty() ? Banner::access : Banner::paused;
}

QString EmptyInboxModel::bannerTitle() const {
    switch (banner()) {
    case Banner::access: return QStringLiteral("Wendix can't watch Downloads");
    case Banner::paused: return QStringLiteral("Wendix is paused");
    case Banner::none: break;
    }
    return {};
}

QString EmptyInboxModel::bannerDetail() const {
    switch (banner()) {
    case Banner::access:
        return QStringLiteral(
            "Downloads can't be read, or the system's limit on watched folders is reached. "
            "Settings shows why; once that's mended, try again.");
    case Banner::paused:
        return QStringLiteral(
            "Nothing new is being caught. Resume, and downloads turn up here again.");
    case Banner::none: break;
    }
    return {};
}

QString EmptyInboxModel::bannerLink() const {
    switch (banner()) {
    case Banner::access: return QStringLiteral("Try again");
    case Banner::paused: return QStringLiteral("Resume");
    case Banner::none: break;
    }
    return {};
}

// The call is a toggle, so it is made only while a banner applies; a click arriving after watching
// has resumed does nothing.
void EmptyInboxModel::runBannerAction() {
    // Both remedies start watching afresh: a folder that could not be watched may be readable now.
    if (banner() != Banner::none) watching_->toggleWatching();
}

void EmptyInboxModel::recount() {
    // Cleared first, so that a failed count hides the card instead of leaving an old number on it.
    filedCount_.reset();
    if (ready()) {
        try {
            filedCount_ = filing_->eventCount(FilingAction::filed);
        } catch (const std::exception& error) {
            logFailure("Couldn't count the filings for the empty Inbox", error);
        }
    }
    // Looked up even when counting failed, since undoLast and lastLine depend on it and not on the
    // count.
    last_ = standingFiling();
    emit cardChanged();
}

void EmptyInboxModel::lookForLast() {
    auto standing = standingFiling();
    // Comparing first keeps a mere return to the application from announcing a card that is the
    // same.
    if (standing == last_) return;
    last_ = std::move(standing);
    emit cardChanged();
}

bool EmptyInboxModel::showsCard() const {
    // No count, because the services are absent or counting failed, hides the card just as a count
    // of 0 does.
    return filedCount_ && *filedCount_ >= 1;
}

QString EmptyInboxModel::countText() const {
    // Written with the default locale's digit grouping: 1234 reads "1,234" in US English.
    return QLocale().toString(static_cast<qlonglong>(filedCount_.value_or(0)));
}

std::optional<FilingEvent> EmptyInboxModel::standingFiling() const {
    if (!ready()) return std::nullopt;
    // A filing that was put back, or whose file was moved away since, no longer stands.
    for (const FilingEvent& event : filing_->recentEvents()) {
        // The search stops at the first match in the list's order, so files are checked on disk
        // only up to there. If the first filing's file is gone, the next one whose file exists is
        // taken.
        if (event.action == FilingAction::filed && FileChecks::exists(event.movedToPath))
            return event;
    }
    return std::nullopt;
}

ShownFiling EmptyInboxModel::shownLast() const {
    return last_ ? ShownFiling::of(*last_, index_->roots()) : ShownFiling();
}

QString EmptyInboxModel::lastLine() const {
    const auto& event = last_;
    if (!event) return {};
    return QStringLiteral("last one, ") + isolatedName(toQString(event->sourceName)) +
           QStringLiteral(", ") +
           QString::fromStdString(
               WhereItGoes::filedAgo(event->timestamp, filing_->clock().now()));
}

void EmptyInboxModel::chooseFile() {
    if (ready()) queue_->pickFilesManually();
}

QString EmptyInboxModel::problem() const {
    // A failed undo started here takes precedence; the filing's own problem shows again once that
    // message is cleared.
    if (!undoProblem_.isEmpty()) return undoProblem_;
    return ready() ? filing_->filingProblemText() : QString();
}

void EmptyInboxModel::undoLast() {
    // A copy, because a change of the history replaces last_ through recount, and the undo may
    // cause one while the event is still in use.
    const auto event = last_;
    if (!event) return;
    filing_->undo(
        *event, [guard = QPointer<EmptyInboxModel>(this)](std::optional<QString> problem) {
            // The answer may come after this model is gone, which the guard detects. Success
            // carries no problem, so it clears the message of an earlier failure.
            if (guard) guard->setUndoProblem(problem.value_or(QString()));
        });
}

void EmptyInboxModel::setUndoProblem(const QString& problem) {
    if (undoProblem_ == problem) return;
    undoProblem_ = problem;
    emit problemChanged();
}

}  // namespace qv
