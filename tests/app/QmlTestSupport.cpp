#include "QmlTestSupport.h"

#include <QSignalSpy>

#include <mutex>

#include "shell/Application.h"

namespace qv::TestSupport {
namespace {

std::mutex messagesMutex;
QStringList reportedMessages;

void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    // The offscreen platform's note that it cannot raise windows says nothing about the views.
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    const std::lock_guard lock(messagesMutex);
    reportedMessages.append(message);
}

void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
    if (root->objectName() == name) found.append(root);
    for (QQuickItem* child : root->childItems()) collect(child, name, found);
}

}  // namespace

WarningRecorder::WarningRecorder() {
    take();
    qInstallMessageHandler(recordMessage);
}

WarningRecorder::~WarningRecorder() { qInstallMessageHandler(nullptr); }

QStringList WarningRecorder::take() {
    const std::lock_guard lock(messagesMutex);
    QStringList messages = reportedMessages;
    reportedMessages.clear();
    return messages;
}

QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

QQuickItem* findItem(QQuickWindow* window, const char* name) {
    return findItem(window->contentItem(), QString::fromLatin1(name));
}

QList<QQuickItem*> findItems(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    collect(root, name, found);
    return found;
}

bool rendered(QQuickWindow* window) {
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    window->show();
    return waitUntil([&] { return frames.count() >= 2; }, std::chrono::seconds(10));
}

QQuickWindow* MainWindowSectionTest::showSection(const char* section) {
    h.controller().setAppearance(QString::fromLatin1(GetParam()));
    registerAppModule(engine);
    window.reset(createWindow(engine, mainWindowUrl, &h.controller()));
    if (!window) return nullptr;
    QQuickItem* row = findItem(window.get(), (std::string("navRow-") + section).c_str());
    if (!row) return nullptr;
    QMetaObject::invokeMethod(row, "clicked");
    return rendered(window.get()) ? window.get() : nullptr;
}

QQuickItem* MainWindowSectionTest::screen() const {
    return window->findChild<QQuickItem*>("screen")->property("item").value<QQuickItem*>();
}

}  // namespace qv::TestSupport
