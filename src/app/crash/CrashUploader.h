#pragma once
// What becomes of the crash files an earlier run left behind: listing them, sending them to the
// crash-report collection service, and deleting them.
//
// A report is sent as one JSON POST to the service's base address with "crash" appended: an
// object of the five strings "version", "macos" (the system version), "hardware", "kind"
// ("exception" or "signal", from the file's name) and "report" (the file's first 32768 bytes,
// scrubbed again as capture scrubs them, CrashText.h, since anyone may have written the file,
// and cut to 32768 bytes; a character cut there, or any other invalid UTF-8, arrives as U+FFFD).
//
// What happens to a report:
// - 2xx: sent, deleted;
// - any other 4xx but 408 and 429: the service refuses it for good, deleted;
// - no answer, an answer larger than `maxAnswerBytes`, or any other status: kept for the next
//   launch, counted as a failed send in the file's name; at the `maxFailedSends`-th failure it is
//   deleted, so the question does not come back forever;
// - unreadable or empty: deleted without a request.
//
// Thread rules: every function may run on any thread, but two threads must not work on the same
// crash files at once; the application lists and deletes on the main thread and sends on one
// background thread, one report after another. Nothing here throws: a file that cannot be
// deleted or renamed is left as it is.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::CrashUploader {

// At most this many reports wait; older ones are deleted unsent.
inline constexpr std::size_t maxPendingReports = 5;
// The part of a crash file that is sent.
inline constexpr std::size_t maxReportBytes = 32768;
// A report whose sending failed this many times is given up.
inline constexpr int maxFailedSends = 3;
// The whole exchange of one report, connecting included.
inline constexpr std::chrono::seconds uploadTimeLimit{10};
// Only the answer's status is used; its body is read no further than this.
inline constexpr std::size_t maxAnswerBytes = 16 * 1024;

// The crash files waiting in the crash folder (regular, non-hidden entries whose extension is
// exactly "crash"), oldest first by modification time, at most `maxPendingReports`; older ones
// are deleted. Empty when the folder is missing or cannot be listed.
std::vector<std::string> pendingReports();

// The file's modification time; the earliest time there is when it cannot be read.
std::filesystem::file_time_type modDate(const std::string& path);

// The service's base address with the path component "crash" appended.
std::string uploadAddress(std::string_view serviceBaseURL);

// The JSON body for a report of `kind` whose file begins with `report`: the values of
// ReportHeader.h read now, and `report` cut to `maxReportBytes`. Never throws on bad UTF-8.
std::string requestBody(std::string_view kind, std::string_view report);

enum class UploadResult {
    sent,        // the service took it; deleted
    refused,     // the service will never take it; deleted
    unreadable,  // empty or not readable; deleted unsent
    kept,        // to be tried again at the next launch
    givenUp,     // failed `maxFailedSends` times; deleted
};

// Sends one crash file to the service at `serviceBaseURL` and deletes, keeps or renames it as
// the rules above say. Blocks until the service answers or `uploadTimeLimit` passes.
UploadResult upload(const std::string& path, const std::string& serviceBaseURL);

// Sends the reports one after another, in their order.
void uploadAll(const std::vector<std::string>& reports, const std::string& serviceBaseURL);

// The same, on a background thread of its own that nobody waits for.
void uploadInBackground(std::vector<std::string> reports, std::string serviceBaseURL);

// Deletes the reports unsent.
void discard(const std::vector<std::string>& reports);

}  // namespace qv::CrashUploader
