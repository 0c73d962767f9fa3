/*
 * Words the distance between two times in Australian English. A calendar set to the current time
 * is stepped towards the other time, from years down to seconds, and the first unit with a nonzero
 * count goes to ICU's relative formatter. An ICU failure at any stage gives "recently" instead of
 * an error.
 */
#include "support/RelativeTime.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <chrono>
#include <optional>
#include <utility>

namespace qv::RelativeTime {
namespace {

// ICU counts milliseconds as a double, so finer parts of the time survive as a fraction.
UDate toUDate(TimePoint time) {
    return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
}

struct Offset {
    double count = 0;  // negative before `now`
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
};

// The largest calendar unit in which `then` differs from `now`, counted from `now`.
std::optional<Offset> calendarOffset(TimePoint then, TimePoint now) {
    UErrorCode status = U_ZERO_ERROR;
    // This constructor takes the default time zone, so day counts follow local calendar days, not
    // fixed 24-hour steps.
    icu::GregorianCalendar calendar(status);
    calendar.setTime(toUDate(now), status);
    if (U_FAILURE(status)) return std::nullopt;
    const UDate target = toUDate(then);
    // The order matters because the first nonzero count wins: from 10 April back to 1 March is -1
    // month, and the 9 days left are ignored.
    static constexpr std::pair<UCalendarDateFields, URelativeDateTimeUnit> units[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},         {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK}, {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},  {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND}};
    for (const auto& [field, unit] : units) {
        // Moves the calendar by the whole units it counts, so the next field counts the rest.
        const int32_t difference = calendar.fieldDifference(target, field, status);
        if (U_FAILURE(status)) return std::nullopt;
        if (difference != 0) return Offset{static_cast<double>(difference), unit};
    }
    // Times less than a second apart count as 0 seconds.
    return Offset{};
}

}  // namespace

std::string phrase(TimePoint then, TimePoint now, Style style) {
    const std::optional<Offset> offset = calendarOffset(then, now);
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter formatter(icu::Locale("en_AU"), nullptr, UDAT_STYLE_LONG,
                                                   UDISPCTX_CAPITALIZATION_NONE, status);
    if (!offset || U_FAILURE(status)) return "recently";
    icu::UnicodeString formatted;
    if (style == Style::named) {
        // For -1 day this gives "yesterday", while the numeric call below gives "1 day ago".
        formatter.format(offset->count, offset->unit, formatted, status);
    } else {
        formatter.formatNumeric(offset->count, offset->unit, formatted, status);
    }
    if (U_FAILURE(status)) return "recently";
    std::string out;
    formatted.toUTF8String(out);
    return out;
}

}  // namespace qv::RelativeTime
