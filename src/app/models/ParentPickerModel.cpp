#include "models/ParentPickerModel.h"

#include <QVariantMap>
#include <unordered_set>

#include "controller/AppController.h"
#include "controller/PathText.h"
#include "models/ListChanges.h"
#include "models/NewFolderChoices.h"
#include "models/NewFolderTarget.h"
#include "models/PlaceList.h"
#include "places/FolderSearch.h"
#include "support/Text.h"

namespace qv {
namespace {

QVariantMap menuItem(const std::string& id, const QString& title) {
    return {{QStringLiteral("id"), toQString(id)}, {QStringLiteral("title"), title}};
}

}  // namespace

ParentPickerModel::ParentPickerModel(QObject* parent) : QObject(parent) {}

void ParentPickerModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    if (controller_) stopFollowingFolderLists(*controller_, this);
    controller_ = controller;
    if (controller_) {
        followFolderLists(*controller_, this, [this] {
            refreshMatches();
            emit menuChanged();
        });
    }
    refreshMatches();
    emit menuChanged();
}

void ParentPickerModel::setParentID(const QString& parentID) {
    if (parentID_ == parentID) return;
    parentID_ = parentID;
    emit menuChanged();
}

QString ParentPickerModel::label() const {
    if (!controller_) return {};
    const NewFolderTarget target = NewFolderTarget::of(*controller_, toPath(parentID_));
    if (!target.folder && target.place)
        return QString::fromStdString(target.place->displayName) + QStringLiteral(", top level");
    return QString::fromStdString(target.shownParent);
}

QVariantList ParentPickerModel::placeItems() const {
    QVariantList items;
    if (!controller_) return items;
    for (const CloudRoot& place : controller_->folderIndex().enabledRoots()) {
        items.append(menuItem(
            place.id, QString::fromStdString(place.displayName) + QStringLiteral(", top level")));
    }
    return items;
}

QVariantList ParentPickerModel::folderItems() const {
    QVariantList items;
    if (!controller_) return items;
    std::unordered_set<std::string> alsoOffer;
    for (const Suggestion& result : controller_->suggestions().displayResults())
        alsoOffer.insert(result.folder.id);
    for (const IndexedFolder& folder :
         NewFolderChoices::pickable(controller_->folderIndex().folders(), alsoOffer,
                                    toPath(parentID_), controller_->folderIndex().foldersAZ()))
        items.append(menuItem(folder.id, QString::fromStdString(folder.displayPath)));
    return items;
}

QVariantList ParentPickerModel::places() const {
    return controller_ ? placeList(controller_->folderIndex().roots()) : QVariantList();
}

void ParentPickerModel::setQuery(const QString& query) {
    if (query_ == query) return;
    query_ = query;
    if (controller_) controller_->suggestions().searchEverywhere(query_);
    emit queryChanged();
    refreshMatches();
}

void ParentPickerModel::pick(const QString& id) {
    setParentID(id);
    emit picked(id);
}

void ParentPickerModel::pickMatch(const QString& folderID) {
    const IndexedFolder* listed = matches_.folder(folderID);
    if (controller_ && listed) {
        // Adopting may change the index, and with it the matches.
        const IndexedFolder match = *listed;
        if (const std::optional<IndexedFolder> adopted = controller_->filing().adopt(match))
            pick(toQString(adopted->id));
    }
    setQuery({});
}

void ParentPickerModel::refreshMatches() {
    std::vector<FolderListRow> rows;
    const std::string trimmed(Text::trimmedBlanks(query_.toStdString()));
    if (controller_ && !trimmed.empty()) {
        for (IndexedFolder& folder :
             FolderSearch::results(trimmed, controller_->folderIndex().foldersAZ(),
                                   controller_->suggestions().everywhereMatches(), mostMatches))
            rows.push_back({std::move(folder), false, false});
    }
    matches_.update(std::move(rows));
}

}  // namespace qv
