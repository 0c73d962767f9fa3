#pragma once
// Dates and times as the user's locale writes them. Dates go through ICU's pattern generator, so
// a date skeleton (which fields, not their order) becomes the locale's own pattern with its order
// and punctuation; times go through QLocale.
//
// Thread rules: any thread; nothing is kept between calls.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qv::DateTexts {

// `day` written with exactly the fields of the CLDR date skeleton `skeleton` ("EEEEMMMMd": the
// weekday's and the month's full names and the day of the month) in `locale`'s pattern for them.
// The calendar day is taken as it is: no time zone shifts it. Falls back to QLocale's long date
// when ICU has no pattern for the locale.
QString fromSkeleton(QDate day, const QString& skeleton, const QLocale& locale);

// Hours and minutes of `when` in local time, in `locale`'s short time format ("3:07 PM"); never
// seconds, also where that format has them.
QString shortTime(const QDateTime& when, const QLocale& locale);

}  // namespace qv::DateTexts
