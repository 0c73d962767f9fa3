#include "services/AppLog.h"

namespace qv {

Q_LOGGING_CATEGORY(appLog, "qv.app")

}  // namespace qv
