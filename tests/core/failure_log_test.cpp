// Where handled failures are written: the sink a program sets, and standard error before any is
// set or after it is taken away, so a failure's reason is never dropped.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/RecordedFailures.h"
#include "support/FailureLog.h"

namespace qv {
namespace {

TEST(FailureLog, TheSetSinkGetsWhatFailedAndTheReason) {
    const RecordedFailures failures;
    logFailure("Couldn't read the stored folders", std::string_view("disk I/O error"));
    logFailure("Couldn't store the folders read", std::runtime_error("database is locked"));
    EXPECT_EQ(failures.lines(), (std::vector<std::string>{
                                    "Couldn't read the stored folders: disk I/O error",
                                    "Couldn't store the folders read: database is locked"}));
}

TEST(FailureLog, WithoutASinkTheLineGoesToStandardError) {
    {
        const RecordedFailures failures;  // a sink is set, then taken away again
    }
    ::testing::internal::CaptureStderr();
    logFailure("Couldn't forget the unpacking of a zip", std::runtime_error("no such table"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Couldn't forget the unpacking of a zip: no such table\n");
}

}  // namespace
}  // namespace qv
