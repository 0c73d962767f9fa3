import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// The column every section of the settings stands in: its caps heading (none when empty), then
// what is declared inside, 11 apart. Each section declares the view model and services it reads.
ColumnLayout {
    id: section

    property string heading

    spacing: 11

    CapsLabel {
        visible: section.heading !== ""
        caption: section.heading
    }
}
