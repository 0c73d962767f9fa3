#pragma once
// What the folder panes follow of the controller: its folders, the A-to-Z list of the enabled
// places, the folders its search found beyond the index, its result list and its places.
//
// Thread rules: main thread.

#include <QObject>

#include <functional>

namespace qv {

class AppController;

// Calls `changed` whenever any of those changes, until `receiver` goes or stops following.
void followFolderLists(AppController& controller, QObject* receiver, std::function<void()> changed);
// Ends every connection `followFolderLists` made for `receiver`.
void stopFollowingFolderLists(AppController& controller, QObject* receiver);

}  // namespace qv
