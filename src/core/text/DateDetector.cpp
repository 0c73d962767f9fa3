#include "text/DateDetector.h"

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <string>

#include "support/Text.h"
#include "text/WordLists.h"

namespace qv::DateDetector {

namespace {

// Every way of writing a month as one alternation, longer words first, so that "sept" wins over
// "sep" and "march" over "mar".
const std::string monthPattern = "(" + Text::joined(WordLists::monthWords(), "|") + ")";
// Every separator is bounded: the regular-expression engine recurses once per character of a
// repetition, so an unbounded one would let a long run of dots or spaces in a caught file
// exhaust the thread's stack. Real dates never hold more than a few separators in a row.
// An optional time of day after the date.
const std::string timePattern =
    R"((?:,?\s{0,3}(?:at\s{1,3})?(\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s{0,3}([ap])\.?m\.?\b)?)?)";

enum class Form { iso, numeric, dayMonth, monthDay };

struct Pattern {
    Form form;
    std::regex expression;
};

const std::array<Pattern, 4>& patterns() {
    constexpr auto flags = std::regex::ECMAScript | std::regex::icase | std::regex::optimize;
    static const std::array<Pattern, 4> all = {{
        {Form::iso, std::regex(R"((?:^|[^\d.])(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?![\d])(?!\.\d))" +
                                   timePattern,
                               flags)},
        {Form::numeric,
         std::regex(R"((?:^|[^\d.])(\d{1,2})([./-])(\d{1,2})\2(\d{4}|\d{2})(?![\d])(?!\.\d))" +
                        timePattern,
                    flags)},
        {Form::dayMonth,
         std::regex(R"((?:^|[^\w])(\d{1,2})(?:st|nd|rd|th)?(?:\s{1,3}of)?[\s.-]{1,3})" +
                        monthPattern + R"(\.?,?[\s.-]{1,3}(\d{4})(?!\d))" + timePattern,
                    flags)},
        {Form::monthDay,
         std::regex(R"((?:^|[^\w]))" + monthPattern +
                        R"(\.?\s{1,3}(\d{1,2})(?:st|nd|rd|th)?,?\s{1,3}(\d{4})(?!\d))" +
                        timePattern,
                    flags)},
    }};
    return all;
}

// The month whose name starts with the same three letters as `name`.
int monthNumber(const std::string& name) {
    const std::string lower = Text::lowercased(name.substr(0, 3));
    for (std::size_t i = 0; i < WordLists::monthNames.size(); ++i) {
        if (WordLists::monthNames[i].starts_with(lower)) return static_cast<int>(i) + 1;
    }
    return 0;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

int number(const std::ssub_match& group) {
    return group.matched ? std::stoi(group.str()) : 0;
}

// The date of one match, checked; none when the numbers make no date.
std::optional<DetectedDate> dateOf(Form form, const std::smatch& m, NumericDateOrder order,
                                   std::size_t timeGroup) {
    DetectedDate date;
    switch (form) {
        case Form::iso:
            date = {number(m[1]), number(m[3]), number(m[4])};
            break;
        case Form::numeric: {
            const int first = number(m[1]);
            const int second = number(m[3]);
            int year = number(m[4]);
            if (m[4].length() == 2) year += year < 70 ? 2000 : 1900;
            const bool monthFirst =
                second > 12 || (first <= 12 && order == NumericDateOrder::monthFirst);
            date =
                monthFirst ? DetectedDate{year, first, second} : DetectedDate{year, second, first};
            break;
        }
        case Form::dayMonth:
            date = {number(m[3]), monthNumber(m[2].str()), number(m[1])};
            break;
        case Form::monthDay:
            date = {number(m[3]), monthNumber(m[1].str()), number(m[2])};
            break;
    }
    if (date.year < 1900 || date.year > 2199 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > daysInMonth(date.year, date.month)) {
        return std::nullopt;
    }
    if (m[timeGroup].matched) {
        int hour = number(m[timeGroup]);
        const int minute = number(m[timeGroup + 1]);
        const int second = number(m[timeGroup + 2]);
        const auto& meridiem = m[timeGroup + 3];
        if (meridiem.matched) {
            if (hour < 1 || hour > 12) return date;  // "13:00 pm" is no time; the date stands
            const bool pm = meridiem.str() == "p" || meridiem.str() == "P";
            hour = hour % 12 + (pm ? 12 : 0);
        }
        if (hour <= 23 && minute <= 59 && second <= 59) {
            date.hasTime = true;
            date.hour = hour;
            date.minute = minute;
            date.second = second;
        }
    }
    return date;
}

struct Found {
    std::size_t begin;
    std::size_t end;
    DetectedDate date;
};

}  // namespace

std::vector<DetectedDate> detect(std::string_view text, NumericDateOrder order, std::size_t limit) {
    if (limit == 0 || text.empty()) return {};
    const std::string subject(text);
    std::vector<Found> found;
    for (const Pattern& pattern : patterns()) {
        const std::size_t timeGroup =
            pattern.form == Form::iso || pattern.form == Form::numeric ? 5 : 4;
        for (auto it = std::sregex_iterator(subject.begin(), subject.end(), pattern.expression);
             it != std::sregex_iterator(); ++it) {
            const std::smatch& match = *it;
            // The date starts at its first group; the character before belongs to the boundary.
            const auto begin = static_cast<std::size_t>(match.position(1));
            const auto end = static_cast<std::size_t>(match.position(0) + match.length(0));
            if (auto date = dateOf(pattern.form, match, order, timeGroup))
                found.push_back({begin, end, *date});
        }
    }
    // Text order; of readings that start together the longer one wins, and a reading that
    // overlaps an earlier one is dropped.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
    });
    std::vector<DetectedDate> dates;
    std::size_t covered = 0;
    for (const Found& candidate : found) {
        if (candidate.begin < covered) continue;
        dates.push_back(candidate.date);
        covered = candidate.end;
        if (dates.size() == limit) break;
    }
    return dates;
}

}  // namespace qv::DateDetector
