#include "models/RelativeTime.h"

#include <algorithm>

namespace qv::RelativeTime {
namespace {

QString counted(long long count, const char* one, const char* many) {
    return QStringLiteral("%1 %2 ago").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

}  // namespace

QString ago(TimePoint then, TimePoint now) {
    using namespace std::chrono;
    const long long minutes = std::max<long long>(0, duration_cast<std::chrono::minutes>(now - then).count());
    const long long hours = minutes / 60;
    const long long days = hours / 24;
    if (minutes < 60) return counted(minutes, "minute", "minutes");
    if (hours < 24) return counted(hours, "hour", "hours");
    if (days < 7) return counted(days, "day", "days");
    if (days < 30) return counted(days / 7, "week", "weeks");
    if (days < 365) return counted(days / 30, "month", "months");
    return counted(days / 365, "year", "years");
}

}  // namespace qv::RelativeTime
