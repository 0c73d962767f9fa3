#include "models/ListChanges.h"

#include <array>
#include <span>

#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Suggestions.h"

namespace qv {
namespace {

using Lists = std::span<QAbstractItemModel* const>;

std::array<QAbstractItemModel*, 4> folderLists(FolderIndex& index, Suggestions& suggestions) {
    return {index.foldersAZModel(), suggestions.everywhereModel(),
            suggestions.displayResultsModel(), index.rootsModel()};
}

std::array<QAbstractItemModel*, 2> historyLists(Filing& filing, FolderIndex& index) {
    return {filing.eventsModel(), index.rootsModel()};
}

void follow(Lists lists, QObject* receiver, const std::function<void()>& changed) {
    for (QAbstractItemModel* list : lists)
        QObject::connect(list, &QAbstractItemModel::modelReset, receiver, changed);
}

void stopFollowing(Lists lists, QObject* receiver) {
    for (QAbstractItemModel* list : lists)
        QObject::disconnect(list, &QAbstractItemModel::modelReset, receiver, nullptr);
}

}  // namespace

void followFolderLists(FolderIndex& index, Suggestions& suggestions, QObject* receiver,
                       std::function<void()> changed) {
    QObject::connect(&index, &FolderIndex::foldersChanged, receiver, changed);
    follow(folderLists(index, suggestions), receiver, changed);
}

void stopFollowingFolderLists(FolderIndex& index, Suggestions& suggestions, QObject* receiver) {
    QObject::disconnect(&index, &FolderIndex::foldersChanged, receiver, nullptr);
    stopFollowing(folderLists(index, suggestions), receiver);
}

void followHistoryLists(Filing& filing, FolderIndex& index, QObject* receiver,
                        std::function<void()> changed) {
    follow(historyLists(filing, index), receiver, changed);
}

void stopFollowingHistoryLists(Filing& filing, FolderIndex& index, QObject* receiver) {
    stopFollowing(historyLists(filing, index), receiver);
}

}  // namespace qv
