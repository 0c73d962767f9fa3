#pragma once
// Which of the controller's lists a view follows, in one place per kind of view:
//  - the folder panes: its folders, the A-to-Z list of the enabled places, the folders its search
//    found beyond the index, its result list and its places;
//  - the views of the filing history: the history and the places (a filing shows its place).
//
// Thread rules: main thread.

#include <QObject>
#include <functional>

namespace qv {

class AppController;

// Calls `changed` whenever any of the folder panes' lists changes, until `receiver` goes or stops
// following.
void followFolderLists(AppController& controller, QObject* receiver, std::function<void()> changed);
// Ends every connection `followFolderLists` made for `receiver`.
void stopFollowingFolderLists(AppController& controller, QObject* receiver);

// Calls `changed` whenever the history or the places change, until `receiver` goes or stops
// following.
void followHistoryLists(AppController& controller, QObject* receiver,
                        std::function<void()> changed);
// Ends every connection `followHistoryLists` made for `receiver`.
void stopFollowingHistoryLists(AppController& controller, QObject* receiver);

}  // namespace qv
