/*
 * Keeps the typed name, the chosen parent and whether to file as well, and derives the preview,
 * problem and button state from them and the services at each read. start() fills in a parent and
 * a name where none is set, and create() makes the folder through Filing. The text of a failed
 * creation is kept until the name or the parent changes. The picker and this model share the
 * parent through setParentID().
 */
#include "models/NewFolderPaneModel.h"

#include <algorithm>

#include "bridge/PathText.h"
#include "models/ListChanges.h"
#include "models/NewFolderChoices.h"
#include "models/NewFolderTarget.h"
#include "models/ServiceWiring.h"
#include "places/FolderSearch.h"
#include "places/FolderTree.h"
#include "places/NewFolderPath.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {

NewFolderPaneModel::NewFolderPaneModel(QObject* parent) : QObject(parent) {
    connect(&picker_, &ParentPickerModel::picked, this, &NewFolderPaneModel::setParentID);
}

void NewFolderPaneModel::setFiling(Filing* filing) {
    ServiceWiring::replace(filing_, filing, *this);
}

void NewFolderPaneModel::setFolderIndex(FolderIndex* index) {
    ServiceWiring::replace(index_, index, *this);
}

void NewFolderPaneModel::setSuggestions(Suggestions* suggestions) {
    ServiceWiring::replace(suggestions_, suggestions, *this);
}

void NewFolderPaneModel::setCaptureQueue(CaptureQueue* queue) {
    ServiceWiring::replace(queue_, queue, *this);
}

void NewFolderPaneModel::unwire() {
    if (ready()) stopFollowingFolderLists(*index_, *suggestions_, this);
    if (queue_) queue_->disconnect(this);
}

// Connections are made only while ready() holds, whereas the picker is handed the services as they
// stand each time.
void NewFolderPaneModel::wire() {
    if (ready()) {
        followFolderLists(*index_, *suggestions_, this, [this] { emit stateChanged(); });
        connect(queue_, &CaptureQueue::queueChanged, this,
                &NewFolderPaneModel::suggestedNamesChanged);
    }
    picker_.setServices(index_, suggestions_, filing_);
    emit servicesChanged();
    emit stateChanged();
    emit suggestedNamesChanged();
}

void NewFolderPaneModel::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    // The last failure was about the old name; kept, it would show beside the new one.
    createProblem_.reset();
    emit stateChanged();
}

void NewFolderPaneModel::setFileItToo(bool on) {
    if (fileItToo_ == on) return;
    fileItToo_ = on;
    emit stateChanged();
}

void NewFolderPaneModel::setParentID(const QString& parentID) {
    // The new id is stored before the picker is told, so a `picked` for that same id ends here
    // instead of going round again.
    if (parentID_ == parentID) return;
    parentID_ = parentID;
    createProblem_.reset();
    picker_.setParentID(parentID);
    emit stateChanged();
}

QStringList NewFolderPaneModel::suggestedNames() const {
    QStringList names;
    const std::optional<std::string> current =
        ready() ? queue_->currentFile() : std::nullopt;
    if (!current) return names;
    for (const std::string& name : NewFolderChoices::suggestedNames(Path::lastComponent(*current)))
        names.append(toQString(name));
    return names;
}

// Resolved afresh at each call, so a change in the index shows as soon as stateChanged makes the
// views read again.
NewFolderTarget NewFolderPaneModel::target() const {
    return ready() ? NewFolderTarget::of(*index_, *filing_, toPath(parentID_)) : NewFolderTarget{};
}

std::optional<QString> NewFolderPaneModel::nameProblem() const {
    const std::string typed = name_.toStdString();
    // A blank name is no problem to report, so an untouched field shows no error; canCreate()
    // refuses it separately.
    if (Text::trimmedBlanks(typed).empty()) return std::nullopt;
    const std::optional<std::string> problem = NewFolderPath::checked(typed).problem;
    if (!problem) return std::nullopt;
    return QString::fromStdString(*problem);
}

QString NewFolderPaneModel::pathPreview() const {
    return target().preview(name_.toStdString());
}

QString NewFolderPaneModel::problem() const {
    // The name's problem comes first, then the parent's, then the last failed creation's.
    return nameProblem().value_or(target().problem.value_or(createProblem_.value_or(QString())));
}

// A failed creation does not count here, so the same name and parent can be tried again.
bool NewFolderPaneModel::canCreate() const {
    const NewFolderTarget chosen = target();
    return chosen.hasParent() && !chosen.problem &&
           !Text::trimmedBlanks(name_.toStdString()).empty() && !nameProblem();
}

QString NewFolderPaneModel::createTitle() const {
    return fileItToo_ ? QStringLiteral("Create it and file here") : QStringLiteral("Create it");
}

// Picks a parent in this order: `startIn` if it is a known folder or an enabled place, the folder
// holding the first suggestion, the first enabled place. A parent or name already set stays, so
// calling it again overwrites nothing.
void NewFolderPaneModel::start(const QString& startIn) {
    if (!ready()) return;
    if (parentID_.isEmpty()) {
        const std::string start = toPath(startIn);
        const std::vector<CloudRoot> places = index_->enabledRoots();
        const auto isFolder = [&](const std::string& id) {
            return index_->folder(id) != nullptr;
        };
        const bool isPlace = std::any_of(places.begin(), places.end(),
                                         [&](const CloudRoot& place) { return place.id == start; });
        const std::vector<Suggestion> results = suggestions_->displayResults();
        if (!start.empty() && (isFolder(start) || isPlace)) {
            setParentID(startIn);
        } else if (!results.empty()) {
            const IndexedFolder& first = results.front().folder;
            // The new folder is to lie beside the suggested one: for a suggestion at
            // "Clients/Acme" the parent is "Clients". If the index has no folder with that path,
            // the suggestion itself becomes the parent.
            const std::string holder = FolderTree::parentPath(first);
            const FolderIndexSnapshot& folders = index_->folders();
            const auto beside =
                std::find_if(folders.begin(), folders.end(),
                             [&](const IndexedFolder& f) { return f.path == holder; });
            setParentID(toQString(beside != folders.end() ? beside->id : first.id));
        } else if (!places.empty()) {
            setParentID(toQString(places.front().id));
        }
    }
    if (name_.isEmpty()) {
        const QStringList names = suggestedNames();
        // The first idea is the shortest.
        if (!names.isEmpty()) setName(names.front());
    }
}

bool NewFolderPaneModel::create() {
    if (!ready() || !canCreate()) return false;
    const NewFolderTarget chosen = target();
    const std::string typed(Text::trimmedBlanks(name_.toStdString()));
    // Copied before the call into Filing, so that what follows uses the parent and choice this
    // creation started with, even if a slot changes the members meanwhile.
    const QString parent = parentID_;
    const bool fileIt = fileItToo_;
    const std::optional<IndexedFolder> made =
        chosen.throughPlace()
            ? filing_->createFolderAndFile(typed, *chosen.place, fileIt)
            : filing_->createFolderAndFile(typed, *chosen.folder, fileIt);
    // On failure the name and parent stay as typed for another try.
    if (!made) {
        createProblem_ = filing_->newFolderProblem();
        emit stateChanged();
        return false;
    }
    // Clearing the name lets the next start() propose one again; the parent is kept.
    setName({});
    // Sent only when no filing was asked for, with the parent's id and not the new folder's.
    if (!fileIt) emit createdOnly(parent);
    return true;
}

}  // namespace qv
