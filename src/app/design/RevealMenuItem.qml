import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// One item of a reveal menu. Its `title` is drawn as plain text (it may name a folder, and a "&"
// in it stays a "&": the item's `text`, which would read it as a shortcut marker, is never set).
T.MenuItem {
    id: item

    property string title

    hoverEnabled: true
    padding: 6
    leftPadding: 10
    rightPadding: 10
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: label.implicitHeight + topPadding + bottomPadding
    width: parent ? parent.width : implicitWidth
    Accessible.name: title

    contentItem: label
    Text {
        id: label
        text: item.title
        textFormat: Text.PlainText
        font: Face.body
        color: item.highlighted ? Palettes.onLift : Theme.colors.ink
        elide: Text.ElideMiddle
    }
    background: Rectangle {
        radius: 5
        color: item.highlighted ? Theme.colors.accent : "transparent"
    }
}
