import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// Every control and face of the design system in one appearance, for looking at and for the
// warning-free load test. `appearance` is "dusk", "light" or "dark".
Window {
    id: window

    property string appearance: "dusk"
    readonly property var colors: Palettes.of(appearance)

    width: 1280
    height: 800
    visible: true
    title: "Design gallery: " + appearance

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: window.colors.groundTop }
            GradientStop { position: 0.5; color: window.colors.groundMid }
            GradientStop { position: 1; color: window.colors.groundBottom }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // A sidebar strip, to see the sidebar fill against the ground.
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 200
            color: window.colors.sidebar

            Column {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 14

                Wordmark { colors: window.colors }
                CapsLabel { colors: window.colors; caption: "Faces" }
                Text { text: "Title 21"; font: Face.title; color: window.colors.ink }
                Text { text: "Heading 16"; font: Face.heading; color: window.colors.ink }
                Text { text: "Row 13.5"; font: Face.row; color: window.colors.ink }
                Text { text: "Body 13"; font: Face.body; color: window.colors.ink }
                Text { text: "Label 12"; font: Face.label; color: window.colors.inkDim }
                Text { text: "Micro 11"; font: Face.micro; color: window.colors.inkFaint }
                CapsLabel { colors: window.colors; caption: "caps 10 bold" }
                StatusDot { colors: window.colors; color: window.colors.green; text: "Watching Downloads +1" }
                StatusDot { colors: window.colors; color: window.colors.amber; text: "Paused" }
                Row {
                    spacing: 8
                    BrandMark { height: 38; color: window.colors.accent }
                    BrandMark { objectName: "brand19"; height: 19; color: window.colors.ink }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 14

            ScreenHeader {
                colors: window.colors
                title: "Settings"
                subtitle: "Wendix 0.1.0 — a long subtitle that has to be cut off on one line when the window is narrow, however long it is"
                PillButton { colors: window.colors; title: "Check for Updates…" }
            }

            RowLayout {
                Layout.leftMargin: 30
                Layout.rightMargin: 30
                spacing: 24

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 470
                    spacing: 12

                    CapsLabel { colors: window.colors; caption: "Actions" }
                    Row {
                        spacing: 18
                        ActionCircle { colors: window.colors; prominent: true; symbol: "arrow.turn.down.left"; title: "File to Taxes"; detail: "Return" }
                        ActionCircle { objectName: "waitingCircle"; colors: window.colors; prominent: true; enabled: false; symbol: "arrow.turn.down.left"; title: "Pick a folder" }
                        ActionCircle { colors: window.colors; symbol: "clock"; title: "Set aside" }
                        ActionCircle { colors: window.colors; symbol: "xmark"; title: "Leave it" }
                        ActionCircle { colors: window.colors; symbol: "trash"; title: "Delete"; enabled: false }
                        ActionCircle { colors: window.colors; symbol: "arrow.down.circle.fill"; title: "Shrink"; detail: "on" }
                    }
                    Row {
                        spacing: 10
                        PillButton { colors: window.colors; prominent: true; title: "Resume"; symbol: "plus" }
                        PillButton { colors: window.colors; title: "Choose a file…" }
                        PillButton { colors: window.colors; title: "New folder"; symbol: "folder.badge.plus" }
                        LinkButton { anchors.verticalCenter: parent.verticalCenter; colors: window.colors; title: "Undo" }
                        LinkButton { anchors.verticalCenter: parent.verticalCenter; colors: window.colors; title: "Fix it"; small: true }
                    }
                    Banner {
                        Layout.fillWidth: true
                        colors: window.colors
                        tone: "amber"
                        title: "Closing the window hides Wendix"
                        detail: "It keeps catching files with no window and no menu bar item to show for it. To bring the window back, open Wendix again from your applications."
                    }
                    Banner { Layout.fillWidth: true; colors: window.colors; tone: "red"; title: "Wendix couldn't move a & b.pdf to the Trash"; actionLabel: "Try again"; action: function() {} }
                    Banner { Layout.fillWidth: true; colors: window.colors; tone: "green"; title: "Filed into Taxes 2024" }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        FactChip { colors: window.colors; text: "from example.org" }
                        FactChip {
                            colors: window.colors
                            text: "12 pages"
                            icon: Component { Symbol { name: "doc"; size: 11; color: window.colors.inkDim } }
                        }
                        FactChip { colors: window.colors; text: "3 entries" }
                    }
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    spacing: 12

                    CapsLabel { objectName: "filingCaption"; colors: window.colors; caption: "On every filing" }
                    GroupCard {
                        colors: window.colors
                        SettingRow { id: firstRow; objectName: "renameRow"; colors: window.colors; title: "Rename as I file"; detail: "Offers a tidy name for each document before it is filed."; checked: true; onToggled: on => checked = on }
                        RowDivider { colors: window.colors }
                        SettingRow { colors: window.colors; title: "Show in Files after filing"; detail: "Selects the filed document in a file-manager window."; checked: false; onToggled: on => checked = on }
                    }
                    RowLayout {
                        spacing: 14
                        GlassCard { colors: window.colors; radius: 14; implicitWidth: 120; implicitHeight: 70
                            Text { anchors.centerIn: parent; text: "glassCard"; font: Face.micro; color: window.colors.inkDim } }
                        WellField { colors: window.colors; radius: 9; implicitWidth: 160; implicitHeight: 34
                            Row { anchors.verticalCenter: parent.verticalCenter; x: 10; spacing: 9
                                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "magnifyingglass"; size: 12; color: window.colors.inkFaint }
                                Text { text: "Search folders"; font: Face.body; color: window.colors.inkFaint } } }
                        GlassCard { colors: window.colors; radius: 0; implicitWidth: 60; implicitHeight: 70 }
                    }
                    RowLayout {
                        spacing: 24
                        HeroSurface { colors: window.colors; radius: 18; implicitWidth: 180; implicitHeight: 100
                            Text { anchors.centerIn: parent; text: "42% smaller"; font: Face.title; color: "white" } }
                        HeroSurface { colors: window.colors; radius: 18; squareBottom: true; implicitWidth: 140; implicitHeight: 100 }
                    }
                    CapsLabel { colors: window.colors; caption: "Icons" }
                    Row {
                        spacing: 10
                        FinderButton { colors: window.colors; help: "Show in Files"; size: 24 }
                        FinderButton { objectName: "hiddenFinder"; colors: window.colors; help: "hidden"; size: 24; shown: false }
                        DriveIcon { colors: window.colors; path: "/nowhere/Dropbox"; kind: "dropbox"; size: 24 }
                        DriveIcon { colors: window.colors; path: "/nowhere/Drive"; kind: "local"; size: 24 }
                        DriveIcon { colors: window.colors; path: "/tmp"; kind: "local"; size: 24 }
                        FolderGlyph { colors: window.colors; path: "/nowhere/Dropbox/Taxes"; roots: [{ kind: "dropbox", path: "/nowhere/Dropbox" }]; size: 24 }
                        FolderGlyph { colors: window.colors; path: "/home/x/Taxes"; roots: []; size: 24; symbol: "folder.fill"; tint: window.colors.accent }
                        FileTypeIcon { path: "Invoice.PDF"; size: 32 }
                        FileTypeIcon { path: "notes.txt"; size: 32 }
                        FileTypeIcon { path: "archive.zip"; size: 32 }
                        FileTypeIcon { path: "no-extension-missing"; size: 32; fallbackColor: window.colors.inkFaint }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: Icons.symbolNames
                            Symbol { name: modelData; size: 17; color: window.colors.inkDim }
                        }
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
