#pragma once
// How long ago something happened, in words: "1 minute ago", "3 hours ago", "2 weeks ago". The
// largest whole unit that fits is used (minutes, hours, days, weeks, months of 30 days, years of
// 365 days); the count is a plain decimal number and the unit singular only for 1. Less than a
// minute, or a time after `now`, reads "0 minutes ago": callers that say "just now" check first.
//
// Pure; safe from any thread.

#include <QString>

#include "support/Clock.h"

namespace qv::RelativeTime {

QString ago(TimePoint then, TimePoint now);

}  // namespace qv::RelativeTime
