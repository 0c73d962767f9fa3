#pragma once
// Asking at start-up about the crash reports an earlier run left: the pending reports are listed
// (and trimmed to the newest few), and when any wait and a collection service is set, the crash
// question (CrashReportQuestion) is shown as a window of its own, modal to the application.
//
// Thread rules: main thread only.

#include <chrono>

class QQmlEngine;

namespace qv {

class CrashReportQuestion;
class Settings;

namespace CrashUploader {

// How long after start-up the question comes, so the first window is there before it.
inline constexpr std::chrono::milliseconds questionDelay{3000};

// Shows the question about the pending reports in a window made by `engine`, which owns it.
// Returns the question shown, or nullptr when nobody is asked: no report waits, no service
// address is set in `settings`, or the window could not be made (Qt reports why).
CrashReportQuestion* askAboutPendingReports(QQmlEngine& engine, const Settings& settings);

// Calls `askAboutPendingReports` `questionDelay` from now, unless `engine` is gone by then.
// `settings` must outlive `engine`.
void askAboutPendingReportsAfterDelay(QQmlEngine& engine, const Settings& settings);

}  // namespace CrashUploader
}  // namespace qv
