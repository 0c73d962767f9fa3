/*
 * Turns waiting crash reports into a question window, at once or after a timer. The question
 * object is built first, handed to the QML window as an initial property, and then tied to the
 * engine through that window.
 */
#include "crash/CrashReportPrompt.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "crash/CrashReportQuestion.h"
#include "crash/CrashUploader.h"
#include "services/AppLog.h"
#include "storage/Settings.h"

namespace qv::CrashUploader {

CrashReportQuestion* askAboutPendingReports(QQmlEngine& engine, const Settings& settings) {
    // Runs before the address check, so the listing and its trimming happen even when no service
    // is set.
    std::vector<std::string> reports = pendingReports();
    std::string serviceBaseURL = settings.get(Settings::crashServiceBaseURL);
    if (reports.empty() || serviceBaseURL.empty()) return nullptr;

    auto question =
        std::make_unique<CrashReportQuestion>(std::move(reports), std::move(serviceBaseURL));
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Quorvantel/qml/CrashReportQuestion.qml")));
    QObject* window = component.createWithInitialProperties(
        {{QStringLiteral("question"), QVariant::fromValue(static_cast<QObject*>(question.get()))}});
    // On this path the `unique_ptr` still owns the question and deletes it.
    if (window == nullptr) {
        for (const QQmlError& error : component.errors())
            qCWarning(appLog).noquote() << error.toString();
        return nullptr;
    }
    // The window owns the question, so the question outlives every binding that reads it.
    window->setParent(&engine);
    question->setParent(window);
    // The window is its parent by now, so giving up ownership here avoids a double delete.
    return question.release();
}

void askAboutPendingReportsAfterDelay(QQmlEngine& engine, const Settings& settings) {
    // With the engine as context object, its destruction cancels the call, so the captured engine
    // reference is not used afterwards.
    QTimer::singleShot(questionDelay, &engine,
                       [&engine, &settings] { askAboutPendingReports(engine, settings); });
}

}  // namespace qv::CrashUploader
