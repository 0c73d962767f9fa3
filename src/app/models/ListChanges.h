#pragma once
// Which of the services' change signals a view follows, in one place per kind of view:
//  - the folder panes: the index's folders, the A-to-Z list of the enabled places, the folders the
//    suggestions' search found beyond the index, their result list and the index's places;
//  - the views of the filing history: filing's history and the index's places (a filing shows its
//    place).
//
// Thread rules: main thread.

#include <QObject>
#include <functional>

namespace qv {

class Filing;
class FolderIndex;
class Suggestions;

// Calls `changed` whenever any of the folder panes' lists changes, until `receiver` goes or stops
// following.
void followFolderLists(FolderIndex& index, Suggestions& suggestions, QObject* receiver,
                       std::function<void()> changed);
// Ends every connection `followFolderLists` made for `receiver`.
void stopFollowingFolderLists(FolderIndex& index, Suggestions& suggestions, QObject* receiver);

// Calls `changed` whenever the history or the places change, until `receiver` goes or stops
// following.
void followHistoryLists(Filing& filing, FolderIndex& index, QObject* receiver,
                        std::function<void()> changed);
// Ends every connection `followHistoryLists` made for `receiver`.
void stopFollowingHistoryLists(Filing& filing, FolderIndex& index, QObject* receiver);

}  // namespace qv
