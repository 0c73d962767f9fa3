import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// A tinted notice: the tone's symbol, a title and an optional detail that wraps, and, when it has
// an `actionLabel`, a small link that emits `actionClicked`. `tone` is "amber", "red" or "green".
Rectangle {
    id: banner

    property string tone: "amber"
    property string title
    property string detail
    property string actionLabel

    signal actionClicked()

    readonly property var look: Looks.tone(Theme.colors, tone)

    implicitWidth: content.implicitWidth + 32
    implicitHeight: content.implicitHeight + 28
    radius: 12
    color: look.fill
    border.width: 1
    border.color: look.border

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 12

        Symbol {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: banner.look.symbol
            size: 14
            color: banner.look.color
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: banner.title
                textFormat: Text.PlainText
                font: Face.row
                color: Theme.colors.ink
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                visible: banner.detail !== ""
                text: banner.detail
                textFormat: Text.PlainText
                font: Face.label
                color: Theme.colors.inkDim
                wrapMode: Text.Wrap
            }
        }
        LinkButton {
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 8 + parent.spacing  // a spacer of at least 8 between two gaps
            visible: Looks.bannerShowsLink(banner.actionLabel)
            small: true
            title: banner.actionLabel
            onClicked: banner.actionClicked()
        }
    }
}
