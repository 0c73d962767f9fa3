// The settings screen's views, loaded offscreen over a real controller in each appearance: no
// warning from Qt or QML, every text plain and in this system's words, the section widths, and
// the start-over sheet's keys, and the control that has the keyboard kept in sight.

#include <gtest/gtest.h>

#include <algorithm>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "ControllerHarness.h"
#include "QmlTestSupport.h"
#include "QtMessages.h"
#include "models/StartFreshModel.h"
#include "shell/Application.h"

namespace qv::TestSupport {
namespace {

class SettingsView : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        messages = std::make_unique<QtMessages>();
        h.start();
        h.preferences().set(Settings::watchFolderPaths, {home.folder("home/Scans")});
        h.preferences().set(Settings::neverSuggestPaths, {home.folder("home/Old/Archive")});
        h.preferences().setReduceSizeByDefault(true);
        h.preferences().setReduceTargetMB(5);
        registerAppModule(engine);
        engine.setInitialProperties({{QStringLiteral("appearance"), QString::fromLatin1(GetParam())},
                                     {QStringLiteral("services"),
                                      QVariant::fromValue(&h.services())}});
        engine.load(QUrl::fromLocalFile(QStringLiteral(QV_SETTINGS_PREVIEW_QML)));
        ASSERT_FALSE(engine.rootObjects().isEmpty()) << messages->text().toStdString();
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        ASSERT_NE(window, nullptr);
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        ASSERT_TRUE(waitUntil([&] { return frames.count() >= 2; }));
        screen = window->findChild<QQuickItem*>("settingsScreen");
        ASSERT_NE(screen, nullptr);
        model = screen->findChild<StartFreshModel*>();
        ASSERT_NE(model, nullptr);
    }

    void TearDown() override {
        engine.clearComponentCache();
        EXPECT_TRUE(messages->isEmpty()) << messages->text().toStdString();
        messages.reset();
    }

    QQuickItem* item(const char* name) const {
        auto* found = window->findChild<QQuickItem*>(QString::fromLatin1(name));
        if (!found) found = drawnItem(window->contentItem(), QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // An item made by a repeater, found among the drawn items below `parent`.
    static QQuickItem* drawnItem(QQuickItem* parent, const QString& name) {
        for (QQuickItem* child : parent->childItems()) {
            if (child->objectName() == name) return child;
            if (QQuickItem* found = drawnItem(child, name)) return found;
        }
        return nullptr;
    }

    // Every text item of the screen and its popups, those made by repeaters too.
    QSet<QQuickItem*> texts() const {
        QList<QQuickItem*> candidates = window->findChildren<QQuickItem*>();
        for (int i = 0; i < candidates.size(); ++i) candidates.append(candidates[i]->childItems());
        QSet<QQuickItem*> found;
        for (QQuickItem* candidate : candidates) {
            if (QByteArray(candidate->metaObject()->className()) == "QQuickText") found.insert(candidate);
        }
        return found;
    }

    std::unique_ptr<QtMessages> messages;
    ControllerHarness h;
    TemporaryHome& home = h.home;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    QQuickItem* screen = nullptr;
    StartFreshModel* model = nullptr;
};

TEST_P(SettingsView, EveryTextIsPlainAndInThisSystemsWords) {
    // The popups' texts are made when they open.
    model->askStartOver();
    ASSERT_TRUE(waitUntil([&] {
        auto* confirm = window->findChild<QQuickItem*>("startOverConfirm");
        return confirm && confirm->isVisible();
    }));
    const QSet<QQuickItem*> all = texts();
    ASSERT_GT(all.size(), 60);
    bool sawStartOver = false;
    bool sawWatchFolder = false;
    for (QQuickItem* text : all) {
        const QString shown = text->property("text").toString();
        sawStartOver = sawStartOver || shown == "Start over completely?";
        sawWatchFolder = sawWatchFolder || shown == "Scans";
        EXPECT_EQ(text->property("textFormat").toInt(), 0) << shown.toStdString();  // PlainText
        for (const char* macWord : {"Finder", "macOS", "Mac ", "Mac.", "System Settings", "Dock"}) {
            EXPECT_FALSE(shown.contains(QString::fromLatin1(macWord))) << shown.toStdString();
        }
        // The menu bar and the dock are the tray and the launcher here.
        static const QRegularExpression macPlaces(QStringLiteral("\\b(menu bar|dock)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        EXPECT_FALSE(shown.contains(macPlaces)) << shown.toStdString();
        EXPECT_FALSE(shown.contains("quit", Qt::CaseInsensitive)) << shown.toStdString();
    }
    EXPECT_TRUE(sawStartOver);
    EXPECT_TRUE(sawWatchFolder);
    model->cancelStartOver();
}

TEST_P(SettingsView, TheRowsShowTheControllersStateOnceItIsHandedOver) {
    // The controller arrives after the views were made; the lists and choices follow it.
    QQuickItem* scans = item("watchFolderRow");
    ASSERT_NE(scans, nullptr);
    EXPECT_EQ(scans->property("title").toString(), "Scans");
    EXPECT_NE(item("neverSuggestFolder"), nullptr);
    EXPECT_EQ(item("shrinkMenu")->property("label").toString(), "Under 5 MB");
    EXPECT_EQ(item("watchStatus")->property("text").toString(), "Watching now");
}

// The switches that are a preference as it is show the preference and write it, and follow it
// however it is written; the tray item follows its switch.
TEST_P(SettingsView, EachSwitchIsItsPreference) {
    Preferences& p = h.preferences();
    const struct {
        const char* name;
        bool (Preferences::*read)() const;
        void (Preferences::*write)(bool);
    } switches[] = {
        {"openOnLandingSwitch", &Preferences::openWindowOnLanding,
         &Preferences::setOpenWindowOnLanding},
        {"renameSwitch", &Preferences::renameEnabled, &Preferences::setRenameEnabled},
        {"revealSwitch", &Preferences::revealAfterFiling, &Preferences::setRevealAfterFiling},
        {"closeInboxWindowSwitch", &Preferences::closeInboxWindow,
         &Preferences::setCloseInboxWindow},
        {"menuBarSwitch", &Preferences::showMenuBarItem, &Preferences::setShowMenuBarItem},
        {"automaticChecksSwitch", &Preferences::automaticallyChecksForUpdates,
         &Preferences::setAutomaticallyChecksForUpdates},
    };
    for (const auto& row : switches) {
        SCOPED_TRACE(row.name);
        QQuickItem* flip = item(row.name);
        ASSERT_NE(flip, nullptr);
        const bool before = (p.*row.read)();
        EXPECT_EQ(flip->property("value").toBool(), before);
        // Flipped as a click or a tap on its label flips it.
        QMetaObject::invokeMethod(flip, "toggle");
        QMetaObject::invokeMethod(flip, "toggled");
        EXPECT_EQ((p.*row.read)(), !before);
        EXPECT_EQ(flip->property("value").toBool(), !before);
        EXPECT_EQ(flip->property("checked").toBool(), !before);
        (p.*row.write)(before);
        EXPECT_EQ(flip->property("value").toBool(), before);
        EXPECT_EQ(flip->property("checked").toBool(), before);
    }
    // Off, the tray item goes and the notice says what closing the window then does.
    QQuickItem* notice = item("menuBarWarning");
    EXPECT_FALSE(notice->isVisible());
    QMetaObject::invokeMethod(item("menuBarSwitch"), "toggle");
    QMetaObject::invokeMethod(item("menuBarSwitch"), "toggled");
    EXPECT_FALSE(h.tray.isInstalled());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->property("title").toString().contains("hides"));
    p.setShowMenuBarItem(true);
    EXPECT_TRUE(h.tray.isInstalled());
    EXPECT_FALSE(notice->isVisible());
    // The close-window switch says that it does nothing here.
    EXPECT_TRUE(
        item("closeInboxWindowRow")->property("detail").toString().contains("does nothing"));
    EXPECT_TRUE(messages->isEmpty()) << messages->text().toStdString();
}

TEST_P(SettingsView, SectionsKeepTheirWidthsAndTheTwoColumnsShareTheRow) {
    window->resize(1500, 900);
    ASSERT_TRUE(waitUntil([&] { return item("privacyNote")->width() > 0 && screen->width() == 1500; }));
    QCoreApplication::processEvents();
    EXPECT_LE(item("foldersSection")->width(), 560);
    EXPECT_LE(item("menuBarSection")->width(), 560);
    EXPECT_LE(item("updatesSection")->width(), 560);
    EXPECT_DOUBLE_EQ(item("startFreshSection")->width(), 640);
    EXPECT_DOUBLE_EQ(item("privacyNote")->width(), 620);
    QQuickItem* filing = item("filingSection");
    QQuickItem* watching = item("watchSection");
    EXPECT_NEAR(filing->width(), watching->width(), 1);
    EXPECT_DOUBLE_EQ(filing->y(), watching->y());

    window->resize(932, 660);
    ASSERT_TRUE(waitUntil([&] { return screen->width() == 932; }));
    QCoreApplication::processEvents();
    EXPECT_NEAR(filing->width(), watching->width(), 1);
    EXPECT_LE(item("privacyNote")->width(), 932 - 60);
}

// Tab and Shift+Tab walk the screen's controls, and the column scrolls to show each one whole as
// it takes the keyboard, the lower sections' too: the focus is never out of sight.
TEST_P(SettingsView, TheControlThatHasTheKeyboardIsAlwaysInSight) {
    QQuickItem* scroller = item("settingsScroller");
    ASSERT_NE(scroller, nullptr);
    ASSERT_GT(scroller->property("contentHeight").toReal(), scroller->height() * 1.5);
    const qreal down = walkTheKeyboardThrough(scroller, 40);
    const qreal back = walkTheKeyboardThrough(scroller, 40, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_GT(std::max(down, back), scroller->height() / 2);
}

TEST_P(SettingsView, EscapeCancelsStartingOverAndReturnDoesNotConfirmIt) {
    h.preferences().set(Settings::onboardingDone, true);
    QQuickItem* confirm = nullptr;
    const auto sheetShown = [&] {
        confirm = window->findChild<QQuickItem*>("startOverConfirm");
        return confirm && confirm->isVisible();
    };
    model->askStartOver();
    ASSERT_TRUE(waitUntil(sheetShown));
    // Cancel takes the keyboard each time the sheet opens, even after the confirm button had it.
    const auto cancelFocused = [&] {
        return window->activeFocusItem() &&
               window->activeFocusItem()->objectName() == QStringLiteral("startOverCancel");
    };
    ASSERT_TRUE(waitUntil(cancelFocused));
    confirm->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !model->confirmingStartOver() && !confirm->isVisible(); }));
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));

    // Asked again, it opens again with Cancel focused; Return and Enter start nothing.
    model->askStartOver();
    ASSERT_TRUE(waitUntil(sheetShown));
    ASSERT_TRUE(waitUntil(cancelFocused));
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Enter);
    spin(std::chrono::milliseconds(50));
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));
    EXPECT_EQ(h.preferences().get(Settings::watchFolderPaths).size(), 1u);

    // Its red button starts over.
    if (!model->confirmingStartOver()) model->askStartOver();
    ASSERT_TRUE(waitUntil(sheetShown));
    QMetaObject::invokeMethod(confirm, "clicked");
    EXPECT_FALSE(model->confirmingStartOver());
    EXPECT_FALSE(h.preferences().get(Settings::onboardingDone));
    ASSERT_TRUE(h.settle());
}

TEST_P(SettingsView, EscapeCancelsForgetting) {
    model->askForget();
    QQuickItem* forget = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        forget = window->findChild<QQuickItem*>("forgetConfirm");
        return forget && forget->isVisible();
    }));
    QTest::keyClick(window, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->confirmingForget());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !model->confirmingForget(); }));
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Appearances, SettingsView, ::testing::Values("dusk", "light", "dark"));

}  // namespace
}  // namespace qv::TestSupport
