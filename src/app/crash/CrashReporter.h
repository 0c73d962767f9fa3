#pragma once
// Crash capture: when the process dies of a fatal signal or of a C++ exception nobody caught, a
// small plain-text crash file is left in the crash folder (CrashFiles) for the next launch to
// offer to send.
//
// A crash file holds the report header (ReportHeader.h), then either
//   "kind: signal" / "signal: SIGSEGV" / "---"
// or
//   "kind: exception" / "name: <demangled type>" / "reason: <what()>, else unknown" / "---",
// then one line per stack frame, each line ending in "\n". The reason and the stack lines are
// scrubbed of the home folder, the login name and paths (CrashText.h) before they are written.
// Files are created with mode 0600 and never replace an earlier report, even one of the same
// second. The process still ends by the signal that killed it; an uncaught exception ends it by
// SIGABRT, as it would without the reporter, and is reported once, not a second time as the
// abort that follows.
//
// Thread rules: `install` and `installExceptionHandler` run on the main thread at start-up. The
// handlers run on whichever thread crashed; they touch only storage prepared by `install` and,
// for signals, call only async-signal-safe functions, on an alternate signal stack on the main
// thread (so a stack overflow there is reported too). When two threads crash at once, the first
// writes its report and ends the process; the second waits for that.

namespace qv::CrashReporter {

// Creates the crash folder, prepares the report header, the path prefix and every buffer the
// handlers need, then installs the terminate handler and the handlers for SIGSEGV, SIGABRT,
// SIGBUS, SIGILL, SIGFPE and SIGTRAP. Call once per process, before anything else of the
// application starts. Never fails: what cannot be prepared only means no crash file later.
void install();

// Sets the reporter's terminate handler again, replacing whatever was set since.
void installExceptionHandler();

}  // namespace qv::CrashReporter
