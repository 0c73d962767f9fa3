import QtQuick
import Quorvantel
import Quorvantel.Design

// The action circles under the palette: the prominent filing action, then "Set aside",
// "Leave it" and "Delete", then "Rename" and "Shrink" when they apply.
Row {
    id: actions

    required property InboxScreenModel model
    // The row's width with every circle shown, Rename and Shrink too.
    readonly property real widestWidth: {
        let widest = actions.spacing * (actions.children.length - 1);
        for (let i = 0; i < actions.children.length; ++i)
            widest += actions.children[i].implicitWidth;
        return widest;
    }

    spacing: 18

    ActionCircle {
        objectName: "primaryAction"
        prominent: true
        symbol: "arrow.turn.down.left"
        title: actions.model.primaryTitle
        detail: actions.model.primaryDetail
        enabled: actions.model.primaryEnabled
        onClicked: actions.model.fileToTarget()
    }
    ActionCircle {
        objectName: "setAsideAction"
        symbol: "clock"
        title: "Set aside"
        onClicked: actions.model.setAside()
    }
    ActionCircle {
        objectName: "leaveAction"
        symbol: "xmark"
        title: "Leave it"
        onClicked: actions.model.leave()
    }
    ActionCircle {
        objectName: "deleteAction"
        symbol: "trash"
        title: "Delete"
        onClicked: actions.model.trash()
    }
    ActionCircle {
        objectName: "renameAction"
        visible: actions.model.showsRename
        symbol: "text.cursor"
        title: "Rename"
        detail: actions.model.renameDetail
        onClicked: actions.model.rename()
    }
    ActionCircle {
        objectName: "shrinkAction"
        visible: actions.model.showsShrink
        symbol: actions.model.shrinkSymbol
        title: "Shrink"
        detail: actions.model.shrinkDetail
        onClicked: actions.model.toggleShrink()
    }
}
