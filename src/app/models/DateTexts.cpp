#include "models/DateTexts.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace qv::DateTexts {
namespace {

icu::UnicodeString toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

QString fromSkeleton(QDate day, const QString& skeleton, const QLocale& locale) {
    const icu::Locale icuLocale(locale.name().toStdString().c_str());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status)) return locale.toString(day, QLocale::LongFormat);
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status)) return locale.toString(day, QLocale::LongFormat);
    // Noon of that day in UTC, written in UTC: the fields are those of `day` whatever the zone.
    format.setTimeZone(*icu::TimeZone::getGMT());
    const QDateTime noon(day, QTime(12, 0), Qt::UTC);
    icu::UnicodeString written;
    format.format(static_cast<UDate>(noon.toMSecsSinceEpoch()), written);
    return fromIcu(written);
}

QString shortTime(const QDateTime& when, const QLocale& locale) {
    // The C locale writes seconds even in its short format; a time here is hours and minutes.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss"));
    return locale.toString(when.toLocalTime().time(), format);
}

}  // namespace qv::DateTexts
