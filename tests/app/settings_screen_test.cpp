// The settings screen's view models, one per section, over a real controller (temporary home,
// real settings file, database and watchers); the system's dark mode, the Full Disk Access probe,
// the clock and the update feed are fakes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "ControllerHarness.h"
#include "ModelRows.h"
#include "core/Unprivileged.h"
#include "models/AppearanceSectionModel.h"
#include "models/FilingSectionModel.h"
#include "models/FoldersSectionModel.h"
#include "models/PrivacyNoteModel.h"
#include "models/ShrinkChoice.h"
#include "models/StartFreshModel.h"
#include "models/UpdatesSectionModel.h"
#include "models/WatchFolderProblem.h"
#include "models/WatchSectionModel.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Finds the card whose "option" role matches and returns that row's roles by name, so a test can
// read a caption or a flag without knowing the order of the cards. For an option with no card the
// map is empty, and its missing entries then read as an empty string or false.
QVariantMap card(AppearanceSectionModel& model, const QString& option) {
    const QAbstractItemModel& cards = *model.themeCards();
    for (int row = 0; row < cards.rowCount(); ++row) {
        if (roleValue(cards, row, "option") == option) return rowValues(cards, row);
    }
    // ADD_FAILURE records the failure and lets the function go on. An ASSERT macro returns without
    // a value, so it would not compile in a function that returns a map.
    ADD_FAILURE() << "no card " << option.toStdString();
    return {};
}

// One role of the rows as text, in row order. Despite the name the key can be any role: the tests
// also pass "path", "problem" and "chosen", and a boolean role comes out as "true" or "false".
QStringList names(const QAbstractItemModel* rows, const char* key) {
    return roleTexts(*rows, key);
}

// A test first stores what the controller should find, by way of h.make() and h.preferences(), and
// then calls open(), which starts the controller. Settings written after that reach a running
// application, so they test how a model follows a change, not how it loads.
class SettingsScreen : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the folders are open again by the time
    // the harness and its temporary home go away. The overload with an error code keeps a folder
    // that is already gone from throwing out of a destructor.
    ~SettingsScreen() override {
        std::error_code ignored;
        for (const std::string& locked : lockedFolders_) {
            fs::permissions(locked, fs::perms(0755), ignored);
        }
    }

    // A folder below the home, made and closed to everyone but root, inside folders opened to
    // others; opened again when the test ends, so that the home can be removed.
    std::string lockedFolder(std::string_view relative) {
        // Another user needs search permission on the folders above as well. Were one of these
        // closed, that user would be stopped there and never reach the folder the test means to
        // refuse.
        for (const std::string& open : {home.root(), home.path("home")}) {
            fs::permissions(open, fs::perms(0755));
        }
        const std::string locked = home.folder(relative);
        fs::permissions(locked, fs::perms::none);
        lockedFolders_.push_back(locked);
        return locked;
    }

    // The controller started (over the settings stored so far) at the first call, and a
    // section's model over it with the fakes, as the screen makes it.
    template <typename Model>
    Model& open() {
        // An empty list of models stands for "not started yet", so later calls add further
        // sections over the same running controller. A test that calls h.start() itself must not
        // use open() afterwards, or the controller would be started a second time.
        if (models.empty()) h.start();
        auto model = std::make_unique<Model>();
        // The requires expression is settled at compile time for the given Model, so a section
        // without this setter skips the call. The probe reads diskAccess when it is run, not when
        // it is installed, so a test can change the answer later, and it counts its runs.
        if constexpr (requires { model->setDiskAccessProbe([] { return true; }); })
            model->setDiskAccessProbe([this] { ++probes; return diskAccess; });
        if constexpr (requires { model->setClock(h.clock); }) model->setClock(h.clock);
        // Handed over after the fakes are in place, so that anything the model reads while it is
        // given its services already comes from them.
        h.serve(*model);
        // Taken before the move, which leaves the local pointer null. The model itself stays where
        // it is on the heap, so the reference remains good when the vector grows with later calls.
        Model& made = *model;
        models.push_back(std::move(model));
        return made;
    }

    // Declared before the models, and so destroyed after them: the sections go first, while the
    // controller they refer to still exists.
    ControllerHarness h;
    // A shorter name for the harness's own home, not a second one. It has to follow h, which must
    // exist before it is bound.
    TemporaryHome& home = h.home;
    // The answer the fake probe gives. Set it before open() to have the section start without
    // access.
    bool diskAccess = true;
    int probes = 0;
    // Owns the opened sections until the test ends. They are held as QObject, whose virtual
    // destructor deletes them properly, so a Model must derive from it.
    std::vector<std::unique_ptr<QObject>> models;

private:
    std::vector<std::string> lockedFolders_;
};

// The first two models are never served, which pins down their starting values: "Off" and no
// access. The same properties then differ on the opened models, so the later checks can't pass on
// a value that was there from the start.
TEST_F(SettingsScreen, OpeningShowsTheStoredSettingsNotTheStartingValues) {
    FilingSectionModel unloaded;
    EXPECT_EQ(unloaded.shrinkLabel(), "Off");  // until it is given the preferences
    FoldersSectionModel unprobed;
    EXPECT_FALSE(unprobed.fullDiskAccess());

    {
        // Between make() and start(): the preferences exist, but the controller has yet to start
        // over them. Opening the section below is what starts it.
        h.make();
        h.preferences().set(Settings::reduceSizeByDefault, true);
        h.preferences().set(Settings::reduceTargetMB, 2);
    }
    FilingSectionModel& m = open<FilingSectionModel>();
    ASSERT_EQ(m.shrinkEntries()->rowCount(), 5);
    EXPECT_EQ(names(m.shrinkEntries(), "label"),
              (QStringList{"Off", "Under 1 MB", "Under 2 MB", "Under 5 MB", "Under 10 MB"}));
    EXPECT_EQ(m.shrinkLabel(), "Under 2 MB");
    EXPECT_TRUE(open<FoldersSectionModel>().fullDiskAccess());
}

TEST_F(SettingsScreen, TheVersionLineNamesTheVersionOrOnePointZero) {
    // The version belongs to the whole process, so it is put back at the end for the tests that
    // run after this one. The checks between are EXPECTs, which don't return early and so can't
    // skip that last line.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(UpdatesSectionModel::versionLine(), "Wendix 1.0");
    QCoreApplication::setApplicationVersion(QStringLiteral("4.5.6"));
    EXPECT_EQ(UpdatesSectionModel::versionLine(), "Wendix 4.5.6");
    QCoreApplication::setApplicationVersion(version);
}

TEST_F(SettingsScreen, FollowingTheSystemPicksLightOrDarkAndACardClickStopsIt) {
    AppearanceSectionModel& m = open<AppearanceSectionModel>();
    Appearance& c = h.appearance();
    // Nothing has been stored yet, so this is the appearance of a first start: dusk is chosen and
    // is also the card marked as the default.
    EXPECT_EQ(card(m, "dusk")["caption"], "default");
    EXPECT_TRUE(card(m, "dusk")["selected"].toBool());
    EXPECT_EQ(m.followDetail(), "Off, so Wendix stays on whatever you pick. Turn it on to hand "
                                "Light and Dark back to the system.");

    // Changed while the model is not following yet, so the move from dusk to dark below comes from
    // turning following on, not from a change in the system.
    ASSERT_TRUE(h.turnSystemDark(true));
    m.setFollowSystem(true);
    EXPECT_EQ(c.choice(), "dark");
    EXPECT_TRUE(card(m, "dark")["selected"].toBool());
    EXPECT_EQ(card(m, "dark")["caption"], "from the system");
    EXPECT_TRUE(card(m, "dark")["captionAccent"].toBool());
    // While following, both Light and Dark carry "auto", because the system may pick either, but
    // the caption naming the system is on the current one alone. Dusk is never picked by the
    // system and keeps its own caption.
    EXPECT_EQ(card(m, "light")["caption"], "");
    EXPECT_TRUE(card(m, "light")["auto"].toBool());
    EXPECT_FALSE(card(m, "dusk")["auto"].toBool());
    EXPECT_EQ(card(m, "dusk")["caption"], "default");
    EXPECT_EQ(m.followDetail(), "Wendix is following the system, which is currently Dark. Pick "
                                "an appearance above to set it yourself.");

    // Clicking the card that is chosen already still stops following.
    QSignalSpy changed(&m, &AppearanceSectionModel::choiceChanged);
    // The choice is dark before and after, so a model that returned early on an unchanged choice
    // would leave following on and the caption out of date. The signal is needed for the same
    // reason: the cards change although the choice does not.
    m.chooseAppearance(QStringLiteral("dark"));
    EXPECT_FALSE(m.followSystem());
    EXPECT_FALSE(h.preferences().get(Settings::followSystemAppearance));
    EXPECT_EQ(card(m, "dark")["caption"], "");
    EXPECT_GE(changed.count(), 1);

    m.setFollowSystem(true);
    m.chooseAppearance(QStringLiteral("light"));
    EXPECT_FALSE(m.followSystem());
    EXPECT_EQ(c.choice(), "light");
    // Read from the stored settings as well as from the live object, so a choice that was shown
    // but not saved would be caught.
    EXPECT_EQ(h.preferences().get(Settings::appearance), "light");
    EXPECT_TRUE(m.followDetail().startsWith("Off,"));

    // From dusk, following moves the choice to the system's mode; stopping keeps it.
    m.chooseAppearance(QStringLiteral("dusk"));
    // The model stopped following above, so the system's change alone leaves dusk chosen. It takes
    // effect when following is turned on again in the next line.
    ASSERT_TRUE(h.turnSystemDark(false));
    m.setFollowSystem(true);
    EXPECT_EQ(c.choice(), "light");
    m.setFollowSystem(false);
    EXPECT_EQ(c.choice(), "light");

    // The cards follow the choice however it is written.
    h.preferences().setAppearance(QStringLiteral("dark"));
    EXPECT_TRUE(card(m, "dark")["selected"].toBool());
    EXPECT_FALSE(card(m, "light")["selected"].toBool());
}

// The menu offers 1, 2, 5 and 10 MB, with 0 standing for Off. A stored target outside these has to
// be shown as one of them without being overwritten.
TEST_F(SettingsScreen, TheShrinkMenuShowsTheLiveChoiceAndKeepsAnUnofferedTarget) {
    struct Case {
        bool reduce;
        int target;
        int shown;
        const char* label;
    };
    // A target of 3 is shown as 10, not as the nearer 2 or 5. A target of 0 with reducing on is
    // also shown as 10, since Off depends on the switch and not on the number: with the switch
    // off, even the offered 5 is shown as 0.
    for (const Case& k : std::vector<Case>{{true, 3, 10, "Under 10 MB"},
                                           {true, 0, 10, "Under 10 MB"},
                                           {true, 2, 2, "Under 2 MB"},
                                           {false, 5, 0, "Off"}}) {
        EXPECT_EQ(ShrinkChoice::shownValue(k.reduce, k.target), k.shown) << k.target;
        EXPECT_EQ(ShrinkChoice::label(k.shown), k.label);
    }

    {
        h.make();
        h.preferences().set(Settings::reduceSizeByDefault, true);
        h.preferences().set(Settings::reduceTargetMB, 3);
    }
    FilingSectionModel& m = open<FilingSectionModel>();
    EXPECT_EQ(m.shrinkLabel(), "Under 10 MB");
    EXPECT_EQ(h.preferences().reduceTargetMB(), 3);  // kept until an entry is picked
    // The menu checks the entry shown, and follows each choice.
    EXPECT_EQ(names(m.shrinkEntries(), "chosen"),
              (QStringList{"false", "false", "false", "false", "true"}));

    // Picking Off clears the switch and leaves the target alone, so the unoffered 3 is still
    // there, both live and stored, although the menu never listed it.
    m.chooseShrink(0);
    EXPECT_EQ(m.shrinkLabel(), "Off");
    EXPECT_FALSE(h.preferences().reduceSizeByDefault());
    EXPECT_FALSE(h.preferences().get(Settings::reduceSizeByDefault));
    EXPECT_EQ(h.preferences().reduceTargetMB(), 3);
    EXPECT_EQ(h.preferences().get(Settings::reduceTargetMB), 3);

    // Picking a size writes both settings: it turns reducing on again and replaces the 3 with 5.
    // The checked row is the fourth, after Off, 1 and 2.
    m.chooseShrink(5);
    EXPECT_EQ(m.shrinkValue(), 5);
    EXPECT_EQ(names(m.shrinkEntries(), "chosen"),
              (QStringList{"false", "false", "false", "true", "false"}));
    EXPECT_TRUE(h.preferences().get(Settings::reduceSizeByDefault));
    EXPECT_EQ(h.preferences().get(Settings::reduceTargetMB), 5);

    // The Inbox's Shrink action is shown without anything done here.
    QSignalSpy changed(&m, &FilingSectionModel::shrinkChanged);
    // The write goes through the preferences and not through the model, so the signal counted here
    // comes from the model listening to them. Exactly one is expected, so a single change must not
    // be announced twice.
    h.preferences().setReduceSizeByDefault(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m.shrinkLabel(), "Off");
}

TEST_F(SettingsScreen, NotOpeningTheWindowLeavesWatchingOn) {
    // Started directly, since no section's model is needed: the text checked at the end comes from
    // a static function.
    h.start();
    h.preferences().setOpenWindowOnLanding(false);
    EXPECT_FALSE(h.preferences().get(Settings::openWindowOnLanding));
    EXPECT_TRUE(h.preferences().get(Settings::watchDownloads));  // watching is another matter
    EXPECT_TRUE(h.watching().isWatching());
    EXPECT_TRUE(FilingSectionModel::closeInboxWindowDetail().contains("does nothing"));
}

TEST_F(SettingsScreen, TheWatchListFollowsAddAndRemoveAndWatchingResumes) {
    WatchSectionModel& m = open<WatchSectionModel>();
    EXPECT_EQ(m.downloadsPath().toStdString(), home.path("home/Downloads"));
    EXPECT_EQ(m.dropFolderPath().toStdString(), home.folders().inbox);
    // Downloads and the drop folder have properties of their own and are not rows of this list,
    // which holds just the folders the user added.
    EXPECT_EQ(m.watchFolders()->rowCount(), 0);
    EXPECT_EQ(m.watchWarning(), "");

    // Starting the controller starts watching too, so this first toggle pauses it. The additions
    // below are then made while paused.
    h.watching().toggleWatching();
    EXPECT_EQ(m.watchStatus(), "Paused");
    EXPECT_EQ(m.watchToggleTitle(), "Resume");

    QSignalSpy redrawn(&m, &WatchSectionModel::watchingChanged);
    const std::string scans = home.folder("home/Scans");
    const std::string mail = home.folder("home/Mail");
    // The fake picker answers the next request with this folder, so it has to be set before
    // addWatchFolder() is called.
    h.picker.folder = scans;
    m.addWatchFolder();
    h.picker.folder = mail;
    m.addWatchFolder();
    EXPECT_GE(redrawn.count(), 2);
    EXPECT_EQ(names(m.watchFolders(), "name"), (QStringList{"Scans", "Mail"}));
    EXPECT_EQ(names(m.watchFolders(), "problem"), (QStringList{"", ""}));
    // Nothing here asked to resume: adding a folder while paused turned watching on again.
    // Removing one does the same further down, which is why watching is paused once more before
    // the removal.
    EXPECT_TRUE(m.watchingNow());
    EXPECT_EQ(m.watchStatus(), "Watching now");
    EXPECT_EQ(m.watchToggleTitle(), "Pause");

    h.watching().toggleWatching();
    m.removeWatchFolder(QString::fromStdString(scans));
    EXPECT_EQ(names(m.watchFolders(), "path"), QStringList{QString::fromStdString(mail)});
    EXPECT_TRUE(m.watchingNow());
    // Made after the removal, so it can be caught only if the watcher that resumed still covers
    // the folder that is left. The change is noticed outside this thread, hence the wait instead
    // of a direct check.
    const std::string caught = home.file("home/Mail/bill.pdf");
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == caught; }));
}

TEST_F(SettingsScreen, AFolderThatCannotBeWatchedSaysWhy) {
    // Made first to have a real path to store, and removed again before open() starts the
    // controller, so the folder is already missing when watching begins. The file is there, but
    // can't be watched as a folder, and gets a message of its own.
    const std::string gone = home.folder("home/Gone");
    const std::string file = home.file("home/notes.txt");
    {
        h.make();
        h.preferences().set(Settings::watchFolderPaths, {gone, file});
    }
    fs::remove(gone);
    WatchSectionModel& m = open<WatchSectionModel>();
    EXPECT_EQ(names(m.watchFolders(), "problem"),
              (QStringList{"Can't watch this folder: it isn't there any more.",
                           "Can't watch this: it's a file, not a folder."}));
    EXPECT_EQ(m.downloadsProblem(), "");

    // Downloads goes missing: its watch fails when watching starts again, and the warning
    // counts it.
    fs::remove_all(home.path("home/Downloads"));
    // The first toggle pauses and the second resumes, which sets up the watches afresh and so runs
    // into the missing Downloads.
    h.watching().toggleWatching();
    h.watching().toggleWatching();
    EXPECT_EQ(m.downloadsProblem(), "Can't watch this folder: it isn't there any more.");
    // The count is 1 even though both folders in the list had a problem above.
    EXPECT_EQ(m.watchWarning(), "The system is denying access to 1 of these. Downloads there "
                                "land without a prompt.");
    // Paused: no watcher, so no warning, whatever failed before.
    h.watching().toggleWatching();
    EXPECT_EQ(m.watchStatus(), "Paused");
    EXPECT_EQ(m.watchWarning(), "");
}

// A watch folder with a subfolder that refuses access is watched in part, and its row says so
// once the watcher has set up its watches.
TEST_F(SettingsScreen, AFolderWatchedOnlyInPartSaysSo) {
    const std::string scans = home.folder("home/Scans");
    // Has to be in place before watching begins, since the gaps are found while the watches are
    // set up.
    lockedFolder("home/Scans/Private");
    {
        h.make();
        h.preferences().set(Settings::watchFolderPaths, {scans});
    }
    WatchSectionModel& m = open<WatchSectionModel>();
    // Opening the section started the watcher as the ordinary user. It is paused here so that the
    // resume below makes a new one under the restricted identity. The spy comes after the pause,
    // so the signal for pausing is not among those counted.
    h.watching().toggleWatching();
    QSignalSpy redrawn(&m, &WatchSectionModel::watchingChanged);
    // A settings write landing while this thread is kept out would have it read the settings
    // file again as that user, who may not read it.
    h.preferences().flush();
    {
        // Taking away the permissions does not keep root out, so the refusal has to be met by a
        // different user. The block ends that identity as soon as watching has resumed, and the
        // rest of the test runs as before.
        const Unprivileged identity;  // the watcher's threads start as a user kept out of Private
        h.watching().toggleWatching();
    }
    const QString partly =
        "Can't watch every folder in this folder: Wendix isn't allowed to read some of them.";
    ASSERT_TRUE(waitUntil([&] { return names(m.watchFolders(), "problem") == QStringList{partly}; }))
        << names(m.watchFolders(), "problem").join(u'|').toStdString();
    // Told, besides the resume itself, once the streams have set up their watches.
    EXPECT_TRUE(waitUntil([&] { return redrawn.count() >= 2; }));
    // The gap is told on the row of the folder it lies in and does not spread to Downloads, which
    // is watched by the same controller.
    EXPECT_EQ(m.downloadsProblem(), "");
}

// The last case has 1 folder over the limit and 4 denied, and the limit is still the one told: the
// order is fixed and does not depend on which count is larger. With both counts at zero there is
// no problem, and the text is empty.
TEST(WatchFolderProblem, UnwatchedFoldersAreToldWithTheWatchLimitFirst) {
    const QString limit =
        "Can't watch every folder in Documents: the system's limit on watched folders is reached.";
    const QString denied =
        "Can't watch every folder in Documents: Wendix isn't allowed to read some of them.";
    const struct {
        WatchGaps gaps;
        QString expected;
    } cases[] = {
        {{}, ""},
        {{.overLimit = 3}, limit},
        {{.denied = 1}, denied},
        {{.overLimit = 1, .denied = 4}, limit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WatchFolderProblem::ofGaps(c.gaps, "Documents"), c.expected)
            << c.gaps.overLimit << " " << c.gaps.denied;
    }
}

TEST_F(SettingsScreen, FullDiskAccessIsTestedAgainOnReturnAndSeedsPlacesOnce) {
    // Set before the section is opened, because the model has already used the probe by the time
    // open() returns.
    diskAccess = false;
    FoldersSectionModel& m = open<FoldersSectionModel>();
    EXPECT_FALSE(m.fullDiskAccess());
    EXPECT_EQ(m.fullDiskAccessDetail(), "It can't read your home folder or Downloads. Check that "
                                        "both are yours and can be opened.");

    m.applicationBecameActive();  // still no access: nothing seeded
    EXPECT_TRUE(h.preferences().get(Settings::localFolderPaths).empty());

    diskAccess = true;
    m.applicationBecameActive();
    EXPECT_TRUE(m.fullDiskAccess());
    EXPECT_EQ(m.fullDiskAccessDetail(), "It can read your home folder and Downloads, so it can "
                                        "file into any of your folders.");
    // Returning with access fills the empty list of places with Documents and Desktop, in that
    // order. Downloads is readable too but is not made a place.
    const auto seeded = h.preferences().get(Settings::localFolderPaths);
    EXPECT_EQ(seeded, (std::vector<std::string>{home.path("home/Documents"),
                                                home.path("home/Desktop")}));
    // Lets the work set off by the new places finish before the probes are counted.
    ASSERT_TRUE(h.settle());

    const int before = probes;
    m.applicationBecameActive();  // places stored: only the probe again
    // Exactly one more: each return to the application runs the probe once, while the places, no
    // longer empty, are left as they were.
    EXPECT_EQ(probes, before + 1);
    EXPECT_EQ(h.preferences().get(Settings::localFolderPaths), seeded);
}

TEST_F(SettingsScreen, TheNeverSuggestListShowsNamesAndRedrawsAfterEachAction) {
    FoldersSectionModel& m = open<FoldersSectionModel>();
    EXPECT_EQ(m.neverSuggestFolders()->rowCount(), 0);
    // Two folders with the same last part, so the names shown are equal and the path alone tells
    // the rows apart. That is why suggestAgain() takes a path: given "Taxes" it could not know
    // which to remove.
    const std::string first = home.folder("home/A/Taxes");
    const std::string second = home.folder("home/B/Taxes");
    QSignalSpy redrawn(&m, &FoldersSectionModel::neverSuggestChanged);
    h.picker.folders = {first};
    m.chooseNeverSuggest();
    h.picker.folders = {second};
    m.chooseNeverSuggest();
    EXPECT_EQ(redrawn.count(), 2);
    EXPECT_EQ(names(m.neverSuggestFolders(), "name"), (QStringList{"Taxes", "Taxes"}));
    EXPECT_EQ(names(m.neverSuggestFolders(), "path"),
              (QStringList{QString::fromStdString(first), QString::fromStdString(second)}));
    m.suggestAgain(QString::fromStdString(first));
    EXPECT_EQ(redrawn.count(), 3);
    EXPECT_EQ(names(m.neverSuggestFolders(), "path"), QStringList{QString::fromStdString(second)});
    // A folder hidden from the Inbox's palette shows here too.
    h.suggestions().neverSuggest(QString::fromStdString(first));
    EXPECT_EQ(redrawn.count(), 4);
    // The folder hidden again goes to the end of the list and does not return to its earlier
    // place, so the order is that of the latest additions.
    EXPECT_EQ(names(m.neverSuggestFolders(), "path"),
              (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));

    // The screen asks again as it appears (load) and whenever watching, the places or the
    // appearance change: a list that stayed the same is left as it is, so the rows its view is
    // laying out stay.
    WatchSectionModel& watch = open<WatchSectionModel>();
    AppearanceSectionModel& looks = open<AppearanceSectionModel>();
    FoldersSectionModel& folders = open<FoldersSectionModel>();
    // The signals are emitted by hand, with no change behind them, and all four lists are held
    // against every one of them. A list that reset itself or reported changed data would give a
    // count above zero, even if its rows came out equal.
    for (QAbstractItemModel* list : {folders.neverSuggestFolders(), watch.watchFolders(),
                                     folders.placeWatchProblems(), looks.themeCards()}) {
        QSignalSpy madeAnew(list, &QAbstractItemModel::modelReset);
        QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
        folders.load();
        emit watch.watchingChanged();
        emit folders.placesChanged();
        emit looks.choiceChanged();
        EXPECT_EQ(madeAnew.count() + changed.count(), 0);
    }
}

TEST_F(SettingsScreen, TheLastCheckIsToldInWords) {
    const TimePoint now = h.clock->now();
    // Turns a clock time into the date type the model takes, by way of milliseconds since the
    // epoch.
    const auto at = [](TimePoint time) {
        return QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
    };
    struct Case {
        std::optional<std::chrono::seconds> ago;
        const char* text;
    };
    // Ages are cut down to whole units of the largest that fits: 150 seconds is 2 minutes, 26
    // hours 1 day, 9 days 1 week. Under a minute there is no number, and a check an hour in the
    // future, as after the clock was set back, is treated the same way. 364 days stays at 11
    // months because the year is not full.
    for (const Case& k : std::vector<Case>{{std::nullopt, "Not checked yet"},
                                           {30s, "Checked just now"},
                                           {0s, "Checked just now"},
                                           {-3600s, "Checked just now"},
                                           {60s, "Checked 1 minute ago"},
                                           {150s, "Checked 2 minutes ago"},
                                           {3600s, "Checked 1 hour ago"},
                                           {26h, "Checked 1 day ago"},
                                           {9 * 24h, "Checked 1 week ago"},
                                           {40 * 24h, "Checked 1 month ago"},
                                           {364 * 24h, "Checked 11 months ago"},
                                           {800 * 24h, "Checked 2 years ago"}}) {
        // No age becomes a null date, which is how a check that never happened is passed in.
        const QDateTime last = k.ago ? at(now - *k.ago) : QDateTime();
        EXPECT_EQ(UpdatesSectionModel::lastCheckedText(last, now), k.text);
    }

    UpdatesSectionModel& m = open<UpdatesSectionModel>();
    EXPECT_EQ(m.updates(), &h.updates());
    EXPECT_EQ(m.lastCheckedText(), "Not checked yet");
    // Written after the section was opened, so the text has to follow the stored setting and not a
    // value kept from loading. The model has the fake clock, which makes the 10 minutes exact.
    h.preferences().set(Settings::lastUpdateCheck, now - 10min);
    EXPECT_EQ(m.lastCheckedText(), "Checked 10 minutes ago");
    // A section can be open before the checker runs. Starting it must be announced, or a button
    // bound to canCheck would stay disabled.
    EXPECT_FALSE(m.canCheck());  // the checker has not started
    QSignalSpy told(&m, &UpdatesSectionModel::updateStateChanged);
    h.updates().start();
    EXPECT_GE(told.count(), 1);
    EXPECT_TRUE(m.canCheck());
    EXPECT_EQ(m.automaticChecksDetail(),
              "Once a day, it asks updates.wendix.app whether there's a new version.");
    EXPECT_EQ(m.updateOutcome(), "");
}

TEST_F(SettingsScreen, ThePrivacyNoteTellsWhatLeavesWhileHostedRerankingIsOn) {
    // Set before the application's threads start: they read the environment, and adding to it
    // meanwhile can pull it from under them.
    ScopedVariable rerank("WENDIX_HOSTED_RERANK", std::string("1"));
    ScopedVariable key("ANTHROPIC_API_KEY", std::string("test-key"));
    PrivacyNoteModel& m = open<PrivacyNoteModel>();
    AppController& c = h.controller();
    // The variables alone don't turn it on: the user's setting is still off, and the note promises
    // that nothing leaves.
    EXPECT_FALSE(m.hostedRerankingOn());
    EXPECT_TRUE(m.text().contains("nothing from your files leaves it"));

    h.preferences().set(Settings::useHostedLLM, true);
    QSignalSpy changed(&m, &PrivacyNoteModel::textChanged);
    // Turning the setting on is followed by a refresh of the status, and the result is read after
    // the application has settled.
    c.refreshHostedStatus();
    ASSERT_TRUE(h.settle());
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(m.hostedRerankingOn());
    const QString note = m.text();
    EXPECT_FALSE(note.contains("nothing from your files leaves it"));
    EXPECT_TRUE(note.contains("close call"));
    EXPECT_TRUE(note.contains("the document's name"));
    EXPECT_TRUE(note.contains("short snippet"));
    EXPECT_TRUE(note.contains("hosted model"));

    // Turning it off needs neither the refresh nor the wait: the note follows the setting at once.
    h.preferences().set(Settings::useHostedLLM, false);
    EXPECT_FALSE(m.hostedRerankingOn());
}

TEST_F(SettingsScreen, EachResetRunsOnceAndOnlyAfterItsQuestion) {
    StartFreshModel& m = open<StartFreshModel>();
    FoldersSectionModel& folders = open<FoldersSectionModel>();
    WatchSectionModel& watch = open<WatchSectionModel>();
    // Stored after the sections were opened, so the watcher is rebuilt to take in the new folder.
    // The two row counts are asserted because the later checks for empty lists would mean nothing
    // if the lists had been empty all along.
    h.preferences().set(Settings::neverSuggestPaths, {home.folder("home/Hidden")});
    h.preferences().set(Settings::watchFolderPaths, {home.folder("home/Scans")});
    h.watching().rebuildWatcher();
    ASSERT_EQ(folders.neverSuggestFolders()->rowCount(), 1);
    ASSERT_EQ(watch.watchFolders()->rowCount(), 1);

    // Confirming acts only while its question is open, so a stray call changes nothing. Cancelling
    // closes the question and leaves the folder in the list.
    m.confirmForget();  // no question asked
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths).size(), 1u);
    m.askForget();
    EXPECT_TRUE(m.confirmingForget());
    m.cancelForget();
    EXPECT_FALSE(m.confirmingForget());
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths).size(), 1u);
    m.askForget();
    // Made after the question is asked, so the one signal counted below belongs to the
    // confirmation.
    QSignalSpy listChanged(&folders, &FoldersSectionModel::neverSuggestChanged);
    m.confirmForget();
    EXPECT_FALSE(m.confirmingForget());
    EXPECT_TRUE(h.preferences().get(Settings::neverSuggestPaths).empty());
    // The Folders section shows the list as it now is.
    EXPECT_EQ(listChanged.count(), 1);
    EXPECT_EQ(folders.neverSuggestFolders()->rowCount(), 0);
    ASSERT_TRUE(h.settle());

    // The list was emptied by forgetting and is filled again, so that starting over has something
    // to clear.
    h.preferences().set(Settings::neverSuggestPaths, {home.folder("home/Hidden")});
    h.preferences().set(Settings::onboardingDone, true);
    m.confirmStartOver();  // no sheet shown
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));
    m.askStartOver();
    m.cancelStartOver();
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));

    m.askStartOver();
    // The count before confirming. Two confirmations follow, and just one more window may have
    // been made, which shows that the second did not run the reset again.
    const int onboardingWindows = h.onboarding.made;
    m.confirmStartOver();
    m.confirmStartOver();  // a second click finds the sheet closed
    EXPECT_FALSE(m.confirmingStartOver());
    EXPECT_FALSE(h.preferences().get(Settings::onboardingDone));
    EXPECT_EQ(h.onboarding.made, onboardingWindows + 1);
    EXPECT_TRUE(h.onboarding.shown);
    // The screen shows the settings as they now are.
    EXPECT_EQ(folders.neverSuggestFolders()->rowCount(), 0);
    // Cleared without a call to rebuildWatcher() here, so starting over itself brings the watch
    // list up to date.
    EXPECT_EQ(watch.watchFolders()->rowCount(), 0);
    ASSERT_TRUE(h.settle());
}

TEST_F(SettingsScreen, TheStartOverSheetSaysWhatGoesAndWhatStays) {
    const QStringList forgotten = StartFreshModel::forgottenLines();
    EXPECT_TRUE(forgotten.join(' ').contains("setting"));
    EXPECT_TRUE(forgotten.join(' ').contains("crash reports"));
    const QStringList untouched = StartFreshModel::untouchedLines();
    EXPECT_EQ(untouched.first(), "Every file, exactly where it is");
    // Starting over resets the settings, so the list of what stays must not mention them in any
    // spelling of upper and lower case. The list of what goes has to name them, along with the
    // crash reports.
    EXPECT_FALSE(untouched.join(' ').contains("settings", Qt::CaseInsensitive));
}

}  // namespace
}  // namespace qv::TestSupport
