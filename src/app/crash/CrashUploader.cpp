#include "crash/CrashUploader.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <thread>

#include "crash/CrashFiles.h"
#include "crash/CrashText.h"
#include "crash/ReportHeader.h"
#include "platform/FileHead.h"
#include "platform/FileSystem.h"
#include "platform/Http.h"
#include "support/Path.h"

namespace qv::CrashUploader {
namespace {

namespace fs = std::filesystem;

void removeIgnoringErrors(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

bool isPermanentRefusal(long status) {
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}

// Counts one more failed send in the file's name, or gives the report up at the last one.
UploadResult recordFailedSend(const std::string& path) {
    const std::string name = Path::lastComponent(path);
    const int failures = CrashFiles::failedSends(name) + 1;
    if (failures >= maxFailedSends) {
        removeIgnoringErrors(path);
        return UploadResult::givenUp;
    }
    const std::string renamed =
        Path::appending(Path::parent(path), CrashFiles::withFailedSends(name, failures));
    static_cast<void>(FileSystem::local()->moveNoReplace(path, renamed));
    return UploadResult::kept;
}

// Takes the first line off `rest` and gives it, without its line break.
std::string_view takeLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

// `report` scrubbed line by line as capture scrubs it (CrashText.h), whatever wrote it: the lines
// after "---" as stack lines, the others as free text, but for lines of the header this program
// writes now, which name nothing of the user and are kept as they are.
std::string scrubbedReport(std::string_view report) {
    const std::string user = CrashReporter::loginName();
    const std::string header = CrashReporter::reportHeader();
    std::vector<std::string_view> headerLines;
    for (std::string_view rest = header; !rest.empty();) headerLines.push_back(takeLine(rest));

    std::string scrubbed;
    std::vector<char> buffer;
    bool stack = false;
    for (std::string_view rest = report; !rest.empty();) {
        const std::string_view line = takeLine(rest);
        const bool ownHeaderLine =
            !stack && std::find(headerLines.begin(), headerLines.end(), line) != headerLines.end();
        if (line == "---" || ownHeaderLine) {
            scrubbed += line;
            stack = stack || line == "---";
        } else {
            // A placeholder is at most eight times what it stands for (a one-letter word).
            buffer.resize(line.size() * 8 + 64);
            CrashText::BoundedWriter out(buffer.data(), buffer.size());
            if (stack) {
                CrashText::scrubStackLine(line, user, out);
            } else {
                CrashText::scrubFreeText(line, user, out);
            }
            scrubbed += out.text();
        }
        scrubbed += '\n';
    }
    if (!report.ends_with('\n') && !scrubbed.empty()) scrubbed.pop_back();
    return scrubbed;
}

}  // namespace

std::vector<std::string> pendingReports() {
    struct Report {
        std::string path;
        fs::file_time_type modified;
    };
    std::vector<Report> reports;
    std::error_code error;
    for (fs::directory_iterator entry(CrashFiles::crashFolder(), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with('.') || Path::extension(name) != CrashFiles::extension) continue;
        std::error_code typeError;
        if (!fs::is_regular_file(entry->symlink_status(typeError))) continue;
        reports.push_back({entry->path().string(), modDate(entry->path().string())});
    }
    std::stable_sort(reports.begin(), reports.end(),
                     [](const Report& a, const Report& b) { return a.modified < b.modified; });
    const std::size_t surplus =
        reports.size() > maxPendingReports ? reports.size() - maxPendingReports : 0;
    for (std::size_t i = 0; i < surplus; ++i) removeIgnoringErrors(reports[i].path);

    std::vector<std::string> paths;
    for (std::size_t i = surplus; i < reports.size(); ++i) paths.push_back(reports[i].path);
    return paths;
}

fs::file_time_type modDate(const std::string& path) {
    std::error_code error;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    return error ? fs::file_time_type::min() : modified;
}

std::string uploadAddress(std::string_view serviceBaseURL) {
    return Path::appending(serviceBaseURL, "crash");
}

std::string requestBody(std::string_view kind, std::string_view report) {
    nlohmann::json body;
    body["version"] = CrashReporter::appVersion();
    body["macos"] = CrashReporter::systemVersion();
    body["hardware"] = CrashReporter::hardwareModel();
    body["kind"] = kind;
    body["report"] = report.substr(0, maxReportBytes);
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

UploadResult upload(const std::string& path, const std::string& serviceBaseURL) {
    const std::optional<std::string> report = FileHead::read(path, maxReportBytes);
    if (!report || report->empty()) {
        removeIgnoringErrors(path);
        return UploadResult::unreadable;
    }

    HttpRequest request;
    request.url = uploadAddress(serviceBaseURL);
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    // Scrubbed again: the file may have been written by an older version, or by anyone.
    request.body = requestBody(CrashFiles::reportKind(Path::lastComponent(path)),
                               scrubbedReport(*report));
    request.deadline = uploadTimeLimit;
    request.maxResponseBytes = maxAnswerBytes;

    long status = 0;
    try {
        status = Http::send(request).status;
    } catch (const HttpTransportError& error) {
        // Plain C++ without the application's log: standard error is this library's log.
        std::fprintf(stderr, "Quorvantel: couldn't send a crash report, kept to try again: %s\n",
                     error.what());
        return recordFailedSend(path);
    }
    if (status >= 200 && status <= 299) {
        removeIgnoringErrors(path);
        return UploadResult::sent;
    }
    if (isPermanentRefusal(status)) {
        removeIgnoringErrors(path);
        return UploadResult::refused;
    }
    return recordFailedSend(path);
}

void uploadAll(const std::vector<std::string>& reports, const std::string& serviceBaseURL) {
    for (const std::string& report : reports) upload(report, serviceBaseURL);
}

void uploadInBackground(std::vector<std::string> reports, std::string serviceBaseURL) {
    try {
        std::thread([reports = std::move(reports), serviceBaseURL = std::move(serviceBaseURL)] {
            uploadAll(reports, serviceBaseURL);
        }).detach();
    } catch (const std::system_error& error) {
        // No thread to send them on: the reports stay and come up at the next launch.
        std::fprintf(stderr, "Quorvantel: couldn't start sending crash reports: %s\n",
                     error.what());
    }
}

void discard(const std::vector<std::string>& reports) {
    for (const std::string& report : reports) removeIgnoringErrors(report);
}

}  // namespace qv::CrashUploader
