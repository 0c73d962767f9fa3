/*
 * Keeps the two lists a parent is picked from, the menu and the search matches, in step with the
 * index, the suggestions, the query and the current parent. `setServices` subscribes to changes of
 * the folder lists and refreshes both; `setQuery` refreshes the matches and `setParentID` the
 * menu. A pick from either list ends in `pick`, which stores the id before it emits `picked`.
 */
#include "models/ParentPickerModel.h"

#include <unordered_set>

#include "bridge/PathText.h"
#include "models/ListChanges.h"
#include "models/NewFolderChoices.h"
#include "models/NewFolderTarget.h"
#include "places/FolderSearch.h"
#include "support/Text.h"

namespace qv {
namespace {

using Choice = ParentPickerModel::Choice;

std::vector<ValueListModel<Choice>::Role> choiceRoles() {
    return {{"choiceID", [](const Choice& choice) { return QVariant(choice.choiceID); }},
            {"title", [](const Choice& choice) { return QVariant(choice.title); }}};
}

}  // namespace

ParentPickerModel::ParentPickerModel(QObject* parent)
    : QObject(parent), placeItems_(choiceRoles()), folderItems_(choiceRoles()) {}

void ParentPickerModel::setServices(FolderIndex* index, Suggestions* suggestions, Filing* filing) {
    if (index_ == index && suggestions_ == suggestions && filing_ == filing) return;
    // Has to come before the fields change, since it needs the old index and suggestions to
    // unsubscribe from.
    if (ready()) stopFollowingFolderLists(*index_, *suggestions_, this);
    index_ = index;
    suggestions_ = suggestions;
    filing_ = filing;
    if (ready()) {
        followFolderLists(*index_, *suggestions_, this, [this] {
            refreshMatches();
            refreshMenu();
        });
    }
    // Runs without a full set of services too, and then empties both lists.
    refreshMatches();
    refreshMenu();
}

void ParentPickerModel::setParentID(const QString& parentID) {
    if (parentID_ == parentID) return;
    parentID_ = parentID;
    // No signal is sent here directly; the `menuChanged` from this refresh announces the new
    // parent.
    refreshMenu();
}

QString ParentPickerModel::label() const {
    if (!ready()) return {};
    const NewFolderTarget target = NewFolderTarget::of(*index_, *filing_, toPath(parentID_));
    // An id that matches both a folder and a place reads as the folder's display path; ", top
    // level" is for an id that names only a place.
    if (!target.folder && target.place)
        return QString::fromStdString(target.place->displayName) + QStringLiteral(", top level");
    return QString::fromStdString(target.shownParent);
}

CloudPlace ParentPickerModel::parentPlace() const {
    if (!ready()) return {};
    return CloudPlace::of(toPath(parentID_), index_->roots());
}

void ParentPickerModel::setQuery(const QString& query) {
    if (query_ == query) return;
    query_ = query;
    // Asked before the refresh below, which reads `everywhereMatches`. The query goes out as
    // typed, blank or not, while `refreshMatches` trims it.
    if (ready()) suggestions_->searchEverywhere(query_);
    emit queryChanged();
    refreshMatches();
}

void ParentPickerModel::pick(const QString& id) {
    setParentID(id);
    emit picked(id);
}

void ParentPickerModel::pickMatch(const QString& folderID) {
    const IndexedFolder* listed = matches_.folder(folderID);
    if (ready() && listed) {
        // Adopting may change the index, and with it the matches.
        const IndexedFolder match = *listed;
        // The id comes from the adopted folder, not from the match. If adoption gives nothing, the
        // parent stays as it was and `picked` is not sent, yet the query is still cleared.
        if (const std::optional<IndexedFolder> adopted = filing_->adopt(match))
            pick(toQString(adopted->id));
    }
    setQuery({});
}

void ParentPickerModel::refreshMatches() {
    std::vector<FolderListRow> rows;
    const std::string trimmed(Text::trimmedBlanks(query_.toStdString()));
    if (ready() && !trimmed.empty()) {
        const std::vector<CloudRoot>& places = index_->roots();
        for (IndexedFolder& folder :
             FolderSearch::results(trimmed, index_->foldersAZ(),
                                   suggestions_->everywhereMatches(), mostMatches)) {
            // Worked out before the row is built, because the braces below are evaluated left to
            // right and `folder` is moved from first; its path could not be relied on after that.
            CloudPlace place = CloudPlace::of(folder.path, places);
            rows.push_back({std::move(folder), false, false, std::move(place)});
        }
    }
    matches_.update(std::move(rows));
}

void ParentPickerModel::refreshMenu() {
    std::vector<Choice> places;
    std::vector<Choice> folders;
    if (ready()) {
        for (const CloudRoot& place : index_->enabledRoots()) {
            places.push_back({toQString(place.id), QString::fromStdString(place.displayName) +
                                                       QStringLiteral(", top level")});
        }
        // Ids of the current suggestions, kept as a set so that a folder suggested twice counts
        // once.
        std::unordered_set<std::string> alsoOffer;
        for (const Suggestion& result : suggestions_->displayResults())
            alsoOffer.insert(result.folder.id);
        for (const IndexedFolder& folder : NewFolderChoices::pickable(
                 index_->folders(), alsoOffer, toPath(parentID_),
                 index_->foldersAZ()))
            folders.push_back({toQString(folder.id), QString::fromStdString(folder.displayPath)});
    }
    placeItems_.update(std::move(places));
    folderItems_.update(std::move(folders));
    // Sent after both lists are updated, so a listener never sees new places beside old folders.
    // It is sent even when the rows came out the same.
    emit menuChanged();
}

}  // namespace qv
