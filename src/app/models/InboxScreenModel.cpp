/*
 * Holds the state behind the screen where waiting files are decided on one at a time. Queue and
 * filing signals arrive in `wire`'s connections, and the getters work out most texts on demand, so
 * each handler mainly has to emit the signal its getters are read under. What is stored is little:
 * the mode, the file last shown, its size text, a revision number and the files a delete question
 * covers. `queueChanged` is the central step: it tells a new current file from a mere change in
 * the queue, and only a new file resets the mode, the renaming and the palette. User actions go to
 * the palette, the queue or the preferences, and their effects return as signals.
 */
#include "models/InboxScreenModel.h"

#include <sys/stat.h>

#include <QLocale>

#include <algorithm>
#include <array>

#include "bridge/PathText.h"
#include "capture/ZipUnpacker.h"
#include "models/ApplicationActivation.h"
#include "models/ServiceWiring.h"
#include "support/Counted.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {
namespace {

// The extensions the Shrink action is offered for, lower case.
constexpr std::array<std::string_view, 11> reducibleExtensions{
    "pdf", "png", "jpg", "jpeg", "heic", "heif", "tiff", "tif", "gif", "bmp", "webp"};

}  // namespace

InboxScreenModel::InboxScreenModel(QObject* parent) : QObject(parent) {
    // Starting a running timer restarts it, so several focus requests within the delay end in one
    // `focusSearch`. Renaming is tested when the timer fires, not when focus is asked for, because
    // the name editor may have opened in between.
    focusDelay_.setSingleShot(true);
    focusDelay_.setInterval(focusDelayMs);
    connect(&focusDelay_, &QTimer::timeout, this, [this] {
        if (!renaming()) emit focusSearch();
    });
    // The primary button's title, detail and enabled state all read the palette's target.
    connect(&palette_, &FolderPaletteModel::activeChanged, this, &InboxScreenModel::actionsChanged);
    // The file may have changed on disk while another application was in front.
    onApplicationActive(this, [this] { measureCurrentFile(); });
    connect(&subject_, &SubjectNameModel::editingChanged, this, [this] {
        // The editor's field leaves with the editor; the keyboard goes back to the search, so
        // that Return files and typing searches without a click.
        if (!renaming()) requestSearchFocus();
        emit renamingChanged();
    });
}

void InboxScreenModel::setFolderIndex(FolderIndex* index) {
    ServiceWiring::replace(index_, index, *this);
}

void InboxScreenModel::setCaptureQueue(CaptureQueue* queue) {
    ServiceWiring::replace(queue_, queue, *this);
}

void InboxScreenModel::setSuggestions(Suggestions* suggestions) {
    ServiceWiring::replace(suggestions_, suggestions, *this);
}

void InboxScreenModel::setFiling(Filing* filing) {
    ServiceWiring::replace(filing_, filing, *this);
}

void InboxScreenModel::setPreferences(Preferences* preferences) {
    ServiceWiring::replace(preferences_, preferences, *this);
}

// Does not go through the wiring: no signal of this service is connected here, so it needs only
// its own change signal.
void InboxScreenModel::setThumbnails(Thumbnails* thumbnails) {
    if (thumbnails_ == thumbnails) return;
    thumbnails_ = thumbnails;
    emit thumbnailsChanged();
}

// The index is not listed because `wire` connects to none of its signals; it is only handed to the
// palette. Only connections that end at this object are cut, so those the palette or the name
// editor may hold are theirs to manage.
void InboxScreenModel::unwire() {
    const std::initializer_list<QObject*> services{queue_, suggestions_, filing_, preferences_};
    for (QObject* service : services) {
        if (service) disconnect(service, nullptr, this, nullptr);
    }
}

void InboxScreenModel::wire() {
    // The helpers get the services before anything is announced, and even when some are null, so
    // they never keep a service that was replaced.
    palette_.setServices(index_, queue_, suggestions_, filing_, preferences_);
    subject_.setServices(queue_, filing_, preferences_);
    // Recorded directly and not through `queueChanged`, so the file already waiting at this point
    // does not count as a switch and resets nothing.
    shownFile_ = currentFile();
    sizeText_ = sizeTextOf(shownFile_);
    if (ready()) {
        connect(queue_, &CaptureQueue::queueChanged, this,
                &InboxScreenModel::queueChanged);
        // The path alone cannot show that the contents changed; the raised number does.
        connect(queue_, &CaptureQueue::currentRewritten, this, [this] {
            ++documentRevision_;
            sizeText_ = sizeTextOf(currentFile());
            emit documentChanged();
        });
        // `documentRevision` and `writingText` both depend on whether the file is being written,
        // so the document is announced again although the stored number stays.
        connect(queue_, &CaptureQueue::currentWritingChanged, this, [this] {
            sizeText_ = sizeTextOf(currentFile());
            emit documentChanged();
        });
        connect(queue_, &CaptureQueue::currentGrew, this, &InboxScreenModel::measureCurrentFile);
        // `state` reads both what is being filed and the last summary, so either change can switch
        // the view.
        for (auto changed : {&Filing::filingChanged, &Filing::lastFiledSummaryChanged})
            connect(filing_, changed, this, [this] {
                announceState();
                emit actionsChanged();
            });
        connect(filing_, &Filing::renameTextChanged, this, [this] {
            emit decisionChanged();
            emit actionsChanged();
        });
        connect(filing_, &Filing::filingProblemChanged, this,
                &InboxScreenModel::decisionChanged);
        connect(preferences_, &Preferences::reduceSizeByDefaultChanged, this,
                &InboxScreenModel::actionsChanged);
        connect(preferences_, &Preferences::renameEnabledChanged, this,
                &InboxScreenModel::actionsChanged);
        // The zip count and the source domain are shown in the document column, so both changes
        // are passed on as `documentChanged`.
        connect(filing_, &Filing::currentZipFileCountChanged, this,
                &InboxScreenModel::documentChanged);
        connect(suggestions_, &Suggestions::currentSourceDomainChanged, this,
                &InboxScreenModel::documentChanged);
    }
    emit servicesChanged();
    announceState();
    emit headerChanged();
    emit decisionChanged();
    emit actionsChanged();
    emit documentChanged();
}

// Runs for every change of the queue. With a waiting and b behind it, the arrival of c leaves a
// current: the mode and a half-typed name stay, and only the counts are refreshed. Once a is gone
// and b is current, everything chosen for a is dropped. A queue that runs empty counts as a switch
// too.
void InboxScreenModel::queueChanged() {
    const std::optional<std::string> current = currentFile();
    if (current != shownFile_) {
        shownFile_ = current;
        setMode(Mode::Deciding);
        setRenaming(false);
        browseStartID_.reset();
        newFolderParentID_.reset();
        palette_.resetForNewFile();
        requestSearchFocus();
        // `setMode` is silent when the mode was already deciding, and it spoke before the two
        // folder ids were cleared, so the change is announced here once more.
        emit modeChanged();
    }
    sizeText_ = sizeTextOf(current);
    announceState();
    emit headerChanged();
    emit decisionChanged();
    emit actionsChanged();
    emit documentChanged();
}

void InboxScreenModel::announceState() {
    // The palette lives in the filing view; told before the view is, so that it shows its rows
    // of today from its first frame.
    palette_.setShown(state() == State::Filing);
    emit stateChanged();
}

// Empty both when the services are not ready and when nothing waits, so callers need a single
// check.
std::optional<std::string> InboxScreenModel::currentFile() const {
    return ready() ? queue_->currentFile() : std::nullopt;
}

// --- The state switch ---

InboxScreenModel::State InboxScreenModel::state() const {
    // The order decides. Filing in progress hides a file that still waits, and a waiting file
    // hides the last summary. When the only file is filed, the state goes from busy to filed, and
    // the next catch turns it to filing even if the summary is still set.
    if (!ready()) return State::Empty;
    if (filing_->isBatchFiling() || filing_->isFiling())
        return State::Busy;
    if (!currentFile()) {
        return filing_->lastFiledSummaryText().isEmpty() ? State::Empty : State::Filed;
    }
    return State::Filing;
}

QString InboxScreenModel::stateName() const {
    switch (state()) {
    case State::Busy: return QStringLiteral("busy");
    case State::Filed: return QStringLiteral("filed");
    case State::Empty: return QStringLiteral("empty");
    case State::Filing: return QStringLiteral("filing");
    }
    return {};
}

// The narrower steps are tested before plain filing. `state` is busy only for a batch or while
// `isFiling` holds, so testing that first would keep "Shrinking…" and "Unzipping…" from showing.
QString InboxScreenModel::busyTitle() const {
    if (!ready()) return {};
    if (filing_->isBatchFiling()) {
        const std::string files =
            Counted::phrase(filing_->batchTotal(), "file", "files");
        return QStringLiteral("Filing %1…").arg(QString::fromStdString(files));
    }
    if (filing_->isReducing()) return QStringLiteral("Shrinking…");
    if (filing_->isUnzipping()) return QStringLiteral("Unzipping…");
    if (filing_->isFiling()) return QStringLiteral("Filing…");
    return {};
}

// A batch has no single file to name, so the detail stays empty for it.
QString InboxScreenModel::busyDetail() const {
    if (!ready() || filing_->isBatchFiling() || !filing_->isFiling())
        return {};
    const auto current = currentFile();
    return current ? toQString(Path::lastComponent(*current)) : QString();
}

// --- Header and modes ---

QString InboxScreenModel::modeName() const {
    switch (mode_) {
    case Mode::Deciding: return QStringLiteral("deciding");
    case Mode::Browsing: return QStringLiteral("browsing");
    case Mode::Naming: return QStringLiteral("naming");
    }
    return {};
}

QString InboxScreenModel::title() const {
    switch (mode_) {
    case Mode::Deciding: return QStringLiteral("Inbox");
    case Mode::Browsing: return QStringLiteral("Choose a folder");
    case Mode::Naming: return QStringLiteral("New folder");
    }
    return {};
}

QString InboxScreenModel::subtitle() const {
    switch (mode_) {
    case Mode::Deciding: {
        // Counts of 0 and 1 both read "just landed"; from 2 on the number is told, as in "3
        // waiting".
        const int waiting = ready() ? queue_->length() : 0;
        return waiting < 2 ? QStringLiteral("just landed") : QStringLiteral("%1 waiting").arg(waiting);
    }
    case Mode::Browsing: {
        const auto current = currentFile();
        return current ? toQString(Path::lastComponent(*current)) : QString();
    }
    case Mode::Naming: return {};
    }
    return {};
}

// Says nothing when the mode stays the same. Callers that also change a folder id must therefore
// emit `modeChanged` themselves.
void InboxScreenModel::setMode(Mode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    emit modeChanged();
    emit headerChanged();
}

void InboxScreenModel::goBack() { setMode(Mode::Deciding); }

// The signal before `setMode` matters when the browser is already open: `setMode` then does
// nothing, and the cleared start folder would go unnoticed. When the mode does change, the signal
// is sent twice, the first time with the old mode.
void InboxScreenModel::browseAll() {
    browseStartID_.reset();
    emit modeChanged();
    setMode(Mode::Browsing);
}

// The folder picked in the palette becomes the parent; with none picked there is no parent.
void InboxScreenModel::newFolder() {
    const auto target = palette_.target();
    newFolderParentID_ = target ? std::optional<QString>(toQString(target->id)) : std::nullopt;
    emit modeChanged();
    setMode(Mode::Naming);
}

// An empty id means no parent and is stored as no value, so that "none" has one form.
void InboxScreenModel::browserAsksForNewFolder(const QString& parentID) {
    newFolderParentID_ = parentID.isEmpty() ? std::nullopt : std::optional<QString>(parentID);
    emit modeChanged();
    setMode(Mode::Naming);
}

void InboxScreenModel::paneBrowsesInstead(const QString& parentID) {
    browseStartID_ = parentID.isEmpty() ? std::nullopt : std::optional<QString>(parentID);
    emit modeChanged();
    setMode(Mode::Browsing);
}

void InboxScreenModel::paneCreatedOnly(const QString& parentID) { paneBrowsesInstead(parentID); }

// --- The decision panel ---

bool InboxScreenModel::filesAll() const {
    // The rule itself belongs to the palette model; the question, the button's title and its
    // detail all ask it here, so they cannot disagree.
    return ready() && FolderPaletteModel::filesAll(*queue_, *filing_);
}

QString InboxScreenModel::question() const {
    return filesAll() ? QStringLiteral("Where should all of them go?")
                      : QStringLiteral("Where should this go?");
}

QString InboxScreenModel::problem() const {
    return ready() ? filing_->filingProblemText() : QString();
}

// Empty below 2 files, the same limit at which `askDeleteAll` refuses to ask.
QString InboxScreenModel::deleteAllTitle() const {
    const int waiting = ready() ? queue_->length() : 0;
    return waiting < 2 ? QString() : QStringLiteral("Delete all %1 waiting…").arg(waiting);
}

// Counts the files noted when the question was opened, not the queue as it is now. If 4 were
// waiting and a fifth arrives, the question still speaks of 4.
QString InboxScreenModel::deleteAllQuestion() const {
    return QStringLiteral("Move %1 to the Trash?")
        .arg(QString::fromStdString(Counted::phrase(static_cast<std::int64_t>(filesToTrash_.size()),
                                                    "file", "files")));
}

QString InboxScreenModel::deleteAllMessage() {
    return QStringLiteral(
        "Everything waiting in the Inbox goes to the Trash. You can put any of it back from the "
        "Trash in Files.");
}

void InboxScreenModel::askDeleteAll() {
    if (!ready() || queue_->length() < 2) return;
    // Noted before the signal, because the question's text counts this list.
    filesToTrash_ = queue_->files();
    confirmingDeleteAll_ = true;
    emit confirmingChanged();
}

// The flag is cleared before anything else, so a second confirmation finds it down and does
// nothing.
void InboxScreenModel::confirmDeleteAll() {
    if (!confirmingDeleteAll_) return;
    confirmingDeleteAll_ = false;
    emit confirmingChanged();
    // Exactly the files the question counted: a file caught while it was open stays waiting.
    const std::vector<std::string> asked = std::move(filesToTrash_);
    // The list is taken into a local first, so whatever the queue's change sets off here cannot
    // alter the files being trashed.
    filesToTrash_.clear();
    if (ready()) queue_->trashWaiting(asked);
}

void InboxScreenModel::cancelDeleteAll() {
    if (!confirmingDeleteAll_) return;
    confirmingDeleteAll_ = false;
    filesToTrash_.clear();
    emit confirmingChanged();
}

void InboxScreenModel::requestSearchFocus() { focusDelay_.start(); }

// --- The action circles ---

bool InboxScreenModel::isZip() const {
    const auto current = currentFile();
    return current && ZipUnpacker::isZip(*current);
}

// The listed extensions are lower case and have no dot, so the file's own is lowered first:
// "Scan.PDF" gives "pdf" and matches, while "docx" does not. The comparison relies on
// `Path::extension` leaving out the dot.
bool InboxScreenModel::isReducible() const {
    const auto current = currentFile();
    if (!current) return false;
    const std::string extension = Text::lowercased(Path::extension(*current));
    return std::find(reducibleExtensions.begin(), reducibleExtensions.end(), extension) !=
           reducibleExtensions.end();
}

// Filing everything is tested before the zip case, so a zip at the head of 3 files that go
// together reads "File all 3". `filesAll` is false without the services, which is why `queue_`
// needs no check of its own there.
QString InboxScreenModel::primaryTitle() const {
    if (!palette_.target()) return QStringLiteral("Pick a folder");
    if (filesAll()) return QStringLiteral("File all %1").arg(queue_->length());
    if (isZip()) return QStringLiteral("Unzip here");
    return QStringLiteral("File it");
}

// Shown only where the button could be misread: with 1 file waiting there is nothing to tell
// apart, with 3 and only the current one to be filed it says "this one".
QString InboxScreenModel::primaryDetail() const {
    const bool onlyThisOne = palette_.target() && ready() &&
                             queue_->length() >= 2 && !filesAll();
    return onlyThisOne ? QStringLiteral("this one") : QString();
}

bool InboxScreenModel::primaryEnabled() const { return palette_.target().has_value(); }

bool InboxScreenModel::showsRename() const {
    return ready() && preferences_->renameEnabled() && !isZip();
}

QString InboxScreenModel::renameDetail() const {
    return ready() && !filing_->renameText().isEmpty() ? QStringLiteral("set")
                                                                        : QString();
}

bool InboxScreenModel::showsShrink() const { return isReducible(); }

QString InboxScreenModel::shrinkSymbol() const {
    const bool on = ready() && preferences_->reduceSizeByDefault();
    return on ? QStringLiteral("arrow.down.circle.fill") : QStringLiteral("arrow.down.circle");
}

QString InboxScreenModel::shrinkDetail() const {
    const bool on = ready() && preferences_->reduceSizeByDefault();
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

void InboxScreenModel::fileToTarget() { palette_.fileToTarget(); }

// This, `leave` and `trash` change nothing on the screen themselves. The mode and the renaming are
// reset in `queueChanged`, once the queue reports another current file.
void InboxScreenModel::setAside() {
    if (ready()) queue_->setAsideCurrent();
}

void InboxScreenModel::leave() {
    if (ready()) queue_->leaveCurrent();
}

void InboxScreenModel::trash() {
    if (ready()) queue_->trashCurrent();
}

// Returns to deciding first, so a rename begun while browsing or naming a folder leaves that mode.
void InboxScreenModel::rename() {
    setMode(Mode::Deciding);
    setRenaming(true);
}

// Changes the stored preference, so the choice also holds for the files that follow. The circle is
// redrawn through the preference's own change signal.
void InboxScreenModel::toggleShrink() {
    if (!ready()) return;
    Preferences& preferences = *preferences_;
    preferences.setReduceSizeByDefault(!preferences.reduceSizeByDefault());
}

// --- The document column ---

QString InboxScreenModel::currentPath() const {
    const auto current = currentFile();
    return current ? toQString(*current) : QString();
}

int InboxScreenModel::queueDepth() const {
    return ready() ? queue_->length() : 0;
}

// Compares the finished text, not the bytes, so a growing file is announced only when the shown
// size changes: 1,240,000 and 1,241,000 bytes both read as 1.2 MB.
void InboxScreenModel::measureCurrentFile() {
    QString measured = sizeTextOf(currentFile());
    if (measured == sizeText_) return;
    sizeText_ = std::move(measured);
    emit documentChanged();
}

// Empty when there is no file or it cannot be examined, for instance because it has just vanished.
// With one decimal, 1,500,000 bytes give 1.5 MB; binary units would give 1.4.
QString InboxScreenModel::sizeTextOf(const std::optional<std::string>& current) {
    // Measured by the name's own bytes, which need not be UTF-8.
    struct stat file {};
    if (!current || ::stat(current->c_str(), &file) != 0) return {};
    // Decimal units, as file sizes are told to users.
    return QLocale().formattedDataSize(static_cast<qint64>(file.st_size), 1,
                                       QLocale::DataSizeSIFormat);
}

// While the file is being written, -1 stands in for the number. The value thus changes at the
// start and at the end of the writing even when no rewrite is reported, for example 2, -1, 2.
int InboxScreenModel::documentRevision() const {
    return ready() && queue_->currentBeingWritten() ? -1 : documentRevision_;
}

QString InboxScreenModel::writingText() const {
    return ready() && queue_->currentBeingWritten() ? QStringLiteral("Still downloading…")
                                                    : QString();
}

QString InboxScreenModel::zipText() const {
    const auto count = ready() ? filing_->currentZipFileCount() : std::nullopt;
    // Tests whether a count exists, not its value, so a zip with a count of 0 still gets its text.
    if (!count) return {};
    return QString::fromStdString(Counted::phrase(*count, "file", "files")) +
           QStringLiteral(" inside");
}

QString InboxScreenModel::sourceDomain() const {
    return ready() ? suggestions_->currentSourceDomainText() : QString();
}

}  // namespace qv
