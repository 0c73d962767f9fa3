#pragma once
// Where crash files lie and what their names say. Crash capture writes the names, the uploader
// reads them back; this is the one place both take them from.
//
// A crash file is named by the crash time in whole seconds since 1970, a number when an earlier
// report of the same second is there already, and its kind: "1767225600-signal.crash",
// "1767225600-2-exception.crash". A report whose sending failed carries the number of failed
// sends before its extension, "1767225600-signal.tried2.crash", so nothing besides the crash
// files needs remembering between launches.
//
// Pure apart from `crashFolder`; safe from any thread.

#include <string>
#include <string_view>

namespace qv::CrashFiles {

// The extension of every crash file.
inline constexpr std::string_view extension = "crash";
// The ends of the names of the two kinds of report.
inline constexpr std::string_view signalNameEnd = "-signal.crash";
inline constexpr std::string_view exceptionNameEnd = "-exception.crash";

// The folder "crashes" beside the database file. Creates the database's folder (not "crashes")
// when missing; never throws.
std::string crashFolder();

// "exception" when the name contains "-exception", else "signal".
std::string_view reportKind(std::string_view fileName);

// The failed sends a name records: N for a name ending ".triedN.crash", else 0.
int failedSends(std::string_view fileName);

// The crash file name with `count` failed sends recorded in place of what it recorded before.
std::string withFailedSends(std::string_view fileName, int count);

}  // namespace qv::CrashFiles
