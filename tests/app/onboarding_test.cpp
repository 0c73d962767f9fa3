// Onboarding over a real controller (temporary home, real settings): the view's states and texts,
// access seen by the once-a-second test, the footer's three ways to finish, the late answer of the
// Downloads listing, the starting places held back while onboarding shows, and the real window
// closed by hand or by its footer, finishing once.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <memory>

#include "ControllerHarness.h"
#include "ModelRows.h"
#include "QmlTestSupport.h"
#include "models/OnboardingModel.h"
#include "models/FoldersSectionModel.h"
#include "places/DiskAccess.h"
#include "shell/Application.h"
#include "shell/OnboardingWindowHost.h"
#include "storage/Settings.h"

namespace qv::TestSupport {
namespace {

// What the view shows, in a few words per flag.
struct Shown {
    QString headline;
    std::vector<bool> done;
    QString downloads;
    QString settings;
};

Shown shown(OnboardingModel& model) {
    Shown s{model.headline(), {}, model.downloadsTitle(), model.settingsTitle()};
    const QAbstractItemModel& steps = *model.steps();
    for (int row = 0; row < steps.rowCount(); ++row)
        s.done.push_back(roleValue(steps, row, "done").toBool());
    return s;
}

class Onboarding : public ::testing::Test {
protected:
    // The controller with onboarding showing, and a view over it whose access test answers
    // `access`.
    std::unique_ptr<OnboardingModel> present() {
        AppController& c = h.start();
        c.presentOnboarding();
        auto model = std::make_unique<OnboardingModel>([this] { return access.load(); });
        model->setController(&c);
        model->setUrlOpener([this](const QUrl& url) { opened.push_back(url); });
        return model;
    }
    std::vector<std::string> places() {
        return h.preferences().get(Settings::localFolderPaths);
    }

    ControllerHarness h;
    std::atomic<bool> access{false};
    std::vector<QUrl> opened;
};

TEST_F(Onboarding, EachFlagShowsItsHeadlineStepsAndButtons) {
    auto model = present();
    EXPECT_FALSE(model->granted());
    Shown s = shown(*model);
    EXPECT_EQ(s.headline, "It can't read your folders yet.");
    EXPECT_EQ(s.done, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(s.downloads, "Just Downloads");
    EXPECT_EQ(s.settings, "Open home folder");
    const QAbstractItemModel& steps = *model->steps();
    const QVariantMap first = rowValues(steps, 0);
    EXPECT_EQ(first.value("number").toInt(), 1);
    EXPECT_EQ(first.value("title").toString(), "Open your home folder");
    EXPECT_EQ(roleValue(steps, steps.rowCount() - 1, "title").toString(),
              "Come back. Wendix notices by itself");
    EXPECT_EQ(model->caption(), "Welcome to Wendix");
    EXPECT_TRUE(model->explanation().contains("reads your home folder and Downloads"));
    EXPECT_TRUE(model->privacyLine().endsWith("nothing leaves this computer."));
    // Linux has no such permission or settings page: nothing here names them.
    for (int row = 0; row < steps.rowCount(); ++row) {
        const QVariantMap fields = rowValues(steps, row);
        for (const QString& text : {fields.value("title").toString(), fields.value("detail").toString()}) {
            EXPECT_FALSE(text.contains("Full Disk Access")) << text.toStdString();
            EXPECT_FALSE(text.contains("Privacy")) << text.toStdString();
        }
    }
    EXPECT_FALSE(model->explanation().contains("Full Disk Access"));

    // Opening the home folder checks the first step; every press opens it again, and so does
    // Return.
    model->openSettings();
    model->pressDefault();
    s = shown(*model);
    EXPECT_EQ(s.done, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(s.settings, "Open it again");
    const QUrl settings(QString::fromStdString(DiskAccess::settingsURL()));
    EXPECT_EQ(opened, (std::vector<QUrl>{settings, settings}));
    EXPECT_EQ(settings.toLocalFile(), QString::fromStdString(h.home.path("home")));

    // Asking for Downloads: the button says it waits (and the view disables it).
    model->justDownloads();
    EXPECT_TRUE(model->asking());
    EXPECT_EQ(shown(*model).downloads, "Waiting for the system…");
    h.settle();
}

TEST_F(Onboarding, AccessSeenByTheTimerTurnsTheViewGrantedForGood) {
    auto model = present();
    access = true;
    ASSERT_TRUE(waitUntil([&] { return model->granted(); }));
    const Shown s = shown(*model);
    EXPECT_EQ(s.headline, "That's it. It can file anywhere.");
    // One step, the fact that was checked; nothing that opened nothing is ticked.
    EXPECT_EQ(s.done, (std::vector<bool>{true}));
    EXPECT_EQ(roleValue(*model->steps(), 0, "title").toString(),
              "It can read your home folder and Downloads");
    EXPECT_TRUE(model->explanation().endsWith("and it can."));
    access = false;  // withdrawn after it was seen
    model->poll();
    EXPECT_TRUE(model->granted());
}

TEST_F(Onboarding, AccessAlreadyThereShowsTheGrantedStateAtOnce) {
    access = true;
    auto model = present();
    EXPECT_TRUE(model->granted());
    EXPECT_EQ(model->startTitle(), "Start");
    // On this home the real test finds access too.
    EXPECT_TRUE(OnboardingModel().granted());
}

TEST_F(Onboarding, StartAddsTheStartingPlacesThenFinishes) {
    access = true;
    auto model = present();
    ASSERT_TRUE(places().empty());
    model->start();
    EXPECT_EQ(places(), (std::vector<std::string>{h.home.path("home/Documents"),
                                                  h.home.path("home/Desktop")}));
    EXPECT_FALSE(h.controller().onboardingActive());
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));
    EXPECT_FALSE(h.onboarding.shown);
    EXPECT_EQ(h.window.presentedActivating, std::vector<bool>{true});
    // A second press while the window closes finishes nothing more.
    model->start();
    model->justDownloads();
    EXPECT_FALSE(model->asking());
    EXPECT_EQ(h.window.presentedActivating, std::vector<bool>{true});
    h.settle();
}

TEST_F(Onboarding, InPreviewStartStillAddsThePlacesButStoresNothingDone) {
    ScopedVariable preview("WENDIX_SHOW_ONBOARDING", std::string("1"));
    access = true;
    auto model = present();
    model->start();
    EXPECT_EQ(places().size(), 2u);
    EXPECT_FALSE(h.preferences().get(Settings::onboardingDone));
    EXPECT_TRUE(h.window.visible);
    h.settle();
}

TEST_F(Onboarding, TheDownloadsAnswerFinishesWhateverItSaysWithoutAddingPlaces) {
    auto model = present();
    model->justDownloads();
    model->justDownloads();  // already asking: nothing more
    // Access seen meanwhile: the footer turns to Start, but the answer comes first.
    access = true;
    model->poll();
    ASSERT_TRUE(waitUntil([&] { return !model->asking(); }));
    EXPECT_FALSE(h.controller().onboardingActive());
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));
    EXPECT_EQ(h.window.presentedActivating, std::vector<bool>{true});
    EXPECT_TRUE(places().empty());
}

TEST_F(Onboarding, ALateDownloadsAnswerLeavesTheOnboardingOfAStartOverAlone) {
    auto first = present();
    AppController& c = h.controller();
    first->justDownloads();  // its answer waits in the event queue
    h.onboarding.closeByUser();
    ASSERT_TRUE(h.preferences().get(Settings::onboardingDone));

    // Starting over shows onboarding again before the first answer arrives.
    h.preferences().set(Settings::onboardingDone, false);
    c.presentOnboarding();
    OnboardingModel second([] { return false; });
    second.setController(&c);
    ASSERT_TRUE(h.settle());
    EXPECT_FALSE(first->asking());
    EXPECT_TRUE(c.onboardingActive());
    EXPECT_TRUE(h.onboarding.shown);
    EXPECT_FALSE(h.preferences().get(Settings::onboardingDone));
    EXPECT_EQ(h.window.presentedActivating.size(), 1u);  // only from the close by hand
}

TEST_F(Onboarding, TheSettingsScreenAddsNoStartingPlacesWhileOnboardingShows) {
    access = true;
    auto model = present();
    // Onboarding shows over the main window's Settings screen (as after starting over), and the
    // application becomes active.
    FoldersSectionModel settingsScreen;
    settingsScreen.setDiskAccessProbe([] { return true; });
    h.serve(settingsScreen);
    settingsScreen.applicationBecameActive();
    h.controller().seedStartingPlaces();
    EXPECT_TRUE(places().empty());
    model->start();
    EXPECT_EQ(places().size(), 2u);
    h.settle();

    // With onboarding over, the settings screen adds them again where none are stored.
    h.preferences().set(Settings::localFolderPaths, std::vector<std::string>{});
    settingsScreen.applicationBecameActive();
    EXPECT_EQ(places().size(), 2u);
    h.settle();
}

// --- the real window ---------------------------------------------------------------------------------

class OnboardingWindow : public ::testing::TestWithParam<const char*> {
protected:
    OnboardingWindow()
        : host(std::make_unique<OnboardingWindowHost>(
              [this] { return createWindow(engine, onboardingWindowUrl, h.services()); })) {
        registerAppModule(engine);
        h.onboardingHost = host.get();
    }
    // Windows go before the controller they show.
    ~OnboardingWindow() override {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        h.drop();
    }

    // The controller started with onboarding shown in its real window.
    QQuickWindow* show() {
        AppController& c = h.start();
        h.preferences().setAppearance(QString::fromLatin1(GetParam()));
        c.presentOnboarding();
        return host->window() && rendered(host->window()) ? host->window() : nullptr;
    }

    ControllerHarness h;
    QtMessages warnings;
    QQmlEngine engine;
    std::unique_ptr<OnboardingWindowHost> host;
};

TEST_P(OnboardingWindow, StartInTheFooterFinishesOnce) {
    QQuickWindow* window = show();
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    EXPECT_EQ(window->title(), "Welcome to Wendix");
    QQuickItem* start = findItem(window, "startButton");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible());  // nothing stands in the way here
    EXPECT_FALSE(findItem(window, "settingsButton")->isVisible());
    EXPECT_EQ(findItems(window->contentItem(), "step-1").size(), 1);
    EXPECT_TRUE(findItems(window->contentItem(), "step-2").isEmpty());

    // Return presses Start, with no click first.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return host->window() == nullptr; }));
    EXPECT_FALSE(h.controller().onboardingActive());
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));
    EXPECT_EQ(h.window.presentedActivating, std::vector<bool>{true});
    EXPECT_EQ(h.preferences().get(Settings::localFolderPaths).size(), 2u);
    h.settle();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

TEST_P(OnboardingWindow, ClosingItByHandFinishesOnceWithoutAddingPlaces) {
    QQuickWindow* window = show();
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    QCloseEvent close;
    QCoreApplication::sendEvent(window, &close);
    ASSERT_TRUE(waitUntil([&] { return host->window() == nullptr; }));
    EXPECT_FALSE(h.controller().onboardingActive());
    EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));
    EXPECT_EQ(h.window.presentedActivating, std::vector<bool>{true});
    EXPECT_TRUE(h.window.visible);
    EXPECT_TRUE(h.preferences().get(Settings::localFolderPaths).empty());

    // Shown again (as starting over does), it is a new window with a fresh view.
    h.controller().presentOnboarding();
    ASSERT_NE(host->window(), nullptr);
    EXPECT_TRUE(h.controller().onboardingActive());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Appearances, OnboardingWindow, ::testing::Values("dusk", "light", "dark"));

}  // namespace
}  // namespace qv::TestSupport
