// Where handled failures are written: the sink a program sets, and standard error before any is
// set or after it is taken away, so a failure's reason is never dropped.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/FailureLog.h"

namespace qv {
namespace {

std::vector<std::string> written;

void recordingSink(std::string_view what, std::string_view reason) {
    written.push_back(std::string(what) + " | " + std::string(reason));
}

class FailureLogTest : public ::testing::Test {
protected:
    void SetUp() override { written.clear(); }
    void TearDown() override { setFailureSink(nullptr); }
};

TEST_F(FailureLogTest, TheSetSinkGetsWhatFailedAndTheReason) {
    setFailureSink(recordingSink);
    logFailure("Couldn't read the stored folders", std::string_view("disk I/O error"));
    logFailure("Couldn't store the folders read", std::runtime_error("database is locked"));
    EXPECT_EQ(written, (std::vector<std::string>{
                           "Couldn't read the stored folders | disk I/O error",
                           "Couldn't store the folders read | database is locked"}));
}

TEST_F(FailureLogTest, WithoutASinkTheLineGoesToStandardError) {
    setFailureSink(recordingSink);
    setFailureSink(nullptr);
    ::testing::internal::CaptureStderr();
    logFailure("Couldn't forget the unpacking of a zip", std::runtime_error("no such table"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Couldn't forget the unpacking of a zip: no such table\n");
    EXPECT_TRUE(written.empty());
}

}  // namespace
}  // namespace qv
