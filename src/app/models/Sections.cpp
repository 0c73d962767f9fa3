#include "models/Sections.h"

#include <QFileInfo>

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

QString onboardingViewFile() { return QStringLiteral("qml/onboarding/OnboardingView.qml"); }

QString placeholderFile() { return QStringLiteral("qml/SectionPlaceholder.qml"); }

QString onboardingPlaceholderFile() { return QStringLiteral("qml/OnboardingPlaceholder.qml"); }

QUrl placeholderUrl() { return resolve(placeholderFile(), placeholderFile()); }

QUrl resolve(const QString& file, const QString& fallbackFile) {
    const QString folder = QString::fromLatin1(moduleFolder);
    const QString chosen =
        QFileInfo(QLatin1Char(':') + folder + file).isFile() ? file : fallbackFile;
    return QUrl(QStringLiteral("qrc:") + folder + chosen);
}

QString placeholderHeadline(Section section) {
    return title(section) + QStringLiteral(" isn't here yet");
}

QString placeholderDetail(Section) {
    return QStringLiteral(
        "This screen comes with a later version. Wendix keeps watching and catching new files "
        "meanwhile.");
}

}  // namespace sections

Sections::Sections(QObject* parent) : QObject(parent) {}

QStringList Sections::all() {
    QStringList raws;
    for (const Section section : sections::all()) raws.append(sections::rawValue(section));
    return raws;
}

QStringList Sections::navigation() {
    QStringList raws;
    for (const Section section : sections::navigation()) raws.append(sections::rawValue(section));
    return raws;
}

QUrl Sections::onboardingViewUrl() {
    return sections::resolve(sections::onboardingViewFile(), sections::onboardingPlaceholderFile());
}

QString Sections::onboardingDetail() {
    return QStringLiteral(
        "Wendix watches your Downloads folder and suggests where each new document belongs. Start "
        "adds your Documents and Desktop folders as places to file into.");
}

QString Sections::title(const QString& raw) {
    const auto section = sections::fromRawValue(raw);
    return section ? sections::title(*section) : QString();
}

QString Sections::symbol(const QString& raw) {
    const auto section = sections::fromRawValue(raw);
    return section ? sections::symbol(*section) : QString();
}

QUrl Sections::screenUrl(const QString& raw) {
    const auto section = sections::fromRawValue(raw);
    return sections::resolve(section ? sections::screenFile(*section) : QString(),
                             sections::placeholderFile());
}

QString Sections::placeholderHeadline(const QString& raw) {
    const auto section = sections::fromRawValue(raw);
    return section ? sections::placeholderHeadline(*section) : QString();
}

QString Sections::placeholderDetail(const QString& raw) {
    const auto section = sections::fromRawValue(raw);
    return section ? sections::placeholderDetail(*section) : QString();
}

}  // namespace qv
