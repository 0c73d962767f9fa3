/*
 * Logs the row count with a steady clock reading in seconds; the category's default level is
 * warning, so these info lines stay off until enabled.
 */
#include "services/TimingLog.h"

#include <QLoggingCategory>

#include <chrono>

namespace qv::TimingLog {
namespace {

Q_LOGGING_CATEGORY(timing, "qv.timing", QtWarningMsg)

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void suggestionsPublished(std::size_t rows) {
    qCInfo(timing, "suggestions published: %llu rows at %.6f s",
           static_cast<unsigned long long>(rows), monotonicSeconds());
}

}  // namespace qv::TimingLog
