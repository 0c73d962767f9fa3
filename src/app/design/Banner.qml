import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// A tinted notice: the tone's symbol, a title and an optional detail that wraps, and a small link
// that runs `action` when both a label and an action are given. `tone` is "amber", "red" or
// "green".
Rectangle {
    id: banner

    property var colors: Palettes.dusk
    property string tone: "amber"
    property string title
    property string detail
    property string actionLabel
    property var action: null

    readonly property var look: Looks.tone(colors, tone)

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
                color: banner.colors.ink
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                visible: banner.detail !== ""
                text: banner.detail
                textFormat: Text.PlainText
                font: Face.label
                color: banner.colors.inkDim
                wrapMode: Text.Wrap
            }
        }
        LinkButton {
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 8 + parent.spacing  // a spacer of at least 8 between two gaps
            visible: Looks.bannerShowsLink(banner.actionLabel, typeof banner.action === "function")
            colors: banner.colors
            small: true
            title: banner.actionLabel
            onClicked: banner.action()
        }
    }
}
