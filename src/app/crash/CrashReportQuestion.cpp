/*
 * Holds the question's wording and turns the first answer into either a background upload or a
 * deletion of the same reports. Both answers pass through one gate that succeeds once, so the
 * reports cannot be both sent and discarded.
 */
#include "crash/CrashReportQuestion.h"

#include "crash/CrashUploader.h"

namespace qv {

CrashReportQuestion::CrashReportQuestion(std::vector<std::string> reports,
                                         std::string serviceBaseURL, QObject* parent)
    : QObject(parent), reports_(std::move(reports)), serviceBaseURL_(std::move(serviceBaseURL)) {}

QString CrashReportQuestion::message() const {
    return QStringLiteral("Wendix quit unexpectedly last time");
}

QString CrashReportQuestion::informativeText() const {
    return QStringLiteral(
        "Send the crash report so it can be fixed? It says where in Wendix it happened, the "
        "Wendix and the system versions and the computer model. Nothing about your files.");
}

QString CrashReportQuestion::sendButtonText() const {
    return QStringLiteral("Send Report");
}

QString CrashReportQuestion::dontSendButtonText() const {
    return QStringLiteral("Don't Send");
}

void CrashReportQuestion::send() {
    if (close()) CrashUploader::uploadInBackground(reports_, serviceBaseURL_);
}

void CrashReportQuestion::dontSend() {
    if (close()) CrashUploader::discard(reports_);
}

bool CrashReportQuestion::close() {
    if (!open_) return false;
    // Cleared before the signal, so a slot that answers again while `openChanged` is being
    // delivered gets false and starts no second action.
    open_ = false;
    emit openChanged();
    return true;
}

}  // namespace qv
