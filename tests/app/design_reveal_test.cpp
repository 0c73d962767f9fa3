// Opening, revealing and copying paths over a recording desktop and real folders: the walk to the
// nearest existing folder, and the rule that opening never launches anything that could run.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>
#include <vector>

#include "app/DesignTestApp.h"
#include "bridge/PathText.h"
#include "core/TempTree.h"
#include "design/LaunchSafety.h"
#include "design/Reveal.h"
#include "fakes/RecordingRevealDesktop.h"

namespace qv {
namespace {

using TestSupport::TempTree;

class RevealTest : public ::testing::Test {
protected:
    RevealTest() : reveal(std::make_unique<RecordingRevealDesktop>(calls)) {}

    QString at(std::string_view relative) const { return QString::fromStdString(tree.path(relative)); }
    QString file(std::string_view relative, std::string_view content = "x") const {
        return QString::fromStdString(tree.file(relative, content));
    }
    std::vector<QString> take() { return std::exchange(calls, {}); }

    TempTree tree;
    std::vector<QString> calls;
    Reveal reveal;
};

TEST_F(RevealTest, EmptyPathsDoNothingAndDoNotBeep) {
    reveal.open("");
    reveal.file("");
    reveal.folder("");
    EXPECT_TRUE(calls.empty());
}

TEST_F(RevealTest, ExistingItemsOpenOrShowWhereTheyAre) {
    const QString pdf = file("Docs/Invoice.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    const QString docs = at("Docs");
    reveal.open(pdf);
    reveal.open(docs);
    reveal.file(pdf);
    reveal.file(docs);
    reveal.folder(docs);
    EXPECT_EQ(take(), (std::vector<QString>{"open " + pdf, "folder " + docs, "show " + pdf,
                                            "show " + docs, "folder " + docs}));
}

// The text a view holds for a name whose bytes are not UTF-8 names that same file.
TEST_F(RevealTest, ANameThatIsNotUtf8OpensAndShowsWhereItIs) {
    const QString latin1 = toQString(tree.file("Docs/\xE9t\xE9.pdf", "%PDF-1.4\n"));
    reveal.open(latin1);
    reveal.file(latin1);
    reveal.missing(latin1);
    EXPECT_EQ(take(), (std::vector<QString>{"open " + latin1, "show " + latin1,
                                            "folder " + at("Docs")}));
}

TEST_F(RevealTest, MissingPathsLeadToTheNearestExistingFolderAbove) {
    tree.folder("x");
    // Two missing levels: the walk passes Gone and stops at x.
    reveal.file(at("x/Gone/Deeper/a.pdf"));
    reveal.open(at("x/Gone/a.pdf"));
    // The walk starts at the parent, never at the path itself, even when the path is a folder.
    reveal.missing(at("x"));
    // The folder menu on a plain file does not open it: it shows the folder that holds it.
    const QString plain = file("x/notes.txt", "hello");
    reveal.folder(plain);
    reveal.folder(at("x/Gone"));
    EXPECT_EQ(take(), (std::vector<QString>{"folder " + at("x"), "folder " + at("x"),
                                            "folder " + QString::fromStdString(tree.root()),
                                            "folder " + at("x"), "folder " + at("x")}));
}

TEST_F(RevealTest, TheWalkBeepsInsteadOfShowingTheRoot) {
    reveal.missing("/qv-no-such-folder-here/a.pdf");  // reaches "/", one character
    reveal.file("/qv-no-such-folder-here");           // parent is "/" at once
    reveal.open("a-bare-name.pdf");                   // a bare name has no parent text
    EXPECT_EQ(take(), (std::vector<QString>{"beep", "beep", "beep"}));
}

TEST_F(RevealTest, OpeningNeverLaunchesWhatCouldRun) {
    const QString elf = file("bin/tool");
    std::filesystem::copy_file("/bin/true", tree.path("bin/true-copy"));
    ::chmod(tree.path("bin/true-copy").c_str(), 0644);  // no execute bit: caught by its bytes
    const QString program = at("bin/true-copy");
    ::chmod(elf.toUtf8().constData(), 0755);  // the execute bit alone is enough
    const QString disguised = at("bin/report.pdf");
    std::filesystem::copy_file("/bin/true", disguised.toStdString());
    ::chmod(disguised.toUtf8().constData(), 0644);
    const QString script = file("bin/setup", "#!/bin/sh\necho hi\n");
    const QString shell = file("bin/install.sh", "echo hi\n");
    const QString python = file("bin/tool.py", "print('hi')\n");
    const QString entry = file("bin/app.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n");
    const QString appImage = file("bin/Tool-x86_64.AppImage", "not really an image");
    const QString jar = file("bin/tool.jar", "PK\x03\x04");
    const QString windows = file("bin/setup.exe", "MZ\x90");

    for (const QString& path : {elf, program, disguised, script, shell, python, entry, appImage, jar,
                                windows}) {
        EXPECT_TRUE(LaunchSafety::mayRunWhenOpened(path)) << path.toStdString();
        reveal.open(path);
        EXPECT_EQ(take(), std::vector<QString>{"show " + path}) << path.toStdString();
    }

    const QString text = file("ok/notes.txt", "plain words\n");
    const QString image = file("ok/photo.png", "\x89PNG\r\n\x1a\n");
    for (const QString& path : {text, image}) {
        EXPECT_FALSE(LaunchSafety::mayRunWhenOpened(path)) << path.toStdString();
        reveal.open(path);
        EXPECT_EQ(take(), std::vector<QString>{"open " + path}) << path.toStdString();
    }
    EXPECT_FALSE(LaunchSafety::mayRunWhenOpened(at("ok")));
    EXPECT_FALSE(LaunchSafety::mayRunWhenOpened(at("ok/missing.sh")));
    EXPECT_TRUE(LaunchSafety::isRunnableType("application/x-shellscript"));
    EXPECT_TRUE(LaunchSafety::isRunnableType("text/x-python3"));
    EXPECT_FALSE(LaunchSafety::isRunnableType("application/pdf"));
    EXPECT_FALSE(LaunchSafety::isRunnableType("text/plain"));
}

TEST_F(RevealTest, CopyPathReplacesTheClipboardEvenWhenEmpty) {
    TestSupport::ensureGuiApplication();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("something else");
    reveal.copyPath("/home/a/Taxes & Fees");
    EXPECT_EQ(clipboard->text(), "/home/a/Taxes & Fees");
    reveal.copyPath("");
    EXPECT_EQ(clipboard->text(), "");
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace qv
