import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// What a section shows until its screen exists: its header with the section's title, and a
// card saying so.
Item {
    id: placeholder

    required property AppController controller
    required property string section
    property var colors: Palettes.dusk

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenHeader {
            Layout.topMargin: Sections.headerTopInset
            colors: placeholder.colors
            title: Sections.title(placeholder.section)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            GlassCard {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -28
                width: Math.min(parent.width - 60, 420)
                height: message.implicitHeight + 56
                radius: 16
                colors: placeholder.colors

                Column {
                    id: message
                    anchors.centerIn: parent
                    width: parent.width - 56
                    spacing: 10

                    Symbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: Sections.symbol(placeholder.section)
                        size: 26
                        color: placeholder.colors.inkFaint
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: Sections.placeholderHeadline(placeholder.section)
                        textFormat: Text.PlainText
                        font: Face.row
                        color: placeholder.colors.ink
                        wrapMode: Text.Wrap
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: Sections.placeholderDetail(placeholder.section)
                        textFormat: Text.PlainText
                        font: Face.body
                        color: placeholder.colors.inkDim
                        wrapMode: Text.Wrap
                        lineHeight: 1.15
                    }
                }
            }
        }
    }
}
