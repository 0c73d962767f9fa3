#include "models/ListChanges.h"

#include <array>
#include <span>

#include "controller/AppController.h"

namespace qv {
namespace {

using Lists = std::span<QAbstractItemModel* const>;

std::array<QAbstractItemModel*, 4> folderLists(AppController& controller) {
    return {controller.folderIndex().foldersAZModel(), controller.suggestions().everywhereModel(),
            controller.suggestions().displayResultsModel(), controller.folderIndex().rootsModel()};
}

std::array<QAbstractItemModel*, 2> historyLists(AppController& controller) {
    return {controller.filing().eventsModel(), controller.folderIndex().rootsModel()};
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

void followFolderLists(AppController& controller, QObject* receiver,
                       std::function<void()> changed) {
    QObject::connect(&controller.folderIndex(), &FolderIndex::foldersChanged, receiver, changed);
    follow(folderLists(controller), receiver, changed);
}

void stopFollowingFolderLists(AppController& controller, QObject* receiver) {
    QObject::disconnect(&controller.folderIndex(), &FolderIndex::foldersChanged, receiver,
                        nullptr);
    stopFollowing(folderLists(controller), receiver);
}

void followHistoryLists(AppController& controller, QObject* receiver,
                        std::function<void()> changed) {
    follow(historyLists(controller), receiver, changed);
}

void stopFollowingHistoryLists(AppController& controller, QObject* receiver) {
    stopFollowing(historyLists(controller), receiver);
}

}  // namespace qv
