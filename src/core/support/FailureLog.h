#pragma once
// Where the failures that the engine and the application handle themselves are written: the
// failure is handled (a retry later, a tidy-up the next start repeats), but its reason must not be
// lost. Each line reads "<what failed>: <reason>". The engine does not know the application's log:
// the program sets the sink once at start (the application writes under its logging category,
// services/FailureLog.h); until then, and in programs that set none, lines go to standard error.
//
// Thread rules: `logFailure` from any thread; the sink is called on the failing thread, so it
// must be safe from any thread. `setFailureSink` may be called at any time, typically once before
// any work starts. Never throws.

#include <exception>
#include <string_view>

namespace qv {

// Writes one handled failure: `what` failed (in the application's words, "Couldn't read the
// stored folders") for `reason`.
using FailureSink = void (*)(std::string_view what, std::string_view reason);

// Sends every later failure to `sink`; null sends them to standard error again.
void setFailureSink(FailureSink sink);

// `what` says what failed in the words of the application ("Couldn't read the stored folders").
void logFailure(std::string_view what, std::string_view reason);
// The reason is the error's message.
void logFailure(std::string_view what, const std::exception& error);

}  // namespace qv
