// The date detector over any text, in both numeric orders: only real calendar dates, at most as
// many as asked for.

#include <chrono>

#include "FuzzSupport.h"
#include "text/DateDetector.h"

namespace {

void checkDates(const std::vector<qv::DetectedDate>& dates, std::size_t limit) {
    QV_FUZZ_CHECK(dates.size() <= limit);
    for (const qv::DetectedDate& date : dates) {
        QV_FUZZ_CHECK(date.year >= 1900 && date.year <= 2199);
        const std::chrono::year_month_day day{std::chrono::year(date.year),
                                              std::chrono::month(static_cast<unsigned>(date.month)),
                                              std::chrono::day(static_cast<unsigned>(date.day))};
        QV_FUZZ_CHECK(day.ok());
        QV_FUZZ_CHECK(date.hour >= 0 && date.hour < 24);
        QV_FUZZ_CHECK(date.minute >= 0 && date.minute < 60);
        QV_FUZZ_CHECK(date.second >= 0 && date.second < 60);
        if (!date.hasTime) QV_FUZZ_CHECK(date.hour == 0 && date.minute == 0 && date.second == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    if (size == 0) return 0;
    // The first byte chooses the limit, so that cutting a list short is fuzzed too.
    const std::size_t limit = data[0] % 8;
    const std::string_view text = Fuzz::asText(data + 1, size - 1);
    checkDates(DateDetector::detect(text, NumericDateOrder::dayFirst, limit), limit);
    checkDates(DateDetector::detect(text, NumericDateOrder::monthFirst, limit), limit);
    return 0;
}
