/*
 * Wraps writes to the settings table so that changed values are announced. Each write goes through
 * `changing`, which reads the affected values from the `announced` table, runs the write, reads
 * them again and emits the signals of those that differ. Keys without a row there are stored
 * silently. The table's file is written behind, so the object flushes it when the application is
 * about to quit and again when destroyed.
 */
#include "services/Preferences.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace qv {
namespace {

// A value the object announces (its properties, and the never-suggest list): the key it is stored
// under, how it reads and what announces it.
struct Announced {
    std::string_view key;
    QVariant (*read)(const Preferences&);
    void (Preferences::*signal)();
};

// Turns a getter into a plain function pointer that fits `Announced::read`. Comparisons thus use
// the value as the getter gives it: an unknown stored appearance counts as "dusk", so replacing it
// with "dusk" announces nothing.
template <auto Read>
QVariant readAs(const Preferences& preferences) {
    return QVariant::fromValue((preferences.*Read)());
}

// For a value with no getter of its own, read straight through its key.
template <const auto& Key>
QVariant readKey(const Preferences& preferences) {
    return QVariant::fromValue(preferences.get(Key));
}

// A new announced property needs a row here, or its signal is never emitted by `changing`. The
// size must match the rows: with too few, the remaining entries hold null pointers that `changing`
// would call.
const std::array<Announced, 14> announced{{
    {Settings::appearance.name, readAs<&Preferences::appearance>,
     &Preferences::appearanceChanged},
    {Settings::followSystemAppearance.name, readAs<&Preferences::followSystemAppearance>,
     &Preferences::followSystemAppearanceChanged},
    {Settings::showMenuBarItem.name, readAs<&Preferences::showMenuBarItem>,
     &Preferences::showMenuBarItemChanged},
    {Settings::openWindowOnLanding.name, readAs<&Preferences::openWindowOnLanding>,
     &Preferences::openWindowOnLandingChanged},
    {Settings::renameEnabled.name, readAs<&Preferences::renameEnabled>,
     &Preferences::renameEnabledChanged},
    {Settings::revealAfterFiling.name, readAs<&Preferences::revealAfterFiling>,
     &Preferences::revealAfterFilingChanged},
    {Settings::closeInboxWindow.name, readAs<&Preferences::closeInboxWindow>,
     &Preferences::closeInboxWindowChanged},
    {Settings::reduceSizeByDefault.name, readAs<&Preferences::reduceSizeByDefault>,
     &Preferences::reduceSizeByDefaultChanged},
    {Settings::reduceTargetMB.name, readAs<&Preferences::reduceTargetMB>,
     &Preferences::reduceTargetMBChanged},
    {Settings::watchDownloads.name, readAs<&Preferences::watchDownloads>,
     &Preferences::watchDownloadsChanged},
    {Settings::useHostedLLM.name, readAs<&Preferences::useHostedLLM>,
     &Preferences::useHostedLLMChanged},
    {Settings::automaticallyChecksForUpdates.name,
     readAs<&Preferences::automaticallyChecksForUpdates>,
     &Preferences::automaticallyChecksForUpdatesChanged},
    {Settings::onboardingDone.name, readAs<&Preferences::onboardingDone>,
     &Preferences::onboardingDoneChanged},
    {Settings::neverSuggestPaths.name, readKey<Settings::neverSuggestPaths>,
     &Preferences::neverSuggestPathsChanged},
}};

}  // namespace

Preferences::Preferences(std::shared_ptr<Settings> table, QObject* parent)
    : QObject(parent), table_(std::move(table)) {
    table_->defaults().writeBehind();
    // The process may end without this object going (a quit that exits at once).
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &Preferences::flush);
}

Preferences::~Preferences() {
    flush();
}

void Preferences::flush() {
    table_->defaults().flush();
}

QString Preferences::appearance() const {
    const std::string stored = get(Settings::appearance);
    if (stored == "light" || stored == "dark") return QString::fromStdString(stored);
    return QStringLiteral("dusk");
}

void Preferences::setAppearance(const QString& appearance) {
    // The comparison is exact, so "Light" is stored as "dusk".
    const bool known = appearance == QLatin1String("light") || appearance == QLatin1String("dark");
    set(Settings::appearance, known ? appearance.toStdString() : std::string("dusk"));
}

void Preferences::restoreDefaults(const std::set<std::string_view>& kept) {
    // An empty key list means every announced value is compared, as a restore can touch any of
    // them.
    changing({}, [&] { table_->restoreDefaults(kept); });
}

void Preferences::addLocalFolder(const std::string& path) {
    changing({Settings::localFolderPaths.name}, [&] { table_->addLocalFolder(path); });
}

void Preferences::recordRecentFolder(const std::string& id, std::int64_t max) {
    changing({Settings::recentFolderIDs.name}, [&] { table_->recordRecentFolder(id, max); });
}

void Preferences::setSourceRule(const std::string& domain, const std::string& folderID) {
    changing({Settings::sourceRules.name}, [&] { table_->setSourceRule(domain, folderID); });
}

void Preferences::removeSourceRule(const std::string& domain) {
    changing({Settings::sourceRules.name}, [&] { table_->removeSourceRule(domain); });
}

// Reads "-20 40 800 600" as a frame at x -20, y 40; negative positions are allowed. "0 0 800" has
// three parts and "0 0 0 600" has no width, so both give no frame, as does any part that is not an
// integer.
std::optional<QRect> Preferences::windowFrame(std::string_view name) const {
    const std::optional<std::string> stored = get(SettingKey::OptionalString{name});
    if (!stored) return std::nullopt;
    const QStringList parts =
        QString::fromStdString(*stored).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

// Writes the four numbers in the order `windowFrame` reads them. The size is not checked here; a
// frame without a positive size is stored but read back as absent.
void Preferences::setWindowFrame(std::string_view name, const QRect& frame) {
    const QString text = QStringLiteral("%1 %2 %3 %4")
                             .arg(frame.x())
                             .arg(frame.y())
                             .arg(frame.width())
                             .arg(frame.height());
    set(SettingKey::OptionalString{name}, text.toStdString());
}

void Preferences::changing(std::initializer_list<std::string_view> keys,
                           const std::function<void()>& write) {
    // Holds pointers into the constant `announced` table, which outlives the call, next to the
    // values read before the write.
    std::vector<std::pair<const Announced*, QVariant>> before;
    for (const Announced& property : announced) {
        if (keys.size() == 0 || std::find(keys.begin(), keys.end(), property.key) != keys.end())
            before.emplace_back(&property, property.read(*this));
    }
    // Must run between the two readings. Signals follow only after the whole write, so a listener
    // that reads any preference sees the finished state.
    write();
    for (const auto& [property, value] : before) {
        // Each row is visited once, so a write that touches a value several times still announces
        // it once.
        if (property->read(*this) != value) emit(this->*property->signal)();
    }
}

}  // namespace qv
