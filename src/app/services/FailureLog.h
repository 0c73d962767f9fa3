#pragma once
// Logs a failure the application handled itself, under its logging category (services/AppLog.h),
// for code that does not use Qt. The line reads "<what failed>: <reason>".
//
// Thread rules: any thread. Never throws.

#include <exception>
#include <string_view>

namespace qv {

// `what` says what failed in the words of the application ("Couldn't read the stored folders").
void logFailure(std::string_view what, std::string_view reason);
// The reason is the error's message.
void logFailure(std::string_view what, const std::exception& error);

}  // namespace qv
