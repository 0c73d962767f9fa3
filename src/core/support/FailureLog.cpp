/*
 * Passes handled failures to one process-wide sink held in an atomic pointer, so one thread may
 * replace it while others log.
 */
#include "support/FailureLog.h"

#include <atomic>
#include <cstdio>

namespace qv {
namespace {

void writeToStandardError(std::string_view what, std::string_view reason) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(reason.size()), reason.data());
}

std::atomic<FailureSink> currentSink{nullptr};

}  // namespace

void setFailureSink(FailureSink sink) { currentSink.store(sink); }

void logFailure(std::string_view what, std::string_view reason) {
    // Loaded once, so the null test and the call use the same sink even if another thread changes
    // it.
    const FailureSink sink = currentSink.load();
    (sink != nullptr ? sink : writeToStandardError)(what, reason);
}

void logFailure(std::string_view what, const std::exception& error) {
    logFailure(what, std::string_view(error.what()));
}

}  // namespace qv
