#pragma once
// The question asked at start-up after a crash: whether to send the crash reports an earlier run
// left. Its texts, its state and what each answer does live here; CrashReportQuestion.qml only
// lays them out.
//
// The question is open until its first answer; later answers change nothing. "Send Report" sends
// the reports on a background thread nobody waits for; every other answer (Don't Send, closing
// the window) deletes them unsent.
//
// Thread rules: main thread only.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <string>
#include <vector>

namespace qv {

class CrashReportQuestion final : public QObject {
    Q_OBJECT
    // The window that asks is CrashReportQuestion.qml.
    QML_NAMED_ELEMENT(CrashReportQuestionModel)
    QML_UNCREATABLE("The shell asks the question.")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString informativeText READ informativeText CONSTANT)
    Q_PROPERTY(QString sendButtonText READ sendButtonText CONSTANT)
    Q_PROPERTY(QString dontSendButtonText READ dontSendButtonText CONSTANT)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    // A question about `reports` (crash file paths), which "Send Report" sends to the collection
    // service at `serviceBaseURL`.
    CrashReportQuestion(std::vector<std::string> reports, std::string serviceBaseURL,
                        QObject* parent = nullptr);

    QString message() const;
    QString informativeText() const;
    QString sendButtonText() const;
    QString dontSendButtonText() const;
    bool isOpen() const { return open_; }

    // Sends the reports in the background and closes the question.
    Q_INVOKABLE void send();
    // Deletes the reports unsent and closes the question.
    Q_INVOKABLE void dontSend();

signals:
    void openChanged();

private:
    // Closes the question; false when it was answered already.
    bool close();

    std::vector<std::string> reports_;
    std::string serviceBaseURL_;
    bool open_ = true;
};

}  // namespace qv
