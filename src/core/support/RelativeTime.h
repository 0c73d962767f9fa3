#pragma once
// How long before (or after) `now` a moment lies, in words, the one way every text of the system
// says it: "3 hours ago", "11 months ago", or in the named style "yesterday", "last week".
//
// The unit is the largest in which the two moments differ as a calendar counts in the local time
// zone (years, months, weeks, days, hours, minutes, seconds), stepping back from `now`: 364 days
// back are 11 months and some days, so "11 months ago", never "12 months ago"; 30 days before
// 15 January are 4 weeks and 2 days, so "4 weeks ago". The words are English (Australia) with
// full unit names, whatever the user's locale, as ICU's relative date-time formatter writes them.
// Callers that say "just now" for the last minute check that first.
//
// Pure apart from reading the local time zone; safe from any thread. Nothing here throws.

#include <string>

#include "support/Clock.h"

namespace qv::RelativeTime {

enum class Style {
    numeric,  // "1 day ago", "1 week ago"
    named,    // "yesterday", "last week" where the language has a name, else as numeric
};

// `then` relative to `now`: "in …" for a moment after `now`; "recently" should ICU fail.
std::string phrase(TimePoint then, TimePoint now, Style style);

}  // namespace qv::RelativeTime
