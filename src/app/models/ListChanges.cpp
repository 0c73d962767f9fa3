/*
 * Ties a receiver to fixed sets of change signals and unties it again. The folder-pane pair loops
 * over the same two arrays, so both ends cover the same signals; the history pair names its
 * signals in each function, and the two must be kept in step.
 */
#include "models/ListChanges.h"

#include <array>

#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Suggestions.h"

namespace qv {
namespace {

// What the folder panes follow of the index and of the suggestions.
constexpr std::array folderIndexChanges{&FolderIndex::foldersChanged, &FolderIndex::foldersAZChanged,
                                        &FolderIndex::placesChanged};
// An array of its own, since pointers to members of another class have another type.
constexpr std::array suggestionsChanges{&Suggestions::everywhereMatchesChanged,
                                        &Suggestions::resultsChanged};

}  // namespace

// Each call adds connections: following twice without stopping runs `changed` twice per signal.
void followFolderLists(FolderIndex& index, Suggestions& suggestions, QObject* receiver,
                       std::function<void()> changed) {
    for (const auto signal : folderIndexChanges) QObject::connect(&index, signal, receiver, changed);
    for (const auto signal : suggestionsChanges)
        QObject::connect(&suggestions, signal, receiver, changed);
}

// The null slot matches whatever `receiver` connected to these signals, its connections made
// elsewhere included.
void stopFollowingFolderLists(FolderIndex& index, Suggestions& suggestions, QObject* receiver) {
    for (const auto signal : folderIndexChanges) QObject::disconnect(&index, signal, receiver, nullptr);
    for (const auto signal : suggestionsChanges)
        QObject::disconnect(&suggestions, signal, receiver, nullptr);
}

void followHistoryLists(Filing& filing, FolderIndex& index, QObject* receiver,
                        std::function<void()> changed) {
    QObject::connect(&filing, &Filing::historyChanged, receiver, changed);
    QObject::connect(&index, &FolderIndex::placesChanged, receiver, std::move(changed));
}

void stopFollowingHistoryLists(Filing& filing, FolderIndex& index, QObject* receiver) {
    QObject::disconnect(&filing, &Filing::historyChanged, receiver, nullptr);
    QObject::disconnect(&index, &FolderIndex::placesChanged, receiver, nullptr);
}

}  // namespace qv
