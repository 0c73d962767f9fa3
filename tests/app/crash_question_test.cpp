// The crash question: its texts and answers headless, and its window offscreen.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/EntryNames.h"
#include "fakes/StubHttpServer.h"
#include "core/TempTree.h"
#include "crash/CrashReportPrompt.h"
#include "crash/CrashReportQuestion.h"
#include "shell/Application.h"
#include "storage/Settings.h"

namespace {

namespace fs = std::filesystem;
using qv::CrashReportQuestion;
using qv::StubHttpServer;
using qv::TestSupport::TempTree;

// Guards reportedMessages, because Qt may call the message handler from any thread.
std::mutex messagesMutex;
QStringList reportedMessages;

// Keeps warnings and anything worse; the fixture's destructor then fails the test that caused
// them.
void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    // The offscreen platform cannot raise windows; a desktop can.
    if (message == QStringLiteral("This plugin does not support raise()")) return;
    std::lock_guard lock(messagesMutex);
    reportedMessages.append(message);
}

// One application for every test of this program, gone before the program ends.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    // The identity is set before the application object exists, and the handler is installed after
    // it, so messages from creating the application are not recorded.
    void SetUp() override {
        qv::setApplicationIdentity();
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
        qInstallMessageHandler(recordMessage);
    }
    // Runs in the opposite order of SetUp: the handler goes first, so messages from tearing down
    // the application are not recorded.
    void TearDown() override {
        qInstallMessageHandler(nullptr);
        app_.reset();
    }

private:
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives. These
    // members are declared before app_ and so are destroyed after it.
    int argc_ = 1;
    char name_[20] = "crash_question_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

// Registered while globals are initialized, before any test runs. GoogleTest takes ownership and
// deletes the object, so nothing here may delete it.
const auto* const applicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class CrashQuestion : public ::testing::Test {
protected:
    // The members are already initialized when this body runs, so tree and folder can be used.
    // Clearing the list keeps messages from before this test out of its result.
    CrashQuestion() {
        ::setenv("XDG_DATA_HOME", tree.path("data").c_str(), 1);
        fs::create_directories(folder);
        std::lock_guard lock(messagesMutex);
        reportedMessages.clear();
    }

    ~CrashQuestion() override {
        std::lock_guard lock(messagesMutex);
        EXPECT_TRUE(reportedMessages.isEmpty()) << reportedMessages.join('\n').toStdString();
    }

    // Each report's content includes its file name. The path is returned for tests that build a
    // question directly, without searching the folder.
    std::string report(const std::string& name) const {
        const std::string path = folder + "/" + name;
        TempTree::writeFile(path, "report " + name);
        return path;
    }

    std::vector<std::string> names() const { return qv::TestSupport::entryNames(folder); }

    // The question's window, shown and active.
    static QQuickWindow* shownWindow(CrashReportQuestion* question) {
        // The window is the question's parent. A null question, or one without a window, gives
        // null, which callers must check before they go on.
        auto* window =
            question != nullptr ? qobject_cast<QQuickWindow*>(question->parent()) : nullptr;
        if (window != nullptr) {
            // Key events need an active window, so tests that press keys would be unreliable
            // without this wait.
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }

    // Declared first because folder and settings take their paths from it. The engine comes last
    // and is therefore destroyed first, together with the windows it owns, while the folder still
    // exists.
    TempTree tree;
    const std::string folder = tree.path("data/Quorvantel/crashes");
    qv::Settings settings{tree.path("config/settings.json")};
    QQmlEngine engine;
};

TEST_F(CrashQuestion, SaysWhatItSendsAndClosesAtItsFirstAnswer) {
    CrashReportQuestion question({report("1-signal.crash")}, "http://127.0.0.1:9");
    EXPECT_EQ(question.message(), "Wendix quit unexpectedly last time");
    EXPECT_EQ(question.informativeText(),
              "Send the crash report so it can be fixed? It says where in Wendix it happened, "
              "the Wendix and the system versions and the computer model. Nothing about your "
              "files.");
    EXPECT_EQ(question.sendButtonText(), "Send Report");
    EXPECT_EQ(question.dontSendButtonText(), "Don't Send");

    QSignalSpy openChanged(&question, &CrashReportQuestion::openChanged);
    EXPECT_TRUE(question.isOpen());
    question.dontSend();
    EXPECT_FALSE(question.isOpen());
    EXPECT_TRUE(names().empty());
    // Answers after the first must do nothing: openChanged was emitted once by the first
    // dontSend() and must not be emitted again.
    question.dontSend();
    question.send();
    EXPECT_EQ(openChanged.count(), 1);
}

TEST_F(CrashQuestion, AFailedSendIsNotUndoneByALaterAnswer) {
    StubHttpServer server({500, ""});
    CrashReportQuestion question({report("1-signal.crash")}, server.baseAddress());
    // Sending is asynchronous, so dontSend() arrives while the report is still waiting for its
    // reply. It must not delete the file; the status 500 then renames it to count one failed send.
    question.send();
    question.dontSend();
    QTRY_VERIFY_WITH_TIMEOUT(names() == std::vector<std::string>{"1-signal.tried1.crash"}, 10000);
}

TEST_F(CrashQuestion, NobodyIsAskedWithoutReportsOrWithoutAService) {
    EXPECT_EQ(qv::CrashUploader::askAboutPendingReports(engine, settings), nullptr);

    // Now there is a report, but the settings still name no service. The report must stay in place
    // and no window may appear.
    report("1-signal.crash");
    EXPECT_EQ(qv::CrashUploader::askAboutPendingReports(engine, settings), nullptr);
    EXPECT_EQ(names(), std::vector<std::string>{"1-signal.crash"});
    EXPECT_TRUE(QGuiApplication::topLevelWindows().isEmpty());
}

TEST_F(CrashQuestion, TheWindowShowsTheQuestionAsPlainTextAndModal) {
    settings.set(qv::Settings::crashServiceBaseURL, "http://127.0.0.1:9");
    report("1-signal.crash");
    CrashReportQuestion* question = qv::CrashUploader::askAboutPendingReports(engine, settings);
    QQuickWindow* window = shownWindow(question);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->modality(), Qt::ApplicationModal);
    EXPECT_EQ(window->title(), question->message());

    QStringList texts;
    for (QQuickItem* item : window->findChildren<QQuickItem*>()) {
        // The class is matched by name because QQuickLabel is not part of Qt's public C++
        // interface. Labels guess their format by default, so PlainText has to be set on each one
        // to keep text from being read as markup.
        if (!item->inherits("QQuickLabel")) continue;
        texts.append(item->property("text").toString());
        EXPECT_EQ(item->property("textFormat").toInt(), Qt::PlainText);
    }
    EXPECT_TRUE(texts.contains(question->message()));
    EXPECT_TRUE(texts.contains(question->informativeText()));
    // Found by object name, so renaming these buttons in the window breaks this test and the one
    // that clicks the second button.
    auto* send = window->findChild<QObject*>(QStringLiteral("sendButton"));
    auto* dontSend = window->findChild<QObject*>(QStringLiteral("dontSendButton"));
    ASSERT_TRUE(send && dontSend);
    EXPECT_EQ(send->property("text").toString(), "Send Report");
    EXPECT_EQ(dontSend->property("text").toString(), "Don't Send");
}

TEST_F(CrashQuestion, ReturnSendsTheReports) {
    StubHttpServer server({200, ""});
    settings.set(qv::Settings::crashServiceBaseURL, server.baseAddress());
    report("1-signal.crash");
    report("2-exception.crash");
    CrashReportQuestion* question = qv::CrashUploader::askAboutPendingReports(engine, settings);
    QQuickWindow* window = shownWindow(question);
    ASSERT_NE(window, nullptr);

    QTest::keyClick(window, Qt::Key_Return);
    // The window closes at once, without waiting for the uploads. Only the files take time: each
    // goes away after its successful reply, one request per report.
    EXPECT_FALSE(question->isOpen());
    EXPECT_FALSE(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(names().empty(), 10000);
    EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(CrashQuestion, EscapeClosingOrTheSecondButtonDeleteTheReports) {
    StubHttpServer server({200, ""});
    settings.set(qv::Settings::crashServiceBaseURL, server.baseAddress());
    // Three ways to decline, each with the same result as "Don't Send". The last one emits the
    // button's clicked signal directly, so it does not depend on where the button is placed.
    const std::vector<std::function<void(QQuickWindow*)>> answers = {
        [](QQuickWindow* window) { QTest::keyClick(window, Qt::Key_Escape); },
        [](QQuickWindow* window) { window->close(); },
        [](QQuickWindow* window) {
            QMetaObject::invokeMethod(window->findChild<QObject*>(QStringLiteral("dontSendButton")),
                                      "clicked");
        },
    };
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        // The previous answer deleted this file, so every round starts with exactly one report
        // again.
        report("1-signal.crash");
        CrashReportQuestion* question = qv::CrashUploader::askAboutPendingReports(engine, settings);
        QQuickWindow* window = shownWindow(question);
        ASSERT_NE(window, nullptr);

        answers[i](window);
        EXPECT_FALSE(question->isOpen());
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(names().empty());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CrashQuestion, TheQuestionComesAFewSecondsAfterStartUp) {
    settings.set(qv::Settings::crashServiceBaseURL, "http://127.0.0.1:9");
    report("1-signal.crash");
    qv::CrashUploader::askAboutPendingReportsAfterDelay(engine, settings);
    // Handles only the events that are already due. A question asked without a delay would show up
    // here.
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.findChild<QQuickWindow*>(), nullptr);
    // Waits for the delay itself plus three seconds of slack for loading the window on a slow
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(
        engine.findChild<QQuickWindow*>() != nullptr,
        std::chrono::milliseconds(qv::CrashUploader::questionDelay).count() + 3000);
}

}  // namespace
