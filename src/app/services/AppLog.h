#pragma once
// The application's one logging category, "qv.app": every failure the application handles
// without showing it (a database step that is retried later, a tidy-up that the next start
// repeats) is logged under it as a warning, with what failed and why. Silence it, or see more,
// with QT_LOGGING_RULES="qv.app.warning=false".
//
// The engine and the plain C++ code of the application log through support/FailureLog.h, which
// services/FailureLog.h points here at start.

#include <QLoggingCategory>

namespace qv {

Q_DECLARE_LOGGING_CATEGORY(appLog)

}  // namespace qv
