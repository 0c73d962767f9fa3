#pragma once
// Collects the warnings and errors Qt and QML report (debug and info messages are ignored) while
// an object of it lives, for tests that load views and must fail on any complaint. One at a time;
// messages may arrive from any thread.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace qv::TestSupport {

class QtMessages {
public:
    QtMessages() {
        reported().clear();
        qInstallMessageHandler(&record);
    }
    ~QtMessages() { qInstallMessageHandler(nullptr); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    // Every message so far, one per line.
    QString text() const {
        const std::lock_guard lock(mutex());
        return reported().join('\n');
    }
    bool isEmpty() const {
        const std::lock_guard lock(mutex());
        return reported().isEmpty();
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtDebugMsg || type == QtInfoMsg) return;
        // The offscreen platform's note that it cannot raise windows says nothing about the views.
        if (message.startsWith(QLatin1String("This plugin does not support"))) return;
        const std::lock_guard lock(mutex());
        reported().append(message);
    }
    static std::mutex& mutex() {
        static std::mutex guard;
        return guard;
    }
    static QStringList& reported() {
        static QStringList messages;
        return messages;
    }
};

}  // namespace qv::TestSupport
