// The Set-aside screen over a real controller (temporary home, real files): the header's subtitle,
// clearing, forgetting and "File it anyway" with what each leaves on disk and in the queue, opening
// files that could run (shown, never run), and the drawn screen.

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <filesystem>
#include <memory>

#include "ControllerHarness.h"
#include "ModelRows.h"
#include "QmlTestSupport.h"
#include "fakes/RecordingRevealDesktop.h"
#include "models/IsolatedName.h"
#include "models/SetAsideModel.h"
#include "shell/Application.h"

namespace qv::TestSupport {
namespace {

// Every test gets its own controller harness, recorder and model. Members are built in declaration
// order and destroyed in reverse, so the model goes first, then the reveal it points to, then the
// list the recorder writes into, and the harness last.
class SetAside : public ::testing::Test {
protected:
    // The recorder takes the place of the desktop: each request lands in `revealed` as a verb and
    // a path, so nothing is really opened.
    SetAside() : reveal(std::make_unique<RecordingRevealDesktop>(revealed)) {
        model.setReveal(&reveal);
    }

    // Files the user set aside from the Inbox, in order.
    AppController& startWithSetAside(const std::vector<std::string>& names) {
        AppController& c = h.start();
        h.serve(model);
        for (const std::string& name : names) {
            // Each file is set aside before the next is enqueued, so it is the current one when
            // setAsideCurrent runs. Entry 0 is therefore names[0], and so on. An empty list only
            // starts the controller and serves the model.
            h.captureQueue().enqueue({h.home.file("home/Parked/" + name)}, false);
            h.captureQueue().setAsideCurrent();
        }
        return c;
    }
    // Positions shift when an entry leaves the list, so the id is looked up at the moment of use.
    // at() throws on a position past the end, which fails the test instead of reading garbage.
    QString idOf(std::size_t entry) {
        return QString::fromStdString(h.captureQueue().recentlySkipped().at(entry).id);
    }
    std::vector<std::string> listedNames() {
        std::vector<std::string> names;
        for (const auto& entry : h.captureQueue().recentlySkipped())
            names.push_back(std::filesystem::path(entry.path).filename().string());
        return names;
    }

    ControllerHarness h;
    // Must stay above `reveal`, whose recorder is constructed with it.
    std::vector<QString> revealed;
    Reveal reveal;
    SetAsideModel model;
};

TEST(SetAsideTexts, TheSubtitleCountsFilesWithTheSameWordsForOne) {
    EXPECT_EQ(SetAsideModel::subtitleFor(0), "");
    EXPECT_EQ(SetAsideModel::subtitleFor(1), "1 file · nothing was moved");
    EXPECT_EQ(SetAsideModel::subtitleFor(14), "14 files · nothing was moved");
    // The expected text goes through isolatedName too, so this checks that the tip uses that
    // helper, not what the helper produces.
    EXPECT_EQ(SetAsideModel::openTip("a & b.sh"), "Open " + isolatedName("a & b.sh"));
    EXPECT_EQ(SetAsideModel::emptyTitle(), "Nothing set aside.");
    EXPECT_TRUE(SetAsideModel::explanation().startsWith("Two kinds of thing end up here"));
}

TEST_F(SetAside, TheHeaderFollowsTheListAndClearingItTouchesNoFile) {
    startWithSetAside({});
    // The spy counts only from here on, so whatever starting the controller announced is left out.
    QSignalSpy changed(&model, &SetAsideModel::listChanged);
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.subtitle(), "");

    // One rejected by the capture filter, one set aside by the user.
    h.captureQueue().enqueue({h.home.file("home/Parked/image001.png")}, false);
    // The image was rejected on arrival and never became current, so the setAsideCurrent below
    // acts on setup.sh.
    h.captureQueue().enqueue({h.home.file("home/Parked/setup.sh", "#!/bin/sh\n")}, false);
    h.captureQueue().setAsideCurrent();
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.subtitle(), "2 files · nothing was moved");
    // A lower bound: two entries need at least two announcements, and extra ones do no harm.
    EXPECT_GE(changed.count(), 2);
    EXPECT_EQ(h.captureQueue().recentlySkipped().at(0).reason,
              "Looks like an email signature image");
    EXPECT_EQ(h.captureQueue().recentlySkipped().at(1).reason, "You set this aside");
    // The screen's rows are the queue's list as it is.
    const QAbstractItemModel& rows = *model.rows();
    EXPECT_EQ(roleTexts(rows, "name"), (QStringList{"image001.png", "setup.sh"}));
    EXPECT_EQ(roleTexts(rows, "path"),
              (QStringList{QString::fromStdString(h.home.path("home/Parked/image001.png")),
                           QString::fromStdString(h.home.path("home/Parked/setup.sh"))}));
    EXPECT_EQ(roleTexts(rows, "reason"),
              (QStringList{"Looks like an email signature image", "You set this aside"}));
    // This role carries the queue's own entry id, the same one forget, fileAnyway and openFile
    // take.
    EXPECT_EQ(roleValue(rows, 1, "skippedID").toString(), idOf(1));

    model.clear();
    EXPECT_EQ(model.count(), 0);
    // `rows` was fetched before the clearing, so this also checks that the same model object
    // empties in place.
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(model.subtitle(), "");
    EXPECT_TRUE(std::filesystem::exists(h.home.path("home/Parked/image001.png")));
    EXPECT_TRUE(std::filesystem::exists(h.home.path("home/Parked/setup.sh")));
}

TEST_F(SetAside, ForgettingTheSecondOfThreeKeepsTheOthersInOrderAndTheFile) {
    startWithSetAside({"a.sh", "b.sh", "c.sh"});
    model.forget(idOf(1));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a.sh", "c.sh"}));
    EXPECT_TRUE(std::filesystem::exists(h.home.path("home/Parked/b.sh")));
    // An id that matches nothing is ignored, and the two remaining entries stay.
    model.forget("no such entry");
    EXPECT_EQ(model.count(), 2);
}

TEST_F(SetAside, FileItAnywayOnADeletedFileOnlyDropsTheRow) {
    startWithSetAside({"gone.sh", "kept.sh"});
    // Deleted only after it was set aside, so the entry remains and points to a path that no
    // longer exists.
    std::filesystem::remove(h.home.path("home/Parked/gone.sh"));
    model.fileAnyway(idOf(0));
    EXPECT_EQ(listedNames(), std::vector<std::string>{"kept.sh"});
    // The missing file must not reach the queue, where it would be waiting as a file nobody can
    // file.
    EXPECT_TRUE(h.captureQueue().files().empty());
}

TEST_F(SetAside, FileItAnywayMakesTheFileCurrentOrQueuesItBehindWhatWaits) {
    startWithSetAside({"first.sh", "second.sh"});
    // Nothing waits yet, so the file becomes current. Its entry leaves the list, which makes
    // second.sh entry 0 for the next call.
    model.fileAnyway(idOf(0));
    EXPECT_EQ(h.captureQueue().currentFile(), h.home.path("home/Parked/first.sh"));

    // The user is looking at the window while a file waits: it joins the back.
    h.window.active = true;
    model.fileAnyway(idOf(0));
    // files() includes the current file at the front, so first.sh stays first and second.sh
    // follows it.
    EXPECT_EQ(h.captureQueue().files(),
              (std::vector<std::string>{h.home.path("home/Parked/first.sh"),
                                        h.home.path("home/Parked/second.sh")}));
    EXPECT_EQ(model.count(), 0);
}

TEST_F(SetAside, OpeningShowsFilesThatCouldRunAndOpensTheRest) {
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the E of
    // ELF would become part of the escape.
    std::filesystem::path bin = h.home.file("home/Parked/tool", "\x7f" "ELF");
    // Adds the owner's execute bit and keeps the other permissions. With no extension in its name,
    // `tool` can be recognised only by its bytes or this bit.
    std::filesystem::permissions(bin, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    startWithSetAside({});
    struct Case {
        std::string name;
        // Empty means the file is already on disk and must not be written again, as with `tool`.
        std::string content;
        const char* expected;  // what the desktop is asked
    };
    const Case cases[] = {
        {"install.sh", "#!/bin/sh\nrm -rf ~\n", "show"},
        {"Editor.AppImage", std::string("\x7f" "ELF\x02\x01\x01", 7), "show"},
        {"launcher.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n", "show"},
        {"tool", "", "show"},
        {"letter.pdf", "%PDF-1.4\n", "open"},
    };
    for (const Case& c : cases) {
        if (!c.content.empty()) h.home.file("home/Parked/" + c.name, c.content);
        h.captureQueue().enqueue({h.home.path("home/Parked/" + c.name)}, false);
        h.captureQueue().setAsideCurrent();
    }
    // Opening leaves the entry in the list, so position i keeps matching row i of the table.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        revealed.clear();
        model.openFile(idOf(i));
        const QString path = QString::fromStdString(h.home.path("home/Parked/" + cases[i].name));
        // The parentheses make " " + path a QString first; adding two plain C strings would not
        // compile. The first case expects "show " followed by the full path of install.sh.
        EXPECT_EQ(revealed, std::vector<QString>{cases[i].expected + (" " + path)}) << cases[i].name;
    }

    // The show-in-Files button selects it; a file gone meanwhile shows the folder it was in.
    revealed.clear();
    // Entry 4 is letter.pdf, which openFile opened above but showFile only shows. The record is
    // not cleared before the next call, so both requests are compared in order.
    model.showFile(idOf(4));
    std::filesystem::remove(h.home.path("home/Parked/letter.pdf"));
    model.openFile(idOf(4));
    // Despite its name, this holds the Parked folder.
    const QString downloads = QString::fromStdString(h.home.path("home/Parked"));
    EXPECT_EQ(revealed, (std::vector<QString>{"show " + downloads + "/letter.pdf",
                                              "folder " + downloads}));
}

// --- the drawn screen ------------------------------------------------------------------------------

using SetAsideQml = MainWindowSectionTest;

TEST_P(SetAsideQml, RowsOpenWithoutRunningForgetAndClearWithoutWarnings) {
    h.start();
    for (const char* name : {"install.sh", "b.pdf"}) {
        h.captureQueue().enqueue({h.home.file(std::string("home/Parked/") + name, "#!/bin/sh\n")},
                                 false);
        h.captureQueue().setAsideCurrent();
    }
    ASSERT_NE(showSection("setAside"), nullptr) << warnings.text().toStdString();
    EXPECT_DOUBLE_EQ(findItem(screen(), "explanation")->width(), 620);
    EXPECT_TRUE(findItem(screen(), "clearButton")->isVisible());
    EXPECT_FALSE(findItem(screen(), "emptyCard")->isVisible());

    // The first row's name button asks the screen's reveal, which shows the script.
    std::vector<QString> revealed;
    Reveal recording(std::make_unique<RecordingRevealDesktop>(revealed));
    QObject* model = screen()->findChild<QObject*>("setAsideModel");
    ASSERT_NE(model, nullptr);
    // Replaces the reveal of the model inside the loaded screen, found by its object name. The
    // result of setProperty is not checked here, but a failed write would leave `revealed` empty
    // below.
    model->setProperty("reveal", QVariant::fromValue(&recording));
    const QList<QQuickItem*> names = findItems(screen(), "nameButton");
    ASSERT_EQ(names.size(), 2);
    // Invokes the button's clicked by name, without a mouse event, so this covers what the button
    // does and not where it can be hit.
    QMetaObject::invokeMethod(names.front(), "clicked");
    EXPECT_EQ(revealed, std::vector<QString>{
                            "show " + QString::fromStdString(h.home.path("home/Parked/install.sh"))});

    // The front row is install.sh, so b.pdf is the entry left.
    QMetaObject::invokeMethod(findItems(screen(), "forgetButton").front(), "clicked");
    ASSERT_EQ(h.captureQueue().recentlySkipped().size(), 1u);
    EXPECT_EQ(h.captureQueue().recentlySkipped().front().path, h.home.path("home/Parked/b.pdf"));
    QMetaObject::invokeMethod(findItem(screen(), "clearButton"), "clicked");
    ASSERT_TRUE(rendered(window.get()));
    EXPECT_TRUE(h.captureQueue().recentlySkipped().empty());
    EXPECT_TRUE(findItem(screen(), "emptyCard")->isVisible());
    EXPECT_FALSE(findItem(screen(), "clearButton")->isVisible());
    EXPECT_TRUE(std::filesystem::exists(h.home.path("home/Parked/install.sh")));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// A secondary click on "File it anyway" opens the row's file menu and leaves the file set aside
// (the pill took it as a click and sent the file back to the Inbox).
TEST_P(SetAsideQml, ASecondaryClickOnFileAnywayOpensTheMenuAndKeepsTheFileAside) {
    h.start();
    h.captureQueue().enqueue({h.home.file("home/Parked/b.pdf", "%PDF-1.4\n")}, false);
    h.captureQueue().setAsideCurrent();
    ASSERT_NE(showSection("setAside"), nullptr) << warnings.text().toStdString();
    QQuickItem* fileAnyway = findItem(screen(), "fileAnywayButton");
    ASSERT_NE(fileAnyway, nullptr);

    ASSERT_TRUE(secondaryClickOpens(fileAnyway, "rowMenu"));
    // Pending work is let through first, so a file sent back to the queue late would still be
    // noticed below.
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.captureQueue().recentlySkipped().size(), 1u);
    EXPECT_EQ(h.captureQueue().recentlySkipped().front().path, h.home.path("home/Parked/b.pdf"));
    EXPECT_TRUE(findItem(screen(), "fileAnywayButton"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// Each drawn test runs once per appearance: two tests with three values make six runs.
INSTANTIATE_TEST_SUITE_P(Appearances, SetAsideQml, ::testing::Values("dusk", "light", "dark"));

}  // namespace
}  // namespace qv::TestSupport
