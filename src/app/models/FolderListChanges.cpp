/*
 * Ties one callback to the controller's own signal and to the resets of four of its models, and
 * cuts those ties again. Both directions walk the same array, so a model added to it is followed
 * and let go alike.
 */
#include "models/FolderListChanges.h"

#include <array>

#include "controller/AppController.h"

namespace qv {
namespace {

std::array<QAbstractItemModel*, 4> lists(AppController& controller) {
    return {controller.foldersAZModel(), controller.everywhereModel(),
            controller.displayResultsModel(), controller.rootsModel()};
}

}  // namespace

void followFolderLists(AppController& controller, QObject* receiver, std::function<void()> changed) {
    QObject::connect(&controller, &AppController::foldersChanged, receiver, changed);
    // Only resets are followed: rows inserted or changed in place in these models do not call
    // `changed`.
    for (QAbstractItemModel* list : lists(controller))
        QObject::connect(list, &QAbstractItemModel::modelReset, receiver, changed);
}

void stopFollowingFolderLists(AppController& controller, QObject* receiver) {
    // A function object cannot be named again to disconnect it, so the null slot ends every
    // connection from this signal to `receiver`, including any made elsewhere.
    QObject::disconnect(&controller, &AppController::foldersChanged, receiver, nullptr);
    for (QAbstractItemModel* list : lists(controller))
        QObject::disconnect(list, &QAbstractItemModel::modelReset, receiver, nullptr);
}

}  // namespace qv
