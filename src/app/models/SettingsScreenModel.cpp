// The screen's inputs, and the appearance, filing, tray and privacy rows.

#include "models/SettingsScreenModel.h"

#include <QCoreApplication>

#include "models/ApplicationActivation.h"
#include "models/ServiceWiring.h"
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
    ServiceWiring::replace(controller_, controller, *this);
}

void SettingsScreenModel::setPreferences(Preferences* preferences) {
    ServiceWiring::replace(preferences_, preferences, *this);
}

void SettingsScreenModel::setFolderIndex(FolderIndex* index) {
    ServiceWiring::replace(index_, index, *this);
}

void SettingsScreenModel::setWatching(Watching* watching) {
    ServiceWiring::replace(watching_, watching, *this);
}

void SettingsScreenModel::setSuggestions(Suggestions* suggestions) {
    ServiceWiring::replace(suggestions_, suggestions, *this);
}

void SettingsScreenModel::unwire() {
    const std::initializer_list<QObject*> services{controller_, preferences_, index_, watching_};
    for (QObject* service : services) {
        if (service) disconnect(service, nullptr, this, nullptr);
    }
}

void SettingsScreenModel::wire() {
    if (ready()) {
        connect(controller_, &AppController::appearanceChanged, this,
                &SettingsScreenModel::appearanceChanged);
        connect(controller_, &AppController::followSystemAppearanceChanged, this,
                &SettingsScreenModel::appearanceChanged);
        connect(preferences_, &Preferences::reduceSizeByDefaultChanged, this,
                &SettingsScreenModel::shrinkChanged);
        connect(preferences_, &Preferences::reduceTargetMBChanged, this,
                &SettingsScreenModel::shrinkChanged);
        for (const auto changed :
             {&Preferences::openWindowOnLandingChanged, &Preferences::renameEnabledChanged,
              &Preferences::revealAfterFilingChanged, &Preferences::closeInboxWindowChanged,
              &Preferences::showMenuBarItemChanged})
            connect(preferences_, changed, this, &SettingsScreenModel::switchesChanged);
        connect(preferences_, &Preferences::useHostedLLMChanged, this,
                &SettingsScreenModel::privacyChanged);
        connect(watching_, &Watching::watchingChanged, this,
                &SettingsScreenModel::watchingChanged);
        connect(controller_, &AppController::hostedStatusChanged, this,
                &SettingsScreenModel::privacyChanged);
        connect(index_, &FolderIndex::placesChanged, this, &SettingsScreenModel::placesChanged);
        connect(index_, &FolderIndex::placesWatchingChanged, this,
                &SettingsScreenModel::placesChanged);
    }
    emit servicesChanged();
    // Everything shown comes from the services: all of it is new.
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

QString SettingsScreenModel::subtitle() const {
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Wendix ") + (version.isEmpty() ? QStringLiteral("1.0") : version);
}

void SettingsScreenModel::load() {
    if (!ready()) return;
    setFullDiskAccess(diskAccessProbe_());
    emit neverSuggestChanged();
}

void SettingsScreenModel::applicationBecameActive() {
    setFullDiskAccess(diskAccessProbe_());
    if (ready() && preferences_->get(Settings::localFolderPaths).empty() && diskAccessProbe_())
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
    return ready() && controller_->followSystemAppearance();
}

void SettingsScreenModel::makeThemeCards() {
    const QString chosen = ready() ? controller_->appearance() : QStringLiteral("dusk");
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
    if (!ready()) return;
    controller_->setFollowSystemAppearanceFlag(false);
    controller_->setAppearance(option);
}

void SettingsScreenModel::setFollowSystem(bool on) {
    if (ready()) controller_->setFollowSystemAppearance(on, systemIsDark());
}

// --- On every filing ---

QString SettingsScreenModel::closeInboxWindowDetail() {
    return QStringLiteral(
        "Keeps Files windows from piling up behind Wendix. Files can't be asked to close its "
        "windows on this computer, so for now this does nothing.");
}

bool SettingsScreenModel::openOnLanding() const {
    return !ready() || preferences_->openWindowOnLanding();
}

bool SettingsScreenModel::renameEnabled() const {
    return ready() && preferences_->renameEnabled();
}

bool SettingsScreenModel::revealAfterFiling() const {
    return !ready() || preferences_->revealAfterFiling();
}

bool SettingsScreenModel::closeInboxWindow() const {
    return !ready() || preferences_->closeInboxWindow();
}

void SettingsScreenModel::setOpenOnLanding(bool on) {
    if (ready()) preferences_->setOpenWindowOnLanding(on);
}

void SettingsScreenModel::setRenameEnabled(bool on) {
    if (ready()) preferences_->setRenameEnabled(on);
}

void SettingsScreenModel::setRevealAfterFiling(bool on) {
    if (ready()) preferences_->setRevealAfterFiling(on);
}

void SettingsScreenModel::setCloseInboxWindow(bool on) {
    if (ready()) preferences_->setCloseInboxWindow(on);
}

void SettingsScreenModel::makeShrinkEntries() {
    std::vector<ShrinkEntry> entries;
    for (const int value : ShrinkChoice::values()) entries.push_back({value, value == shrinkValue()});
    shrinkEntries_.update(std::move(entries));
}

int SettingsScreenModel::shrinkValue() const {
    if (!ready()) return 0;
    const Preferences& stored = *preferences_;
    return ShrinkChoice::shownValue(stored.reduceSizeByDefault(), stored.reduceTargetMB());
}

QString SettingsScreenModel::shrinkLabel() const {
    return ShrinkChoice::label(shrinkValue());
}

void SettingsScreenModel::chooseShrink(int value) {
    if (!ready()) return;
    const bool on = value > 0;
    preferences_->setReduceSizeByDefault(on);
    if (on) preferences_->setReduceTargetMB(value);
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
        "It keeps catching files with no window and no tray icon to show for it. To bring "
        "the window back, open Wendix again from your applications.");
}

bool SettingsScreenModel::showMenuBarItem() const {
    return !ready() || preferences_->showMenuBarItem();
}

void SettingsScreenModel::setShowMenuBarItem(bool on) {
    if (ready()) controller_->setShowMenuBarItem(on);
}

// --- Privacy ---

bool SettingsScreenModel::hostedRerankingOn() const {
    return ready() && hostedRerankAvailable() && preferences_->useHostedLLM() &&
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
