// Fills the filing history of a home prepared for screenshots (scripts/screenshots): a few
// filings over the last days, one of them put back, and a record of sure guesses, written
// through the store into the database of $XDG_DATA_HOME. seed_history <home folder>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "storage/Database.h"
#include "storage/Store.h"
#include "support/Uuid.h"

namespace {

using namespace std::chrono;

// Today's local date moved by `days`, at the given local time.
qv::TimePoint localTime(int days, int hour, int minute) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    parts.tm_mday += days;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = 0;
    parts.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&parts));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: seed_history <home folder>\n", stderr);
        return 2;
    }
    const std::string home = argv[1];
    qv::Store store(std::make_shared<qv::Database>(qv::Store::defaultDatabaseURL()));

    struct Filing {
        int day, hour, minute;
        const char* name;
        const char* folder;  // below Documents
        bool sureAndRight;
    };
    const Filing filings[] = {
        {-6, 10, 2, "Car insurance renewal 2025.pdf", "Insurance/Car", true},
        {-2, 17, 48, "Boarding pass LIS-BER.pdf", "Travel", false},
        {-1, 11, 5, "Statement March.pdf", "Bank Statements", true},
        {-1, 16, 20, "Contract Northwind — signed.pdf", "Work/Contracts", true},
        {0, 8, 15, "Invoice 2025-030 from Northwind.pdf", "Work/Invoices", true},
        {0, 9, 41, "Tax assessment 2024.pdf", "Taxes/2024", false},
    };
    for (const Filing& filing : filings) {
        const std::string folder = home + "/Documents/" + filing.folder;
        std::string shown = "Documents";
        for (const char* c = filing.folder; *c != '\0'; ++c) {
            if (*c == '/') {
                shown += " / ";
            } else {
                if (c == filing.folder) shown += " / ";
                shown += *c;
            }
        }
        const qv::FilingEvent event{qv::makeUuid(), localTime(filing.day, filing.hour, filing.minute),
                                    filing.name, folder, shown, folder + "/" + filing.name,
                                    home + "/Downloads/" + filing.name, qv::FilingAction::filed};
        store.appendEvent(event);
        store.recordGuess(event.id, filing.sureAndRight ? folder : home + "/Documents/Health", true);
        if (filing.day == -2) {
            // Put back an hour later.
            qv::FilingEvent back = event;
            back.id = qv::makeUuid();
            back.timestamp = event.timestamp + hours(1);
            back.movedToPath = event.originalPath;
            back.originalPath = event.movedToPath;
            back.action = qv::FilingAction::undone;
            store.appendEvent(back);
        }
    }
    return 0;
}
