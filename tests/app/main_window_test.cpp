// The main window and the shell over a real controller (temporary home, real settings and
// database, desktop fakes): the tray item and its count, the live palette and the windows' look,
// onboarding and the windows, the main window's and the sidebar's view models, and the real QML of
// both windows loaded offscreen, failing on any warning, with files and document data dropped onto
// it.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ControllerHarness.h"
#include "QmlTestSupport.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "models/MainWindowModel.h"
#include "models/SidebarModel.h"
#include "shell/Application.h"
#include "shell/LaunchSequence.h"
#include "shell/OnboardingWindowHost.h"
#include "shell/QuickWindowHost.h"
#include "shell/WindowFrame.h"
#include "services/Preferences.h"
#include "storage/Settings.h"
#include "support/Path.h"

namespace qv::TestSupport {
namespace {

// The palette every window shows for each stored appearance, following switch and system mode.
struct LivePaletteCase {
    const char* appearance;
    bool follow;
    bool systemDark;
    const Palette& palette;
};

const std::vector<LivePaletteCase>& livePaletteCases() {
    static const std::vector<LivePaletteCase> cases{
        {"dusk", false, false, Palette::dusk()},  {"dusk", true, false, Palette::dusk()},
        {"dusk", true, true, Palette::dusk()},    {"light", false, true, Palette::light()},
        {"light", true, false, Palette::light()}, {"light", true, true, Palette::dark()},
        {"dark", false, false, Palette::dark()},  {"dark", true, true, Palette::dark()},
        {"dark", true, false, Palette::light()},
    };
    return cases;
}

class Shell : public ::testing::Test {
protected:
    ControllerHarness h;
    TemporaryHome& home = h.home;
};

// --- the tray item ------------------------------------------------------------------------------

TEST_F(Shell, TheTrayCountFollowsEveryChangeOfTheQueue) {
    h.start();
    ASSERT_TRUE(h.tray.installed);
    h.captureQueue().enqueue({home.file("home/Downloads/a.pdf")}, false);
    EXPECT_EQ(h.tray.states.back().waiting, 1);
    // A file joining the back of the queue changes no current file, but the count follows.
    h.window.active = true;
    h.captureQueue().enqueue({home.file("home/Downloads/b.pdf")}, false);
    EXPECT_EQ(h.captureQueue().currentFile(), home.path("home/Downloads/a.pdf"));
    EXPECT_EQ(h.tray.states.back().waiting, 2);
    // So do pausing and a rebuilt watcher.
    h.watching().toggleWatching();
    EXPECT_FALSE(h.tray.states.back().watching);
    EXPECT_EQ(h.tray.states.back().watchingLine, QStringLiteral("Paused"));
    h.picker.folder = home.folder("home/Scans");
    h.watching().addWatchFolder();
    EXPECT_TRUE(h.tray.states.back().watching);
    EXPECT_EQ(h.tray.states.back().watchingLine, QStringLiteral("Watching Downloads +2"));
}

// The fault this guards against: the tray item followed its switch in Settings only, so a setting
// written any other way (a reset, another view) changed nothing on the desktop.
TEST_F(Shell, TheTrayItemFollowsItsSettingHoweverItIsWritten) {
    h.start();
    EXPECT_TRUE(h.tray.installed);  // on by default, from the start
    h.preferences().setShowMenuBarItem(false);
    EXPECT_FALSE(h.tray.installed);
    h.preferences().setShowMenuBarItem(true);
    EXPECT_TRUE(h.tray.installed);
    // Shown again, it tells what it told before.
    ASSERT_FALSE(h.tray.states.empty());
    EXPECT_TRUE(h.tray.states.back().watching);
    h.preferences().set(Settings::showMenuBarItem, false);
    EXPECT_FALSE(h.tray.installed);
    h.preferences().restoreDefaults({});
    EXPECT_TRUE(h.tray.installed);

    // Where the desktop has no tray there is none, and the choice is only stored.
    h.tray.available = false;
    h.preferences().setShowMenuBarItem(false);
    h.preferences().setShowMenuBarItem(true);
    EXPECT_FALSE(h.tray.installed);
    EXPECT_TRUE(h.preferences().get(Settings::showMenuBarItem));
}

// --- onboarding and the windows ------------------------------------------------------------------

TEST_F(Shell, TheFirstLaunchShowsOnboardingAndFinishingItShowsTheMainWindow) {
    AppController& c = h.make();
    FakeBadge badge;
    runLaunchSequence(c, h.captureQueue(), badge);
    EXPECT_TRUE(c.onboardingActive());
    EXPECT_TRUE(h.onboarding.shown);
    EXPECT_FALSE(h.window.made);

    // While onboarding runs, arrivals neither show nor hide the main window.
    h.captureQueue().enqueue({home.file("home/Downloads/a.pdf")}, false);
    EXPECT_FALSE(h.window.made);
    h.captureQueue().leaveCurrent();
    EXPECT_EQ(h.window.hideCalls, 0);
    // A second launch brings onboarding back, not the main window.
    c.reopen();
    EXPECT_FALSE(h.window.made);
    EXPECT_EQ(h.onboarding.made, 1);

    // Closing the onboarding window finishes onboarding.
    h.onboarding.closeByUser();
    EXPECT_FALSE(c.onboardingActive());
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));
    EXPECT_TRUE(h.window.visible);
    EXPECT_EQ(h.window.presentedActivating.back(), true);
    c.reopen();
    EXPECT_EQ(h.onboarding.made, 1);

    // The next launch goes straight to the main window.
    ControllerHarness next;
    AppController& again = next.make();
    next.preferences().set(Settings::onboardingDone, true);
    runLaunchSequence(again, next.captureQueue(), badge);
    EXPECT_FALSE(next.onboarding.shown);
    EXPECT_TRUE(next.window.visible);
}

TEST_F(Shell, ThePreviewSwitchShowsOnboardingWithoutRecordingItDone) {
    ScopedVariable preview("WENDIX_SHOW_ONBOARDING", std::string("1"));
    AppController& c = h.make();
    h.preferences().set(Settings::onboardingDone, true);
    FakeBadge badge;
    runLaunchSequence(c, h.captureQueue(), badge);
    EXPECT_TRUE(h.onboarding.shown);
    h.preferences().set(Settings::onboardingDone, false);
    c.finishOnboarding();
    EXPECT_FALSE(h.onboarding.shown);
    EXPECT_FALSE(h.preferences().get(Settings::onboardingDone));
    // Starting over shows it again in a new window.
    c.presentOnboarding();
    EXPECT_EQ(h.onboarding.made, 2);
}

// --- the live palette ----------------------------------------------------------------------------

TEST_F(Shell, TheLivePaletteTheWindowsLookAndTheTraysInkFollowTheChoiceAndTheSystem) {
    h.make();
    Appearance& appearance = h.appearance();
    EXPECT_EQ(h.window.dark, std::vector<bool>{true});  // applied at once: dusk is dark
    EXPECT_EQ(h.tray.systemDark, std::vector<bool>{false});

    for (const LivePaletteCase& row : livePaletteCases()) {
        h.preferences().setAppearance(QString::fromLatin1(row.appearance));
        h.preferences().setFollowSystemAppearance(row.follow);
        ASSERT_TRUE(h.turnSystemDark(row.systemDark));
        EXPECT_EQ(appearance.colors(), row.palette)
            << row.appearance << row.follow << row.systemDark;
        EXPECT_EQ(h.window.dark.back(), row.palette.isDark);
        EXPECT_EQ(h.tray.systemDark.back(), row.systemDark);
    }

    // Light and following: the system turning dark switches palette and window look at once.
    h.preferences().setAppearance(QStringLiteral("light"));
    h.preferences().setFollowSystemAppearance(true);
    ASSERT_TRUE(h.turnSystemDark(false));
    QSignalSpy recoloured(&appearance, &Appearance::colorsChanged);
    const std::size_t looks = h.window.dark.size();
    ASSERT_TRUE(h.turnSystemDark(true));
    EXPECT_EQ(recoloured.count(), 1);
    EXPECT_EQ(h.window.dark.size(), looks + 1);
    EXPECT_TRUE(h.window.dark.back());
    // A choice that leaves the palette as it is changes nothing shown.
    h.preferences().setAppearance(QStringLiteral("dark"));
    EXPECT_EQ(recoloured.count(), 1);
    EXPECT_EQ(h.window.dark.size(), looks + 1);
}

// --- the main window's view model ---------------------------------------------------------------

TEST_F(Shell, ANewCurrentFileReturnsToTheInboxAndTheLastOneLeavingKeepsTheSection) {
    h.make();
    MainWindowModel model;
    h.serve(model);
    EXPECT_EQ(model.sectionText(), "inbox");
    model.setSectionText(QStringLiteral("settings"));
    EXPECT_EQ(model.section(), Section::settings);
    model.setSectionText(QStringLiteral("nowhere"));
    EXPECT_EQ(model.section(), Section::settings);

    const std::string a = home.file("home/Downloads/a.pdf");
    h.captureQueue().enqueue({a}, false);
    EXPECT_EQ(model.section(), Section::inbox);

    model.setSectionText(QStringLiteral("activity"));
    h.window.active = true;
    h.captureQueue().enqueue({home.file("home/Downloads/b.pdf")},
                             false);  // behind the current file
    EXPECT_EQ(model.section(), Section::activity);
    h.captureQueue().leaveCurrent();  // b becomes current
    EXPECT_EQ(model.section(), Section::inbox);
    model.setSectionText(QStringLiteral("setAside"));
    h.captureQueue().leaveCurrent();  // nothing waits
    EXPECT_EQ(model.section(), Section::setAside);

    EXPECT_EQ(model.screenUrl(), Sections::screenUrl(QStringLiteral("setAside")));
}

// --- the sidebar's view model --------------------------------------------------------------------

TEST_F(Shell, SidebarBadgesCountWaitingAndSetAsideFilesAndVanishAtZero) {
    h.make();
    SidebarModel sidebar;
    h.serve(sidebar);
    QSignalSpy changed(&sidebar, &SidebarModel::badgesChanged);
    EXPECT_EQ(sidebar.badges(), SidebarBadges{});

    h.captureQueue().enqueue({home.file("home/Downloads/a.pdf")}, false);
    EXPECT_EQ(sidebar.badges(), (SidebarBadges{"1", ""}));
    EXPECT_EQ(sidebar.badges().of("inbox"), "1");
    EXPECT_EQ(sidebar.badges().of("setAside"), "");

    h.captureQueue().setAsideCurrent();
    EXPECT_EQ(sidebar.badges(), (SidebarBadges{"", "1"}));
    EXPECT_EQ(sidebar.badges().of("setAside"), "1");
    EXPECT_EQ(sidebar.badges().of("activity"), "");
    EXPECT_GE(changed.count(), 2);

    h.captureQueue().clearSkipped();
    EXPECT_EQ(sidebar.badges(), SidebarBadges{});
}

TEST(SidebarColours, TheSetAsideIconIsAmberWithItsBadgeAndTheDotAmberWhileNotWatching) {
    const Palette& p = Palette::dusk();
    const struct {
        const char* section;
        bool selected;
        bool hasBadge;
        QColor icon;
    } icons[] = {
        {"setAside", false, true, p.amber},  {"setAside", true, true, p.amber},
        {"setAside", false, false, p.inkFaint}, {"setAside", true, false, p.accent},
        {"activity", true, false, p.accent}, {"inbox", false, true, p.inkFaint},
        {"inbox", true, true, p.accent},
    };
    for (const auto& row : icons) {
        EXPECT_EQ(SidebarModel::iconColor(p, row.section, row.selected, row.hasBadge), row.icon)
            << row.section << row.selected << row.hasBadge;
    }
    EXPECT_EQ(SidebarModel::statusDotColor(p, true), p.green);
    EXPECT_EQ(SidebarModel::statusDotColor(p, false), p.amber);
}

TEST_F(Shell, TheSidebarFooterTellsWatchingAndFixesItInOneClick) {
    h.start();
    SidebarModel sidebar;
    h.serve(sidebar);
    QSignalSpy watchingChanged(&sidebar, &SidebarModel::watchingChanged);
    QSignalSpy reasonsWanted(&sidebar, &SidebarModel::reasonsWanted);

    ASSERT_TRUE(sidebar.watching());
    EXPECT_EQ(sidebar.watchingLine(), "Watching Downloads +1");
    EXPECT_EQ(sidebar.statusTooltip(), "");
    sidebar.fixWatching();  // disabled while watching: nothing happens
    EXPECT_TRUE(h.watching().isWatching());

    // Pausing tells the footer, whose dot follows `watching`.
    h.watching().toggleWatching();
    EXPECT_GE(watchingChanged.count(), 1);
    EXPECT_FALSE(sidebar.watching());
    EXPECT_EQ(sidebar.watchingLine(), "Paused");
    EXPECT_EQ(sidebar.statusTooltip(), "Fix it");
    sidebar.fixWatching();
    EXPECT_TRUE(h.watching().isWatching());
    EXPECT_EQ(reasonsWanted.count(), 0);

    // No folder to watch at all (each is a file now): the line says what is true here, the fix
    // tries again, and what still fails asks for Settings, which tells why.
    h.watching().toggleWatching();
    const char* watched[] = {"home/Downloads", "home/Quorvantel Inbox"};
    for (const char* folder : watched) {
        std::filesystem::remove_all(home.path(folder));
        home.file(folder, "not a folder");
    }
    h.watching().toggleWatching();
    ASSERT_TRUE(h.watching().watcher());
    ASSERT_FALSE(h.watching().watcher()->failedPaths().empty());
    EXPECT_EQ(sidebar.watchingLine(), "Can't watch Downloads");
    EXPECT_EQ(sidebar.statusTooltip(), "Fix it");
    sidebar.fixWatching();
    EXPECT_FALSE(h.watching().isWatching());
    EXPECT_EQ(reasonsWanted.count(), 1);

    for (const char* folder : watched) {
        std::filesystem::remove(home.path(folder));
        home.folder(folder);
    }
    sidebar.fixWatching();
    EXPECT_TRUE(h.watching().isWatching());
    EXPECT_EQ(reasonsWanted.count(), 1);
}

// --- the real QML -------------------------------------------------------------------------------

class QmlTest : public ::testing::Test {
protected:
    QQuickWindow* load(const char* url) {
        registerAppModule(engine);
        QQuickWindow* window = createWindow(engine, url, h.services());
        windows.emplace_back(window);
        return window;
    }
    ControllerHarness h;
    QtMessages warnings;
    QQmlEngine engine;
    std::vector<std::unique_ptr<QQuickWindow>> windows;
};

class MainWindowQml : public QmlTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MainWindowQml, TheMainWindowLoadsAndDrawsWithoutWarnings) {
    h.start();
    h.preferences().setAppearance(QString::fromLatin1(GetParam()));
    h.captureQueue().enqueue({h.home.file("home/Downloads/a.pdf")}, false);
    QQuickWindow* window = load(mainWindowUrl);
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    EXPECT_EQ(window->title(), "Wendix");
    EXPECT_EQ(window->minimumSize(), QSize(960, 620));
    ASSERT_TRUE(rendered(window));

    // A screen is made with the services.
    auto* shown = window->findChild<QQuickItem*>("screen")->property("item").value<QQuickItem*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->property("services").value<AppServices*>(), &h.services());

    auto* sidebar = window->findChild<QQuickItem*>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    EXPECT_DOUBLE_EQ(sidebar->width(), 248);
    auto* inboxRow = findItem(window, "navRow-inbox");
    ASSERT_NE(inboxRow, nullptr);
    EXPECT_DOUBLE_EQ(inboxRow->height(), 36);
    EXPECT_DOUBLE_EQ(inboxRow->width(), 248 - 1 - 20);
    auto* badge = findItem(window, "badge-inbox");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_FALSE(findItem(window, "badge-activity")->isVisible());
    // The document starts 12 below the header's 56.
    auto* header = findItem(window, "inboxHeader");
    auto* document = findItem(window, "documentColumn");
    ASSERT_TRUE(header && document);
    EXPECT_DOUBLE_EQ(header->height(), 56);
    EXPECT_DOUBLE_EQ(document->mapToItem(header, QPointF(0, 0)).y(), 56 + 12);

    // The gear shows the Settings screen in the section's place.
    auto* gear = window->findChild<QQuickItem*>("settingsButton");
    ASSERT_NE(gear, nullptr);
    QMetaObject::invokeMethod(gear, "clicked");
    auto* screen = window->findChild<QQuickItem*>("screen");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return screen->property("item").value<QQuickItem*>() != nullptr &&
               screen->property("source").toUrl().path().endsWith("settings/SettingsScreen.qml");
    }));
    ASSERT_TRUE(rendered(window));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(QmlTest, CtrlQInTheMainWindowEndsTheApplication) {
    h.start();
    QQuickWindow* window = load(mainWindowUrl);
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    ASSERT_TRUE(rendered(window));
    QTimer::singleShot(0, window, [window] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); });
    // The event loop ends with the application's own quit (0), else at the deadline (1).
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(std::chrono::seconds(20));
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The faults this guards against: the paused line was a 0-pixel button whose dot stayed green,
// and the Set aside icon stayed grey beside its amber badge (both read state a binding did not
// follow).
TEST_F(QmlTest, ThePausedLineIsAnAmberDotOneClickAwayFromWatching) {
    h.start();
    QQuickWindow* window = load(mainWindowUrl);
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    ASSERT_TRUE(rendered(window));
    const Palette& p = Palette::dusk();
    QQuickItem* status = findItem(window, "watchingStatus");
    QQuickItem* dot = findItem(window, "watchingDot");
    QQuickItem* text = findItem(window, "statusText");
    ASSERT_TRUE(status && dot && text);
    ASSERT_TRUE(h.watching().isWatching());
    EXPECT_EQ(dot->property("color").value<QColor>(), p.green);

    h.watching().toggleWatching();
    ASSERT_TRUE(rendered(window));
    EXPECT_EQ(dot->property("color").value<QColor>(), p.amber);
    EXPECT_EQ(text->property("text").toString(), "Paused");
    EXPECT_FALSE(text->property("truncated").toBool());
    EXPECT_GE(status->width(), std::ceil(text->mapToItem(status, QPointF(text->width(), 0)).x()));
    ASSERT_TRUE(takesClicks(window));
    QTest::mouseClick(window, Qt::LeftButton, {},
                      status->mapToScene(QPointF(status->width() / 2, status->height() / 2)).toPoint());
    EXPECT_TRUE(h.watching().isWatching());
    ASSERT_TRUE(rendered(window));
    EXPECT_EQ(dot->property("color").value<QColor>(), p.green);

    QQuickItem* setAside = findItem(window, "navRow-setAside");
    ASSERT_NE(setAside, nullptr);
    QQuickItem* icon = findItem(setAside, QStringLiteral("navIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("color").value<QColor>(), p.inkFaint);
    h.captureQueue().enqueue({h.home.file("home/Downloads/a.pdf")}, false);
    h.captureQueue().setAsideCurrent();
    ASSERT_TRUE(rendered(window));
    EXPECT_EQ(icon->property("color").value<QColor>(), p.amber);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// Tab shows where the keyboard is: the control it reaches draws its focus ring, and no control
// draws one before.
TEST_F(QmlTest, TabShowsTheFocusRingOfTheControlItReaches) {
    h.start();
    QQuickWindow* window = load(mainWindowUrl);
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    ASSERT_TRUE(rendered(window));
    ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
    const auto ringsShown = [&] {
        int shown = 0;
        for (QQuickItem* ring : findItems(window->contentItem(), QStringLiteral("focusRing")))
            shown += ring->isVisible() ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(ringsShown(), 0);
    QTest::keyClick(window, Qt::Key_Tab);
    QQuickItem* focused = window->activeFocusItem();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->property("visualFocus").toBool());
    QQuickItem* ring = findItem(focused->property("focusFrame").value<QQuickItem*>(),
                                QStringLiteral("focusRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ringsShown(), 1);
    // A 2-pixel ring in the accent colour, 3 pixels outside the control.
    EXPECT_EQ(ring->property("border").value<QObject*>()->property("color").value<QColor>(),
              Palette::dusk().accent);
    EXPECT_DOUBLE_EQ(ring->width(), focused->property("focusFrame").value<QQuickItem*>()->width() + 6);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

TEST_F(QmlTest, TheEmptyInboxShowsTheMarkAtItsFullHeight) {
    h.start();
    QQuickWindow* window = load(mainWindowUrl);
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    ASSERT_TRUE(rendered(window));
    QQuickItem* mark = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (mark = findItem(window, "emptyInboxMark")) != nullptr; }));
    EXPECT_DOUBLE_EQ(mark->height(), 52);
    EXPECT_NEAR(mark->width(), 52 * 771.0 / 905.0, 1.0);  // the layout rounds to whole pixels
}

TEST_P(MainWindowQml, TheOnboardingWindowLoadsAndItsStartFinishesOnboarding) {
    AppController& c = h.make();
    h.preferences().setAppearance(QString::fromLatin1(GetParam()));
    QQuickWindow* window = load(onboardingWindowUrl);
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    EXPECT_EQ(window->title(), "Welcome to Wendix");
    ASSERT_TRUE(rendered(window));
    c.presentOnboarding();
    auto* start = window->findChild<QQuickItem*>("startButton");
    ASSERT_NE(start, nullptr);
    QMetaObject::invokeMethod(start, "clicked");
    EXPECT_FALSE(c.onboardingActive());
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));
    EXPECT_TRUE(h.window.visible);
    EXPECT_FALSE(h.preferences().get(Settings::localFolderPaths).empty());
    EXPECT_TRUE(warnings.isEmpty());
}

// The fault this guards against: each window worked out its own palette from the controller's
// copies of the choice, which a choice written anywhere else did not reach.
TEST_F(QmlTest, BothWindowsAreDrawnInTheOneLivePalette) {
    h.make();
    QQuickWindow* main = load(mainWindowUrl);
    QQuickWindow* onboarding = load(onboardingWindowUrl);
    ASSERT_TRUE(main && onboarding) << warnings.text().toStdString();
    for (const LivePaletteCase& row : livePaletteCases()) {
        h.preferences().setAppearance(QString::fromLatin1(row.appearance));
        h.preferences().setFollowSystemAppearance(row.follow);
        ASSERT_TRUE(h.turnSystemDark(row.systemDark));
        ASSERT_EQ(h.appearance().colors(), row.palette) << row.appearance;
        EXPECT_EQ(main->color(), row.palette.groundMid) << row.appearance;
        EXPECT_EQ(onboarding->color(), row.palette.groundMid) << row.appearance;
        // What the windows hold inherits it: the sidebar and the onboarding view.
        for (QQuickItem* item :
             {findItem(main, "sidebar"), findItem(onboarding, "onboardingView")}) {
            ASSERT_NE(item, nullptr);
            auto* theme = qobject_cast<ThemeAttached*>(qmlAttachedPropertiesObject<Theme>(item));
            ASSERT_NE(theme, nullptr);
            EXPECT_EQ(theme->colors(), row.palette) << row.appearance;
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Appearances, MainWindowQml, ::testing::Values("dusk", "light", "dark"));

// The visible items at or below `root` that reach past `right` or `bottom` (in the window's
// coordinates), named by their type and name; below a scrolling view only the right edge counts
// (its content scrolls up and down). Glows and shadows are drawn by shader effects larger than
// what they show, and are left out.
QStringList cutOff(QQuickItem* root, double right, double bottom) {
    QStringList found;
    if (!root->isVisible() || root->opacity() == 0 || root->inherits("QQuickShaderEffect"))
        return found;
    const QRectF box = root->mapRectToScene(QRectF(0, 0, root->width(), root->height()));
    if (box.width() > 0 && box.height() > 0 && (box.right() > right + 0.5 || box.bottom() > bottom + 0.5)) {
        found.append(QStringLiteral("%1 '%2' %3")
                         .arg(QString::fromLatin1(root->metaObject()->className()),
                              root->objectName(),
                              QStringLiteral("right %1 bottom %2").arg(box.right()).arg(box.bottom())));
    }
    const double below =
        root->inherits("QQuickFlickable") ? std::numeric_limits<double>::infinity() : bottom;
    for (QQuickItem* child : root->childItems()) found += cutOff(child, right, below);
    return found;
}

// The fault this guards against: at the smallest window the application allows, the Inbox's
// action circles and the Settings sections ran past the window's right edge.
TEST_P(MainWindowQml, EveryScreenFitsTheSmallestWindow) {
    h.start();
    h.preferences().setAppearance(QString::fromLatin1(GetParam()));
    h.preferences().set(Settings::renameEnabled, true);
    h.captureQueue().enqueue(
        {h.home.file("home/Downloads/a long name for a scanned letter.pdf", "%PDF-1.4\n"),
         h.home.file("home/Downloads/b.pdf", "%PDF-1.4\n")},
        false);
    QQuickWindow* window = load(mainWindowUrl);
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    window->resize(window->minimumSize());
    ASSERT_TRUE(rendered(window));
    const auto drawn = [window] {
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        window->update();
        return waitUntil([&] { return frames.count() >= 1; }, std::chrono::seconds(10));
    };
    for (const char* section : {"inbox", "activity", "setAside", "settings"}) {
        if (std::string(section) == "settings") {
            QMetaObject::invokeMethod(findItem(window, "settingsButton"), "clicked");
        } else {
            QMetaObject::invokeMethod(findItem(window, (std::string("navRow-") + section).c_str()),
                                      "clicked");
        }
        QQuickItem* screen = window->findChild<QQuickItem*>("screen");
        ASSERT_TRUE(waitUntil([&] { return screen->property("item").value<QQuickItem*>() != nullptr; }));
        ASSERT_TRUE(h.settle());
        ASSERT_TRUE(drawn());
        // The Inbox's mode column comes in from transparent and a touch smaller.
        if (QQuickItem* column = findItem(window, "modeColumn")) {
            ASSERT_TRUE(waitUntil([&] { return column->opacity() == 1 && column->scale() == 1; }));
        }
        const QStringList past = cutOff(screen->property("item").value<QQuickItem*>(),
                                        window->width(), window->height());
        EXPECT_TRUE(past.isEmpty()) << section << ": " << past.join(QStringLiteral("; ")).toStdString();
        if (std::string(section) != "inbox") continue;
        // Searching, the palette shows more rows: those that fit, the rest scroll.
        QQuickItem* search = findItem(window, "searchField");
        ASSERT_NE(search, nullptr);
        ASSERT_TRUE(waitUntil([&] { return search->hasActiveFocus(); }));
        QTest::keyClick(window, Qt::Key_A);
        ASSERT_TRUE(h.settle());
        ASSERT_TRUE(drawn());
        const QStringList searching = cutOff(screen->property("item").value<QQuickItem*>(),
                                             window->width(), window->height());
        EXPECT_TRUE(searching.isEmpty()) << "searching: " << searching.join(QStringLiteral("; ")).toStdString();
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// --- the window hosts over the real windows -----------------------------------------------------

class WindowHosts : public QmlTest {
protected:
    // Closes `window` as the window manager's close button does.
    static void closeByUser(QQuickWindow* window) {
        QCloseEvent close;
        QCoreApplication::sendEvent(window, &close);
    }
    QQuickWindow* makeMain() {
        registerAppModule(engine);
        return createWindow(engine, mainWindowUrl, h.services());
    }
};

TEST_F(WindowHosts, ClosingTheMainWindowHidesItAndItReopensWhereItWasAlsoAfterARestart) {
    h.make();
    Preferences& preferences = h.preferences();
    int made = 0;
    {
        QuickWindowHost host([&] { ++made; return makeMain(); }, preferences);
        host.present(true);
        QQuickWindow* window = host.window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), QSize(1180, 660));  // first launch: centred at its opening size
        const QPoint offCentre =
            window->geometry().center() - window->screen()->availableGeometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 2);
        EXPECT_EQ(window->minimumSize(), QSize(960, 620));
        ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }));

        window->setGeometry(40, 30, 1000, 700);
        ASSERT_TRUE(waitUntil([&] {
            return preferences.windowFrame(windowFrame::mainWindowKey) ==
                   QRect(40, 30, 1000, 700);
        }));
        closeByUser(window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(host.window(), window);  // hidden, not closed
        host.present(false);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(made, 1);
    }
    // The next launch opens the window where it was.
    QuickWindowHost next([&] { return makeMain(); }, preferences);
    next.present(true);
    ASSERT_NE(next.window(), nullptr);
    EXPECT_EQ(next.window()->geometry(), QRect(40, 30, 1000, 700));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

TEST_F(WindowHosts, ClosingTheOnboardingWindowFinishesOnboardingAndTheNextOneIsNew) {
    h.make();
    registerAppModule(engine);
    OnboardingWindowHost host(
        [&] { return createWindow(engine, onboardingWindowUrl, h.services()); });
    int closed = 0;
    host.setCloseHandler([&] { ++closed; });
    host.present();
    QPointer<QQuickWindow> first = host.window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(720, 560));
    EXPECT_EQ(first->minimumSize(), first->maximumSize());  // fixed size
    closeByUser(first);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.window(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));

    host.present();
    ASSERT_NE(host.window(), nullptr);
    host.dismiss();  // its own dismissal runs no handler
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.window(), nullptr);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

TEST_F(WindowHosts, QuittingTakesTheWindowsDownWhileTheServicesTheyShowAreStillThere) {
    h.make();
    registerAppModule(engine);
    QuickWindowHost main([&] { return makeMain(); }, h.preferences());
    OnboardingWindowHost onboarding(
        [&] { return createWindow(engine, onboardingWindowUrl, h.services()); });
    main.present(true);
    onboarding.present();
    QPointer<QQuickWindow> shown[] = {main.window(), onboarding.window()};
    ASSERT_TRUE(shown[0] && shown[1]);

    // The event loop ended as the application's quit ends it (the tests' QGuiApplication would
    // first close the windows, which the main window turns down).
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(shown[0].isNull());
    EXPECT_TRUE(shown[1].isNull());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

class MainWindowDrop : public QmlTest {
protected:
    void drop(QQuickWindow* window, const QMimeData& data) {
        const QPoint at(700, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
    }
};

TEST_F(MainWindowDrop, AFileAndAPdfsDataDroppedOnTheWindowAreQueued) {
    h.make();
    QQuickWindow* window = load(mainWindowUrl);
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    ASSERT_TRUE(rendered(window));

    const std::string report = h.home.file("home/Documents/report.pdf", "%PDF-1.4\n%%EOF\n");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(report))});
    drop(window, files);
    ASSERT_EQ(h.captureQueue().files(), std::vector<std::string>{report});

    QMimeData pdf;
    pdf.setData(QStringLiteral("application/pdf"), QByteArray("%PDF-1.4\n%%EOF\n"));
    drop(window, pdf);
    ASSERT_EQ(h.captureQueue().files().size(), 2u);
    const std::string dragged = h.captureQueue().currentFile().value_or("");
    EXPECT_EQ(dragged, Path::appending(h.home.folders().inbox, "Dragged document.pdf"));
    EXPECT_TRUE(warnings.isEmpty());
}

}  // namespace
}  // namespace qv::TestSupport
