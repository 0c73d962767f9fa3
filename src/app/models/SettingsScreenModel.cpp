// The screen's inputs, and the appearance, filing, tray and privacy rows.

#include "models/SettingsScreenModel.h"

#include <QCoreApplication>

#include "models/ApplicationActivation.h"
#include "models/ShrinkChoice.h"
#include "places/DiskAccess.h"
#include "services/EngineServices.h"

namespace qv {
namespace {

// How often the time of the last update check is told again while the screen is open.
constexpr int lastCheckedRefreshMs = 30 * 1000;

QString cardName(const QString& option) {
    if (option == QLatin1String("light")) return QStringLiteral("Light");
    if (option == QLatin1String("dark")) return QStringLiteral("Dark");
    return QStringLiteral("Dusk");
}

}  // namespace

SettingsScreenModel::SettingsScreenModel(QObject* parent)
    : QObject(parent),
      clock_(std::make_shared<SystemClock>()),
      diskAccessProbe_([] { return DiskAccess::hasFullDiskAccess(); }),
      themeCards_({{"option", [](const ThemeCard& card) { return QVariant(card.option); }},
                   {"name", [](const ThemeCard& card) { return QVariant(card.name); }},
                   {"selected", [](const ThemeCard& card) { return QVariant(card.selected); }},
                   {"auto", [](const ThemeCard& card) { return QVariant(card.automatic); }},
                   {"caption", [](const ThemeCard& card) { return QVariant(card.caption); }},
                   {"captionAccent",
                    [](const ThemeCard& card) { return QVariant(card.captionAccent); }}},
                  this),
      shrinkEntries_(
          {{"value", [](const ShrinkEntry& entry) { return QVariant(entry.value); }},
           {"label",
            [](const ShrinkEntry& entry) { return QVariant(ShrinkChoice::label(entry.value)); }},
           {"chosen", [](const ShrinkEntry& entry) { return QVariant(entry.chosen); }}},
          this),
      watchFolders_({{"path", [](const WatchedFolder& row) { return QVariant(row.path); }},
                     {"name", [](const WatchedFolder& row) { return QVariant(row.name); }},
                     {"problem", [](const WatchedFolder& row) { return QVariant(row.problem); }}},
                    this),
      neverSuggestFolders_({{"path", [](const NamedFolder& row) { return QVariant(row.path); }},
                            {"name", [](const NamedFolder& row) { return QVariant(row.name); }},
                            {"place",
                             [](const NamedFolder& row) { return QVariant::fromValue(row.place); }}},
                           this),
      placeWatchProblems_(
          {{"path", [](const PlaceProblem& row) { return QVariant(row.path); }},
           {"problem", [](const PlaceProblem& row) { return QVariant(row.problem); }}},
          this) {
    connect(this, &SettingsScreenModel::appearanceChanged, this,
            &SettingsScreenModel::makeThemeCards);
    connect(this, &SettingsScreenModel::shrinkChanged, this,
            &SettingsScreenModel::makeShrinkEntries);
    connect(this, &SettingsScreenModel::watchingChanged, this,
            &SettingsScreenModel::makeWatchFolders);
    connect(this, &SettingsScreenModel::neverSuggestChanged, this,
            &SettingsScreenModel::makeNeverSuggestFolders);
    connect(this, &SettingsScreenModel::placesChanged, this,
            &SettingsScreenModel::makePlaceWatchProblems);
    connect(this, &SettingsScreenModel::placesChanged, this,
            &SettingsScreenModel::makeNeverSuggestFolders);
    makeThemeCards();
    makeShrinkEntries();
    lastCheckedRefresh_.setInterval(lastCheckedRefreshMs);
    connect(&lastCheckedRefresh_, &QTimer::timeout, this, &SettingsScreenModel::updateStateChanged);
    lastCheckedRefresh_.start();
    setUpdates(Updates::shared());
    onApplicationActive(this, [this] { applicationBecameActive(); });
}

SettingsScreenModel::~SettingsScreenModel() = default;

void SettingsScreenModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    if (controller_) {
        disconnect(controller_, nullptr, this, nullptr);
        disconnect(&controller_->folderIndex(), nullptr, this, nullptr);
        disconnect(&controller_->watching(), nullptr, this, nullptr);
        disconnect(&controller_->settings(), nullptr, this, nullptr);
    }
    controller_ = controller;
    if (controller_) {
        connect(controller_, &AppController::appearanceChanged, this,
                &SettingsScreenModel::appearanceChanged);
        connect(controller_, &AppController::followSystemAppearanceChanged, this,
                &SettingsScreenModel::appearanceChanged);
        Preferences* preferences = &controller_->settings();
        connect(preferences, &Preferences::reduceSizeByDefaultChanged, this,
                &SettingsScreenModel::shrinkChanged);
        connect(preferences, &Preferences::reduceTargetMBChanged, this,
                &SettingsScreenModel::shrinkChanged);
        for (const auto changed :
             {&Preferences::openWindowOnLandingChanged, &Preferences::renameEnabledChanged,
              &Preferences::revealAfterFilingChanged, &Preferences::closeInboxWindowChanged,
              &Preferences::showMenuBarItemChanged})
            connect(preferences, changed, this, &SettingsScreenModel::switchesChanged);
        connect(preferences, &Preferences::useHostedLLMChanged, this,
                &SettingsScreenModel::privacyChanged);
        connect(&controller_->watching(), &Watching::watchingChanged, this,
                &SettingsScreenModel::watchingChanged);
        connect(controller_, &AppController::hostedStatusChanged, this,
                &SettingsScreenModel::privacyChanged);
        connect(controller_->folderIndex().rootsModel(), &QAbstractItemModel::modelReset, this,
                &SettingsScreenModel::placesChanged);
        connect(&controller_->folderIndex(), &FolderIndex::placesWatchingChanged, this,
                &SettingsScreenModel::placesChanged);
    }
    emit controllerChanged();
    // Everything shown comes from the controller: all of it is new.
    emit appearanceChanged();
    emit shrinkChanged();
    emit watchingChanged();
    emit placesChanged();
    emit privacyChanged();
    emit switchesChanged();
    load();
}

void SettingsScreenModel::setSystemAppearance(SystemAppearance* system) {
    if (system_ == system) return;
    if (system_) disconnect(system_, nullptr, this, nullptr);
    system_ = system;
    if (system_) {
        connect(system_, &SystemAppearance::isDarkChanged, this,
                &SettingsScreenModel::appearanceChanged);
    }
    emit appearanceChanged();
}

void SettingsScreenModel::setClock(std::shared_ptr<const Clock> clock) {
    clock_ = std::move(clock);
    emit updateStateChanged();
}

void SettingsScreenModel::setDiskAccessProbe(std::function<bool()> probe) {
    diskAccessProbe_ = std::move(probe);
}

Preferences* SettingsScreenModel::settings() const {
    return controller_ ? &controller_->settings() : nullptr;
}

QString SettingsScreenModel::subtitle() const {
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Wendix ") + (version.isEmpty() ? QStringLiteral("1.0") : version);
}

void SettingsScreenModel::load() {
    if (!controller_) return;
    setFullDiskAccess(diskAccessProbe_());
    emit neverSuggestChanged();
}

void SettingsScreenModel::applicationBecameActive() {
    setFullDiskAccess(diskAccessProbe_());
    Preferences* stored = settings();
    if (stored && stored->get(Settings::localFolderPaths).empty() && diskAccessProbe_())
        controller_->seedStartingPlaces();
}

void SettingsScreenModel::setFullDiskAccess(bool granted) {
    if (fullDiskAccess_ == granted) return;
    fullDiskAccess_ = granted;
    emit fullDiskAccessChanged();
}

// --- Appearance ---

bool SettingsScreenModel::systemIsDark() const {
    return system_ && system_->isDark();
}

bool SettingsScreenModel::followSystem() const {
    return controller_ && controller_->followSystemAppearance();
}

void SettingsScreenModel::makeThemeCards() {
    const QString chosen = controller_ ? controller_->appearance() : QStringLiteral("dusk");
    std::vector<ThemeCard> cards;
    for (const QString& option : {QStringLiteral("dusk"), QStringLiteral("light"),
                                  QStringLiteral("dark")}) {
        const bool selected = option == chosen;
        const bool automatic = option != QLatin1String("dusk") && followSystem();
        QString caption;
        if (option == QLatin1String("dusk")) {
            caption = QStringLiteral("default");
        } else if (automatic && selected) {
            caption = QStringLiteral("from the system");
        }
        cards.push_back({option, cardName(option), selected, automatic, caption,
                         automatic && selected});
    }
    themeCards_.update(std::move(cards));
}

QString SettingsScreenModel::followDetail() const {
    if (followSystem()) {
        return QStringLiteral("Wendix is following the system, which is currently ") +
               (systemIsDark() ? QStringLiteral("Dark") : QStringLiteral("Light")) +
               QStringLiteral(". Pick an appearance above to set it yourself.");
    }
    return QStringLiteral(
        "Off, so Wendix stays on whatever you pick. Turn it on to hand Light and Dark back to "
        "the system.");
}

void SettingsScreenModel::chooseAppearance(const QString& option) {
    if (!controller_) return;
    controller_->setFollowSystemAppearanceFlag(false);
    controller_->setAppearance(option);
}

void SettingsScreenModel::setFollowSystem(bool on) {
    if (controller_) controller_->setFollowSystemAppearance(on, systemIsDark());
}

// --- On every filing ---

QString SettingsScreenModel::closeInboxWindowDetail() {
    return QStringLiteral(
        "Keeps Files windows from piling up behind Wendix. Files can't be asked to close its "
        "windows on this computer, so for now this does nothing.");
}

bool SettingsScreenModel::openOnLanding() const {
    return !controller_ || settings()->openWindowOnLanding();
}

bool SettingsScreenModel::renameEnabled() const {
    return controller_ && settings()->renameEnabled();
}

bool SettingsScreenModel::revealAfterFiling() const {
    return !controller_ || settings()->revealAfterFiling();
}

bool SettingsScreenModel::closeInboxWindow() const {
    return !controller_ || settings()->closeInboxWindow();
}

void SettingsScreenModel::setOpenOnLanding(bool on) {
    if (controller_) settings()->setOpenWindowOnLanding(on);
}

void SettingsScreenModel::setRenameEnabled(bool on) {
    if (controller_) settings()->setRenameEnabled(on);
}

void SettingsScreenModel::setRevealAfterFiling(bool on) {
    if (controller_) settings()->setRevealAfterFiling(on);
}

void SettingsScreenModel::setCloseInboxWindow(bool on) {
    if (controller_) settings()->setCloseInboxWindow(on);
}

void SettingsScreenModel::makeShrinkEntries() {
    std::vector<ShrinkEntry> entries;
    for (const int value : ShrinkChoice::values()) entries.push_back({value, value == shrinkValue()});
    shrinkEntries_.update(std::move(entries));
}

int SettingsScreenModel::shrinkValue() const {
    if (!controller_) return 0;
    const Preferences& stored = *settings();
    return ShrinkChoice::shownValue(stored.reduceSizeByDefault(), stored.reduceTargetMB());
}

QString SettingsScreenModel::shrinkLabel() const {
    return ShrinkChoice::label(shrinkValue());
}

void SettingsScreenModel::chooseShrink(int value) {
    if (!controller_) return;
    const bool on = value > 0;
    settings()->setReduceSizeByDefault(on);
    if (on) settings()->setReduceTargetMB(value);
}

// --- The tray item ---

QString SettingsScreenModel::menuBarDetail() {
    return QStringLiteral(
        "Shows what's waiting and opens Wendix with no window on screen. Closing the window "
        "only hides it either way, and Wendix keeps catching files.");
}

QString SettingsScreenModel::menuBarWarningTitle() {
    return QStringLiteral("Closing the window hides Wendix");
}

QString SettingsScreenModel::menuBarWarningDetail() {
    return QStringLiteral(
        "It keeps catching files with no window and no menu bar item to show for it. To bring "
        "the window back, open Wendix again from your applications.");
}

bool SettingsScreenModel::showMenuBarItem() const {
    return !controller_ || settings()->showMenuBarItem();
}

void SettingsScreenModel::setShowMenuBarItem(bool on) {
    if (controller_) controller_->setShowMenuBarItem(on);
}

// --- Privacy ---

bool SettingsScreenModel::hostedRerankingOn() const {
    return controller_ && hostedRerankAvailable() && settings()->useHostedLLM() &&
           controller_->hostedConfigured();
}

QString SettingsScreenModel::privacyNote() const {
    if (hostedRerankingOn()) {
        return QStringLiteral(
            "No account. Reading and text recognition happen on this computer. When two folders "
            "are a close call, Wendix sends the document's name, the names found in it and a "
            "short snippet of its text, with the folders in question, to Anthropic's hosted model "
            "to decide. Otherwise it only goes online to look for updates, plus a crash report if "
            "you choose to send one.");
    }
    return QStringLiteral(
        "No account. Reading, text recognition and ranking all happen on this computer, and "
        "nothing from your files leaves it. Wendix only goes online to look for updates, plus a "
        "crash report if you choose to send one.");
}

}  // namespace qv
