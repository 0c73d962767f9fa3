#pragma once
// The application's one logging category, "qv.app": every failure the application handles
// without showing it (a database step that is retried later, a tidy-up that the next start
// repeats) is logged under it as a warning, with what failed and why. Silence it, or see more,
// with QT_LOGGING_RULES="qv.app.warning=false".
//
// Plain C++ code of the application logs through services/FailureLog.h, which writes here.

#include <QLoggingCategory>

namespace qv {

Q_DECLARE_LOGGING_CATEGORY(appLog)

}  // namespace qv
