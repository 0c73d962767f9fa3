#pragma once
// Finds calendar dates written in a text: ISO dates (2024-03-15), numeric dates (15.03.2024,
// 15/03/24, 03/15/2024) and dates with English month names (15 March 2024, 15th of Mar 2024,
// March 15, 2024), each optionally followed by a time of day (14:30, 2:30 pm). Dates that do
// not exist (31.02.2024) and years outside 1900-2199 are not dates. Pure; safe from any thread;
// nothing throws.

#include <cstddef>
#include <string_view>
#include <vector>

namespace qv {

// A date as written: a calendar day, with the time of day when the text gives one.
struct DetectedDate {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    bool hasTime = false;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const DetectedDate&) const = default;
};

// How to read a numeric date whose first two numbers could both be the month (03/04/2024).
enum class NumericDateOrder { dayFirst, monthFirst };

namespace DateDetector {

// The dates of `text` in text order, at most `limit` of them. Overlapping readings give one date.
std::vector<DetectedDate> detect(std::string_view text, NumericDateOrder order, std::size_t limit);

}  // namespace DateDetector
}  // namespace qv
