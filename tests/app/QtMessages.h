#pragma once
// Collects the warnings and errors Qt, QML and the application report (debug and info messages
// are ignored) while an object of it lives, for tests that load views and must fail on any
// complaint, and for tests of what the application logs. A message of a named logging category
// reads "<category>: <message>". One at a time; messages may arrive from any thread.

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
    QString text() const { return lines().join('\n'); }
    QStringList lines() const {
        const std::lock_guard lock(mutex());
        return reported();
    }
    bool isEmpty() const {
        const std::lock_guard lock(mutex());
        return reported().isEmpty();
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtDebugMsg || type == QtInfoMsg) return;
        // The offscreen platform's note that it cannot raise windows says nothing about the views.
        if (message.startsWith(QLatin1String("This plugin does not support"))) return;
        const QString category = QString::fromLatin1(context.category);
        const std::lock_guard lock(mutex());
        reported().append(category.isEmpty() || category == QLatin1String("default")
                              ? message
                              : category + QStringLiteral(": ") + message);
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
