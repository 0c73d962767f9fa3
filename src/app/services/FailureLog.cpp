#include "services/FailureLog.h"

#include <QString>

#include "services/AppLog.h"

namespace qv {

void logFailure(std::string_view what, std::string_view reason) {
    qCWarning(appLog).noquote().nospace()
        << QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size())) << ": "
        << QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
}

void logFailure(std::string_view what, const std::exception& error) {
    logFailure(what, std::string_view(error.what()));
}

}  // namespace qv
