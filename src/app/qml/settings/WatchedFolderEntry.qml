import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// One of the user's own watch folders in the watch card, from a row of the settings model's list
// of them (the roles `path`, `name` and `problem`): a divider above, then the folder's row. Asks
// through `remove` for the folder to be watched no more.
ColumnLayout {
    id: watchedFolder

    required property string path
    required property string name
    required property string problem

    signal remove(string path)

    Layout.fillWidth: true
    spacing: 0

    RowDivider {}
    WatchFolderRow {
        objectName: "watchFolderRow"
        title: watchedFolder.name
        path: watchedFolder.path
        problem: watchedFolder.problem
        onRemove: watchedFolder.remove(watchedFolder.path)
    }
}
