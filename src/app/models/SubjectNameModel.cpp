/*
 * Runs the rename editor for the queue's current file and words the texts around it. Opening fills
 * the draft from the pending name or the file's own; committing hands the trimmed draft to filing
 * as the pending name, and no file is touched here. The name texts are computed on each read from
 * the queue and filing, so `changed` tells the view to read them all again. Until all three
 * services are set, nothing can be renamed and the names are empty.
 */
#include "models/SubjectNameModel.h"

#include "bridge/PathText.h"
#include "capture/ZipUnpacker.h"
#include "models/IsolatedName.h"
#include "places/FolderSearch.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {
namespace {

// The text without spaces and tabs at either end; line breaks stay.
QString withoutBlanks(const QString& text) {
    return QString::fromStdString(std::string(Text::trimmedBlanks(text.toStdString())));
}

}  // namespace

SubjectNameModel::SubjectNameModel(QObject* parent) : QObject(parent) {}

void SubjectNameModel::setServices(CaptureQueue* queue, Filing* filing, Preferences* preferences) {
    if (queue_ == queue && filing_ == filing && preferences_ == preferences) return;
    // The old services are disconnected before the pointers are overwritten; afterwards they could
    // no longer be reached and would keep triggering `changed`.
    if (queue_) disconnect(queue_, nullptr, this, nullptr);
    if (filing_) disconnect(filing_, nullptr, this, nullptr);
    queue_ = queue;
    filing_ = filing;
    preferences_ = preferences;
    if (ready()) {
        connect(filing_, &Filing::renameTextChanged, this, &SubjectNameModel::changed);
        connect(queue_, &CaptureQueue::queueChanged, this, &SubjectNameModel::changed);
    }
    emit changed();
}

void SubjectNameModel::setEditing(bool editing) {
    if (editing_ == editing) return;
    editing_ = editing;
    // The draft is filled before `editingChanged` goes out, so the field never appears with the
    // text of an earlier edit.
    if (editing_) setDraft(pending().value_or(baseName()));
    emit editingChanged();
    emit changed();
    // At once, not a moment later: a key typed right after Return or a click lands in the field.
    if (editorShown()) emit focusEditor();
}

void SubjectNameModel::setDraft(const QString& draft) {
    if (draft_ == draft) return;
    draft_ = draft;
    emit draftChanged();
}

bool SubjectNameModel::canRename() const {
    if (!ready()) return false;
    const auto current = queue_->currentFile();
    return current && !ZipUnpacker::isZip(*current) &&
           preferences_->renameEnabled();
}

std::optional<QString> SubjectNameModel::pending() const {
    if (!ready()) return std::nullopt;
    // Blanks alone count as no pending name, so the display falls back to the file's own name.
    const QString name = withoutBlanks(filing_->renameText());
    if (name.isEmpty()) return std::nullopt;
    return name;
}

QString SubjectNameModel::fileName() const {
    const auto current = ready() ? queue_->currentFile() : std::nullopt;
    return current ? toQString(Path::lastComponent(*current)) : QString();
}

// For "scan.pdf" this gives "scan" and `suffix` gives ".pdf"; the editor works on the first part
// only.
QString SubjectNameModel::baseName() const {
    return toQString(Path::removingExtension(fileName().toStdString()));
}

QString SubjectNameModel::suffix() const {
    const std::string extension = Path::extension(toPath(fileName()));
    return extension.empty() ? QString() : QLatin1Char('.') + toQString(extension);
}

QString SubjectNameModel::shownName() const {
    // With "Invoice" pending for "scan.pdf" this shows "Invoice.pdf". The suffix is joined on
    // before isolating, so the whole name is isolated as one piece.
    if (const auto name = pending()) return isolatedName(*name + suffix());
    return isolatedName(fileName());
}

QString SubjectNameModel::tooltip() const {
    return canRename() ? QStringLiteral("Rename this document") : isolatedName(fileName());
}

QString SubjectNameModel::pendingLine() const {
    return pending() ? QStringLiteral("it will file as this, was ") + isolatedName(fileName())
                     : QString();
}

QString SubjectNameModel::hint() const {
    const QString ending = suffix();
    if (ending.isEmpty()) return QStringLiteral("The new name is used when it files.");
    return QStringLiteral("It keeps its ") + ending +
           QStringLiteral(" ending, and the new name is used when it files.");
}

void SubjectNameModel::click() {
    if (canRename()) setEditing(true);
}

void SubjectNameModel::commit() {
    if (!ready()) return;
    const QString name = withoutBlanks(draft_);
    // An empty text means no pending name. Committing "scan" for "scan.pdf" therefore clears an
    // earlier pending name instead of storing one equal to the current name.
    filing_->setRenameText(name.isEmpty() || name == baseName() ? QString() : name);
    setEditing(false);
}

void SubjectNameModel::cancel() {
    // The draft left behind does no harm, because the next opening overwrites it.
    setEditing(false);
}

void SubjectNameModel::putBack() {
    if (ready()) filing_->setRenameText(QString());
}

}  // namespace qv
