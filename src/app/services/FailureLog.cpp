/*
 * Turns each reported failure into one warning line: the views are decoded as UTF-8 by their
 * explicit lengths, since a string_view need not end in a null.
 */
#include "services/FailureLog.h"

#include <QString>

#include <string_view>

#include "services/AppLog.h"
#include "support/FailureLog.h"

namespace qv {
namespace {

void writeToAppLog(std::string_view what, std::string_view reason) {
    qCWarning(appLog).noquote().nospace()
        << QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size())) << ": "
        << QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
}

}  // namespace

void sendFailuresToAppLog() { setFailureSink(writeToAppLog); }

}  // namespace qv
