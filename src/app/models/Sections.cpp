#include "models/Sections.h"

namespace qv {
namespace sections {
namespace {

// Where the application's QML module keeps its files.
constexpr const char* moduleFolder = "/qt/qml/Quorvantel/";

struct Row {
    Section section;
    const char* raw;
    const char* title;
    const char* symbol;
    const char* screenFile;
};

constexpr std::array<Row, 4> table{{
    {Section::inbox, "inbox", "Inbox", "tray", "qml/inbox/InboxScreen.qml"},
    {Section::activity, "activity", "Activity", "clock.arrow.circlepath",
     "qml/activity/ActivityScreen.qml"},
    {Section::setAside, "setAside", "Set aside", "clock", "qml/setaside/SetAsideScreen.qml"},
    {Section::settings, "settings", "Settings", "gearshape", "qml/settings/SettingsScreen.qml"},
}};

const Row& row(Section section) { return table[static_cast<std::size_t>(section)]; }

}  // namespace

const std::array<Section, 4>& all() {
    static constexpr std::array<Section, 4> sections{Section::inbox, Section::activity,
                                                     Section::setAside, Section::settings};
    return sections;
}

const std::array<Section, 3>& navigation() {
    static constexpr std::array<Section, 3> sections{Section::inbox, Section::activity,
                                                     Section::setAside};
    return sections;
}

QString rawValue(Section section) { return QString::fromLatin1(row(section).raw); }

std::optional<Section> fromRawValue(const QString& raw) {
    for (const Row& entry : table) {
        if (raw == QLatin1String(entry.raw)) return entry.section;
    }
    return std::nullopt;
}

QString title(Section section) { return QString::fromLatin1(row(section).title); }

QString symbol(Section section) { return QString::fromLatin1(row(section).symbol); }

QString screenFile(Section section) { return QString::fromLatin1(row(section).screenFile); }

QUrl screenUrl(Section section) {
    return QUrl(QStringLiteral("qrc:") + QString::fromLatin1(moduleFolder) + screenFile(section));
}

}  // namespace sections

namespace {

// `text(section)` for the section `raw` names; empty for any other text.
template <typename Text>
auto textOf(const QString& raw, Text (*text)(Section)) {
    const auto section = sections::fromRawValue(raw);
    return section ? text(*section) : Text();
}

template <typename List>
QStringList rawValues(const List& list) {
    QStringList raws;
    for (const Section section : list) raws.append(sections::rawValue(section));
    return raws;
}

}  // namespace

Sections::Sections(QObject* parent) : QObject(parent) {}

QStringList Sections::all() { return rawValues(sections::all()); }

QStringList Sections::navigation() { return rawValues(sections::navigation()); }

QString Sections::title(const QString& raw) { return textOf(raw, sections::title); }

QString Sections::symbol(const QString& raw) { return textOf(raw, sections::symbol); }

QUrl Sections::screenUrl(const QString& raw) { return textOf(raw, sections::screenUrl); }

}  // namespace qv
