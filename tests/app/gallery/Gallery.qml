import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// Every control and face of the design system in one appearance, for looking at and for the
// warning-free load test. `appearance` is "dusk", "light" or "dark".
Window {
    id: window

    property string appearance: "dusk"
    Theme.colors: Palettes.of(appearance)

    width: 1280
    height: 800
    visible: true
    title: "Design gallery: " + appearance

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: Theme.colors.groundTop }
            GradientStop { position: 0.5; color: Theme.colors.groundMid }
            GradientStop { position: 1; color: Theme.colors.groundBottom }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // A sidebar strip, to see the sidebar fill against the ground.
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 200
            color: Theme.colors.sidebar

            Column {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 14

                Wordmark {}
                CapsLabel { caption: "Faces" }
                Text { text: "Title 21"; textFormat: Text.PlainText; font: Face.title; color: Theme.colors.ink }
                Text { text: "Heading 16"; textFormat: Text.PlainText; font: Face.heading; color: Theme.colors.ink }
                Text { text: "Row 13.5"; textFormat: Text.PlainText; font: Face.row; color: Theme.colors.ink }
                Text { text: "Body 13"; textFormat: Text.PlainText; font: Face.body; color: Theme.colors.ink }
                Text { text: "Label 12"; textFormat: Text.PlainText; font: Face.label; color: Theme.colors.inkDim }
                Text { text: "Micro 11"; textFormat: Text.PlainText; font: Face.micro; color: Theme.colors.inkFaint }
                CapsLabel { caption: "caps 10 bold" }
                StatusDot { color: Theme.colors.green; text: "Watching Downloads +1" }
                StatusDot { color: Theme.colors.amber; text: "Paused" }
                Row {
                    spacing: 8
                    BrandMark { height: 38; color: Theme.colors.accent }
                    BrandMark { objectName: "brand19"; height: 19; color: Theme.colors.ink }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 14

            ScreenHeader {
                title: "Settings"
                subtitle: "Wendix 0.1.0 — a long subtitle that has to be cut off on one line when the window is narrow, however long it is"
                PillButton { title: "Check for Updates…" }
            }

            RowLayout {
                Layout.leftMargin: 30
                Layout.rightMargin: 30
                spacing: 24

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 470
                    spacing: 12

                    CapsLabel { caption: "Actions" }
                    Row {
                        spacing: 18
                        ActionCircle { prominent: true; symbol: "arrow.turn.down.left"; title: "File to Taxes"; detail: "Return" }
                        ActionCircle { objectName: "waitingCircle"; prominent: true; enabled: false; symbol: "arrow.turn.down.left"; title: "Pick a folder" }
                        ActionCircle { symbol: "clock"; title: "Set aside" }
                        ActionCircle { symbol: "xmark"; title: "Leave it" }
                        ActionCircle { symbol: "trash"; title: "Delete"; enabled: false }
                        ActionCircle { symbol: "arrow.down.circle.fill"; title: "Shrink"; detail: "on" }
                    }
                    Row {
                        spacing: 10
                        PillButton { prominent: true; title: "Resume"; symbol: "plus" }
                        PillButton { title: "Choose a file…" }
                        PillButton { title: "New folder"; symbol: "folder.badge.plus" }
                        LinkButton { anchors.verticalCenter: parent.verticalCenter; title: "Undo" }
                        LinkButton { anchors.verticalCenter: parent.verticalCenter; title: "Fix it"; small: true }
                    }
                    Banner {
                        Layout.fillWidth: true
                        tone: "amber"
                        title: "Closing the window hides Wendix"
                        detail: "It keeps catching files with no window and no tray icon to show for it. To bring the window back, open Wendix again from your applications."
                    }
                    Banner { Layout.fillWidth: true; tone: "red"; title: "Wendix couldn't move a & b.pdf to the Trash"; actionLabel: "Try again" }
                    Banner { Layout.fillWidth: true; tone: "green"; title: "Filed into Taxes 2024" }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        FactChip { text: "from example.org" }
                        FactChip {
                            text: "12 pages"
                            icon: Component { Symbol { name: "doc"; size: 11; color: Theme.colors.inkDim } }
                        }
                        FactChip { text: "3 entries" }
                    }
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    spacing: 12

                    CapsLabel { objectName: "filingCaption"; caption: "On every filing" }
                    GroupCard {
                        SettingRow {
                            id: renameRow
                            alignment: Qt.AlignTop
                            title: "Rename as I file"
                            detail: "Offers a tidy name for each document before it is filed."
                            DesignSwitch { objectName: "renameSwitch"; Accessible.name: renameRow.title; value: true; onFlipped: on => value = on }
                        }
                        RowDivider {}
                        SettingRow {
                            id: revealRow
                            alignment: Qt.AlignTop
                            title: "Show in Files after filing"
                            detail: "Selects the filed document in a file-manager window."
                            DesignSwitch { Accessible.name: revealRow.title; value: false; onFlipped: on => value = on }
                        }
                    }
                    RowLayout {
                        spacing: 14
                        GlassCard { radius: 14; implicitWidth: 120; implicitHeight: 70
                            Text { anchors.centerIn: parent; text: "glassCard"; textFormat: Text.PlainText; font: Face.micro; color: Theme.colors.inkDim } }
                        WellField { radius: 9; implicitWidth: 160; implicitHeight: 34
                            Row { anchors.verticalCenter: parent.verticalCenter; x: 10; spacing: 9
                                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "magnifyingglass"; size: 12; color: Theme.colors.inkFaint }
                                Text { text: "Search folders"; textFormat: Text.PlainText; font: Face.body; color: Theme.colors.inkFaint } } }
                        GlassCard { radius: 0; implicitWidth: 60; implicitHeight: 70 }
                    }
                    RowLayout {
                        spacing: 24
                        HeroSurface { radius: 18; implicitWidth: 180; implicitHeight: 100
                            Text { anchors.centerIn: parent; text: "42% smaller"; textFormat: Text.PlainText; font: Face.title; color: "white" } }
                        HeroSurface { radius: 18; squareBottom: true; implicitWidth: 140; implicitHeight: 100 }
                    }
                    CapsLabel { caption: "Icons" }
                    Row {
                        spacing: 10
                        ShowInFilesButton { help: "Show in Files"; size: 24 }
                        ShowInFilesButton { objectName: "hiddenShowInFiles"; help: "hidden"; size: 24; shown: false }
                        DriveIcon { path: "/nowhere/Dropbox"; kind: "dropbox"; size: 24 }
                        DriveIcon { path: "/nowhere/Drive"; kind: "local"; size: 24 }
                        DriveIcon { path: "/tmp"; kind: "local"; size: 24 }
                        FolderGlyph { size: 24; symbol: "folder.fill"; tint: Theme.colors.accent }
                        FileTypeIcon { path: "Invoice.PDF"; size: 32 }
                        FileTypeIcon { path: "notes.txt"; size: 32 }
                        FileTypeIcon { path: "archive.zip"; size: 32 }
                        FileTypeIcon { path: "no-extension-missing"; size: 32; fallbackColor: Theme.colors.inkFaint }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: Icons.symbolNames
                            Symbol { required property string modelData; name: modelData; size: 17; color: Theme.colors.inkDim }
                        }
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
