#pragma once
// The settings screen's state, texts and actions; SettingsScreen.qml and its sections only lay
// them out. Its inputs are set from outside: the application's controller and the services it
// reads, the update checker and the screen's own watcher of the system's dark mode.
//
// The four filing switches, the tray switch and the shrink choice show the preferences
// (services/Preferences.h) as they are, and a flip writes the preference; their change signals
// announce the rows again. Every other row reads the live state of the controller and the
// services (appearance, watching, places) or the stored lists afresh, and is announced again
// whenever that state changes or one of the screen's own actions changed it; the lists among them (the appearance
// cards, the watch folders, the never-suggest list, the places covered in part) are list models
// made again on those announcements.
//
// Implementation split by section: SettingsScreenModel.cpp (inputs, switches, appearance, filing,
// tray, privacy), SettingsWatching.cpp (where it watches, folders and Full Disk Access),
// SettingsUpdates.cpp and SettingsStartFresh.cpp.
//
// Thread rules: main thread only.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <string>

#include "controller/AppController.h"
#include "design/CloudPlace.h"
#include "design/SystemAppearance.h"
#include "models/ValueListModel.h"
#include "services/FolderIndex.h"
#include "services/Preferences.h"
#include "services/Suggestions.h"
#include "services/Updates.h"
#include "services/Watching.h"
#include "support/Clock.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class SettingsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Inputs.
    Q_PROPERTY(qv::AppController* controller READ controller WRITE setController
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Preferences* preferences READ preferences WRITE setPreferences
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::FolderIndex* folderIndex READ folderIndex WRITE setFolderIndex
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Watching* watching READ watching WRITE setWatching NOTIFY servicesChanged)
    Q_PROPERTY(qv::Suggestions* suggestions READ suggestions WRITE setSuggestions
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Updates* updates READ updates WRITE setUpdates NOTIFY updatesChanged)
    Q_PROPERTY(qv::SystemAppearance* systemAppearance READ systemAppearance WRITE
                   setSystemAppearance NOTIFY appearanceChanged)

    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)

    // Appearance.
    Q_PROPERTY(QAbstractItemModel* themeCards READ themeCards CONSTANT)
    Q_PROPERTY(bool followSystem READ followSystem NOTIFY appearanceChanged)
    Q_PROPERTY(QString followDetail READ followDetail NOTIFY appearanceChanged)

    // On every filing.
    Q_PROPERTY(bool openOnLanding READ openOnLanding NOTIFY switchesChanged)
    Q_PROPERTY(bool renameEnabled READ renameEnabled NOTIFY switchesChanged)
    Q_PROPERTY(bool revealAfterFiling READ revealAfterFiling NOTIFY switchesChanged)
    Q_PROPERTY(bool closeInboxWindow READ closeInboxWindow NOTIFY switchesChanged)
    Q_PROPERTY(QString closeInboxWindowDetail READ closeInboxWindowDetail CONSTANT)
    Q_PROPERTY(QAbstractItemModel* shrinkEntries READ shrinkEntries CONSTANT)
    Q_PROPERTY(int shrinkValue READ shrinkValue NOTIFY shrinkChanged)
    Q_PROPERTY(QString shrinkLabel READ shrinkLabel NOTIFY shrinkChanged)

    // Where it watches.
    Q_PROPERTY(QString downloadsPath READ downloadsPath NOTIFY servicesChanged)
    Q_PROPERTY(QString dropFolderPath READ dropFolderPath NOTIFY servicesChanged)
    Q_PROPERTY(QString downloadsProblem READ downloadsProblem NOTIFY watchingChanged)
    Q_PROPERTY(QString dropFolderProblem READ dropFolderProblem NOTIFY watchingChanged)
    Q_PROPERTY(QAbstractItemModel* watchFolders READ watchFolders CONSTANT)
    Q_PROPERTY(bool watchingNow READ watchingNow NOTIFY watchingChanged)
    Q_PROPERTY(QString watchStatus READ watchStatus NOTIFY watchingChanged)
    Q_PROPERTY(QString watchToggleTitle READ watchToggleTitle NOTIFY watchingChanged)
    Q_PROPERTY(QString watchWarning READ watchWarning NOTIFY watchingChanged)

    // Folders.
    Q_PROPERTY(bool fullDiskAccess READ fullDiskAccess NOTIFY fullDiskAccessChanged)
    Q_PROPERTY(QString fullDiskAccessDetail READ fullDiskAccessDetail NOTIFY fullDiskAccessChanged)
    Q_PROPERTY(QAbstractItemModel* neverSuggestFolders READ neverSuggestFolders CONSTANT)
    Q_PROPERTY(QAbstractItemModel* placeWatchProblems READ placeWatchProblems CONSTANT)

    // The tray item.
    Q_PROPERTY(bool showMenuBarItem READ showMenuBarItem NOTIFY switchesChanged)
    Q_PROPERTY(QString menuBarDetail READ menuBarDetail CONSTANT)
    Q_PROPERTY(QString menuBarWarningTitle READ menuBarWarningTitle CONSTANT)
    Q_PROPERTY(QString menuBarWarningDetail READ menuBarWarningDetail CONSTANT)

    // Updates.
    Q_PROPERTY(QString versionLine READ subtitle CONSTANT)
    Q_PROPERTY(QString lastCheckedText READ lastCheckedText NOTIFY updateStateChanged)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY updateStateChanged)
    Q_PROPERTY(bool automaticChecks READ automaticChecks NOTIFY updateStateChanged)
    Q_PROPERTY(QString automaticChecksDetail READ automaticChecksDetail NOTIFY updatesChanged)
    Q_PROPERTY(QString updateOutcome READ updateOutcome NOTIFY updateStateChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateStateChanged)

    Q_PROPERTY(QString privacyNote READ privacyNote NOTIFY privacyChanged)

    // Start fresh.
    Q_PROPERTY(bool confirmingForget READ confirmingForget NOTIFY confirmingChanged)
    Q_PROPERTY(bool confirmingStartOver READ confirmingStartOver NOTIFY confirmingChanged)
    Q_PROPERTY(QString startOverDetail READ startOverDetail CONSTANT)
    Q_PROPERTY(QStringList forgottenLines READ forgottenLines CONSTANT)
    Q_PROPERTY(QStringList untouchedLines READ untouchedLines CONSTANT)

public:
    explicit SettingsScreenModel(QObject* parent = nullptr);
    ~SettingsScreenModel() override;

    // The appearance, the tray item, the hosted status, the starting places and the two resets
    // are the controller's; the switches are the preferences'; the watch folders the watching's;
    // the places the index's; the never-suggest list the suggestions'. Connects to their changes
    // once all are set.
    AppController* controller() const { return controller_; }
    void setController(AppController* controller);
    Preferences* preferences() const { return preferences_; }
    void setPreferences(Preferences* preferences);
    FolderIndex* folderIndex() const { return index_; }
    void setFolderIndex(FolderIndex* index);
    Watching* watching() const { return watching_; }
    void setWatching(Watching* watching);
    Suggestions* suggestions() const { return suggestions_; }
    void setSuggestions(Suggestions* suggestions);
    // The application's update checker (`Updates::shared()` unless replaced).
    Updates* updates() const { return updates_; }
    void setUpdates(Updates* updates);
    SystemAppearance* systemAppearance() const { return system_; }
    void setSystemAppearance(SystemAppearance* system);
    // Replaces the system clock (the time of the last update check is told against it).
    void setClock(std::shared_ptr<const Clock> clock);
    // Replaces the Full Disk Access probe (DiskAccess::hasFullDiskAccess by default).
    void setDiskAccessProbe(std::function<bool()> probe);

    // "Wendix " and the application's version, "1.0" when it has none.
    QString subtitle() const;

    // Tests Full Disk Access again; the screen calls it
    // when it appears. Nothing without the services.
    Q_INVOKABLE void load();
    // The application became active again (perhaps back from granting access): Full Disk Access
    // is tested again, and when it is granted and no local place is stored, the starting places
    // are added.
    Q_INVOKABLE void applicationBecameActive();

    // --- Appearance (SettingsScreenModel.cpp) ---

    // One card per appearance, dusk, light and dark, with the roles option, name, selected,
    // auto, caption and captionAccent. `auto`: following the system applies to it (light and
    // dark); the caption is "default" for dusk, "from the system" (in the accent) on the chosen
    // card while following, else empty. Made again whenever the appearance changes.
    QAbstractItemModel* themeCards() { return &themeCards_; }
    bool followSystem() const;
    QString followDetail() const;
    // A card was clicked: following the system stops (also when the card was chosen already),
    // then `option` is the appearance.
    Q_INVOKABLE void chooseAppearance(const QString& option);
    // Follows the system's dark mode or stops following it.
    Q_INVOKABLE void setFollowSystem(bool on);

    // --- On every filing (SettingsScreenModel.cpp) ---

    bool openOnLanding() const;
    bool renameEnabled() const;
    bool revealAfterFiling() const;
    bool closeInboxWindow() const;
    // The switch is kept so the choice is remembered, and says that it does nothing here.
    static QString closeInboxWindowDetail();
    Q_INVOKABLE void setOpenOnLanding(bool on);
    Q_INVOKABLE void setRenameEnabled(bool on);
    Q_INVOKABLE void setRevealAfterFiling(bool on);
    Q_INVOKABLE void setCloseInboxWindow(bool on);
    // The shrink menu's entries in order, with the roles value, label (ShrinkChoice) and chosen
    // (the entry `shrinkValue` names); made again whenever the choice changes.
    QAbstractItemModel* shrinkEntries() { return &shrinkEntries_; }
    int shrinkValue() const;
    QString shrinkLabel() const;
    // An entry of the shrink menu was picked: 0 turns shrinking off (the target stays); a size
    // turns it on with that target, for the Inbox's Shrink action too.
    Q_INVOKABLE void chooseShrink(int value);

    // --- Where it watches, folders (SettingsWatching.cpp) ---

    QString downloadsPath() const;
    QString dropFolderPath() const;
    QString downloadsProblem() const;
    QString dropFolderProblem() const;
    // The user's watch folders in stored order, with the roles path, name and problem;
    // made again whenever watching changes.
    QAbstractItemModel* watchFolders() { return &watchFolders_; }
    bool watchingNow() const;
    QString watchStatus() const;       // "Watching now" or "Paused"
    QString watchToggleTitle() const;  // "Pause" or "Resume"
    // Empty unless a watcher exists whose start failed for some folders.
    QString watchWarning() const;
    Q_INVOKABLE void addWatchFolder();
    Q_INVOKABLE void removeWatchFolder(const QString& path);
    Q_INVOKABLE void toggleWatching();

    bool fullDiskAccess() const { return fullDiskAccess_; }
    QString fullDiskAccessDetail() const;
    // Opens the place where access is granted (on this system, the home folder).
    Q_INVOKABLE void turnOnDiskAccess() const;
    // The never-suggest list in stored order, with the roles path, name and place (the cloud
    // place the folder lies in); made again whenever the list or the places change.
    QAbstractItemModel* neverSuggestFolders() { return &neverSuggestFolders_; }
    // What the index or the watches cover only in part, with the roles path and problem: first,
    // when the folder cap cuts places short, one notice for all of them (no path) that says per
    // place what is indexed and what is left out; then the places some of whose folders are not
    // watched, in place order. Made again whenever the places change.
    QAbstractItemModel* placeWatchProblems() { return &placeWatchProblems_; }
    Q_INVOKABLE void chooseNeverSuggest();
    Q_INVOKABLE void suggestAgain(const QString& path);

    // --- The tray item (SettingsScreenModel.cpp) ---

    bool showMenuBarItem() const;
    static QString menuBarDetail();
    static QString menuBarWarningTitle();
    static QString menuBarWarningDetail();
    Q_INVOKABLE void setShowMenuBarItem(bool on);

    // --- Updates (SettingsUpdates.cpp) ---

    // "Not checked yet" without a check; "Checked just now" under a minute ago or for a time
    // after `now`; else "Checked " and how long ago.
    static QString lastCheckedText(const QDateTime& lastChecked, TimePoint now);
    QString lastCheckedText() const;
    bool canCheck() const;
    bool automaticChecks() const;
    QString automaticChecksDetail() const;
    // What the last check found, while it is news: a check the user started (running or
    // finished), or a newer version found by any check; empty otherwise.
    QString updateOutcome() const;
    bool updateAvailable() const;
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void setAutomaticChecks(bool on);
    Q_INVOKABLE void openDownloadPage() const;

    // True when close calls may go to the hosted model (see privacyNote).
    bool hostedRerankingOn() const;
    // The privacy note; while hosted re-ranking is on it says what is sent.
    QString privacyNote() const;

    // --- Start fresh (SettingsStartFresh.cpp) ---

    bool confirmingForget() const { return confirmingForget_; }
    bool confirmingStartOver() const { return confirmingStartOver_; }
    static QString startOverDetail();
    static QStringList forgottenLines();
    static QStringList untouchedLines();
    // The alert's question is shown; its answers close it.
    Q_INVOKABLE void askForget();
    // Forgets what was learned, once, while the question is open; closes it.
    Q_INVOKABLE void confirmForget();
    Q_INVOKABLE void cancelForget();
    Q_INVOKABLE void askStartOver();
    // Closes the sheet, then starts over, once, while the sheet is open.
    Q_INVOKABLE void confirmStartOver();
    Q_INVOKABLE void cancelStartOver();

signals:
    void servicesChanged();
    void updatesChanged();
    void appearanceChanged();
    void switchesChanged();
    void shrinkChanged();
    void watchingChanged();
    void fullDiskAccessChanged();
    void neverSuggestChanged();
    void placesChanged();
    void updateStateChanged();
    void privacyChanged();
    void confirmingChanged();

private:
    friend struct ServiceWiring;
    bool ready() const {
        return controller_ && preferences_ && index_ && watching_ && suggestions_;
    }
    void unwire();
    void wire();

    struct ThemeCard {
        QString option;
        QString name;
        bool selected = false;
        bool automatic = false;
        QString caption;
        bool captionAccent = false;
        bool operator==(const ThemeCard&) const = default;
    };
    struct ShrinkEntry {
        int value = 0;
        bool chosen = false;
        bool operator==(const ShrinkEntry&) const = default;
    };
    struct WatchedFolder {
        QString path;
        QString name;
        QString problem;
        bool operator==(const WatchedFolder&) const = default;
    };
    struct NamedFolder {
        QString path;
        QString name;
        CloudPlace place;
        bool operator==(const NamedFolder&) const = default;
    };
    struct PlaceProblem {
        QString path;
        QString problem;
        bool operator==(const PlaceProblem&) const = default;
    };

    // Each list made afresh from what it shows.
    void makeThemeCards();
    void makeShrinkEntries();
    void makeWatchFolders();
    void makeNeverSuggestFolders();
    void makePlaceWatchProblems();

    Preferences* settings() const;
    bool systemIsDark() const;
    void setFullDiskAccess(bool granted);
    void setConfirming(bool& flag, bool on);

    QPointer<AppController> controller_;
    QPointer<Preferences> preferences_;
    QPointer<FolderIndex> index_;
    QPointer<Watching> watching_;
    QPointer<Suggestions> suggestions_;
    QPointer<Updates> updates_;
    QPointer<SystemAppearance> system_;
    std::shared_ptr<const Clock> clock_;
    std::function<bool()> diskAccessProbe_;
    // Keeps "Checked 5 minutes ago" true while the screen stays open.
    QTimer lastCheckedRefresh_;

    bool fullDiskAccess_ = false;
    bool confirmingForget_ = false;
    bool confirmingStartOver_ = false;

    ValueListModel<ThemeCard> themeCards_;
    ValueListModel<ShrinkEntry> shrinkEntries_;
    ValueListModel<WatchedFolder> watchFolders_;
    ValueListModel<NamedFolder> neverSuggestFolders_;
    ValueListModel<PlaceProblem> placeWatchProblems_;
};

}  // namespace qv
