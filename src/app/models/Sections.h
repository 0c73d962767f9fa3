#pragma once
// The main window's sections and the screens that show them: each section's raw value, title
// and symbol, and where its screen's QML lives in the application's module (`screenFile`).
//
// Thread rules: main thread (the QML singleton); the free functions have no state.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace qv {

enum class Section { inbox, activity, setAside, settings };

namespace sections {

// Every section, in order; and the three the sidebar lists (settings has the gear instead).
const std::array<Section, 4>& all();
const std::array<Section, 3>& navigation();

QString rawValue(Section section);  // "inbox", "activity", "setAside", "settings"
// The section a raw value names; absent for any other text.
std::optional<Section> fromRawValue(const QString& raw);
QString title(Section section);   // "Inbox", "Activity", "Set aside", "Settings"
QString symbol(Section section);  // "tray", "clock.arrow.circlepath", "clock", "gearshape"
// The screen's QML file, relative to the application module's folder, and its URL in the module.
QString screenFile(Section section);
QUrl screenUrl(Section section);

}  // namespace sections

class Sections final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList all READ all CONSTANT)
    Q_PROPERTY(QStringList navigation READ navigation CONSTANT)
    Q_PROPERTY(int headerTopInset READ headerTopInset CONSTANT)

public:
    explicit Sections(QObject* parent = nullptr);

    static QStringList all();
    static QStringList navigation();
    // Where a screen's header starts below the top of the content, so that its title sits level
    // with the sidebar's wordmark.
    static int headerTopInset() { return 34; }

    // For a raw value; empty for an unknown one.
    Q_INVOKABLE static QString title(const QString& raw);
    Q_INVOKABLE static QString symbol(const QString& raw);
    Q_INVOKABLE static QUrl screenUrl(const QString& raw);
};

}  // namespace qv
