#pragma once
// Sends the failures that the engine and the application's plain C++ code handle themselves
// (support/FailureLog.h) to the application's logging category (services/AppLog.h), as warnings
// reading "<what failed>: <reason>".
//
// Thread rules: call on the main thread at start, before any work that may log; the lines are
// then written from whichever thread fails.

namespace qv {

// From now on every handled failure is written under the application's logging category.
void sendFailuresToAppLog();

}  // namespace qv
