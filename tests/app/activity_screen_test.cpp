// The Activity screen over a real controller (temporary home, real database and files): filters,
// day groups either side of local midnight, day titles in the locale's words, the subtitle from
// the guess record, the empty card, the rows' texts and actions, and putting a filing back from the
// view model and from the drawn screen.

#include <gtest/gtest.h>

#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

#include "ControllerHarness.h"
#include "ModelRows.h"
#include "QmlTestSupport.h"
#include "fakes/RecordingRevealDesktop.h"
#include "design/Palette.h"
#include "models/ActivityModel.h"
#include "models/DateTexts.h"
#include "models/IsolatedName.h"
#include "shell/Application.h"
#include "storage/Database.h"

namespace qv::TestSupport {
namespace {

// Local time, in the time zone the test runs in.
TimePoint local(int year, int month, int day, int hour, int minute, int second = 0) {
    // The zone in force at the moment of the call decides the result, so a test that needs a fixed
    // zone must make its LosAngeles object before it calls this.
    const QDateTime at(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    return TimePoint{std::chrono::milliseconds(at.toMSecsSinceEpoch())};
}

// Builds a filing of Downloads/<name> into Documents/Taxes. Events with the same name share the
// same paths, which the put-back tests rely on to tie a put-back to its filing.
FilingEvent event(const std::string& id, TimePoint at, FilingAction action = FilingAction::filed,
                  const std::string& name = "a.pdf") {
    FilingEvent made{id,   at, name, "/home/u/Documents/Taxes", "Documents / Taxes",
                     "/home/u/Documents/Taxes/" + name, "/home/u/Downloads/" + name, action};
    // A put-back moves the other way: for "a.pdf" it goes from Documents/Taxes/a.pdf to
    // Downloads/a.pdf, so its originalPath equals the movedToPath of the filing it undoes.
    if (action == FilingAction::undone) std::swap(made.movedToPath, made.originalPath);
    return made;
}

// Reduces events to their ids in the order given, so that one comparison checks both which events
// are there and how they are ordered.
std::vector<std::string> ids(const std::vector<FilingEvent>& events) {
    std::vector<std::string> out;
    for (const FilingEvent& e : events) out.push_back(e.id);
    return out;
}

// Runs the test in a time zone far from UTC, so that a day taken in UTC shows.
class LosAngeles {
public:
    // The member is initialised before this body runs, so tzset() already reads the new TZ;
    // without the call the C library could go on with the zone it had cached.
    LosAngeles() : zone_("TZ", std::string("America/Los_Angeles")) { tzset(); }
    ~LosAngeles() { tzset(); }

private:
    ScopedVariable zone_;
};

// --- the rules, without a controller --------------------------------------------------------------

TEST(ActivityRules, TheFiltersAreTheThreePillsAndOnlyTheirRawValuesMakeOne) {
    ActivityModel model;
    const QAbstractItemModel& pills = *model.filtersModel();
    ASSERT_EQ(pills.rowCount(), 3);
    const char* expected[][2] = {{"all", "All"}, {"filed", "Filed"}, {"putBack", "Put back"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TestSupport::roleValue(pills, i, "raw").toString(), expected[i][0]);
        EXPECT_EQ(TestSupport::roleValue(pills, i, "label").toString(), expected[i][1]);
        EXPECT_EQ(TestSupport::roleValue(pills, i, "selected").toBool(), i == 0);  // "All" at first
        // Takes each raw value to its filter and back, so a value that maps to the wrong filter
        // shows even though both directions know the word.
        EXPECT_EQ(ActivityModel::rawValueOf(*ActivityModel::filterFromRawValue(expected[i][0])),
                  expected[i][0]);
    }
    // Choosing a filter marks its pill; the pills stay (changed in place, not made anew), so the
    // pill clicked is not destroyed while it handles the click.
    QSignalSpy madeAnew(&pills, &QAbstractItemModel::modelReset);
    model.setFilter(ActivityModel::Filter::putBack);
    // The order follows the pills, so the choice of the third one must also clear the first: two
    // roles change although one pill was chosen.
    EXPECT_EQ(TestSupport::roleTexts(pills, "selected"), (QStringList{"false", "false", "true"}));
    EXPECT_EQ(madeAnew.count(), 0);
    // Near misses: a label instead of a raw value, another case, the empty string and the name of
    // the filing action. Matching must be exact, or a misspelt filter would quietly pass for a
    // real one.
    for (const char* other : {"All", "put back", "", "undone", "putback"})
        EXPECT_FALSE(ActivityModel::filterFromRawValue(QString::fromLatin1(other))) << other;

    const TimePoint at = local(2025, 3, 10, 9, 0);
    // The put-back stands first and all three share one time, so the expected lists below also
    // show that filtering keeps the order of the input and does not sort.
    const std::vector<FilingEvent> events{event("u", at, FilingAction::undone), event("f1", at),
                                          event("f2", at)};
    using F = ActivityModel::Filter;
    EXPECT_EQ(ids(ActivityModel::kept(events, F::all)), (std::vector<std::string>{"u", "f1", "f2"}));
    EXPECT_EQ(ids(ActivityModel::kept(events, F::filed)), (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(ids(ActivityModel::kept(events, F::putBack)), (std::vector<std::string>{"u"}));
}

TEST(ActivityRules, EventsGroupByLocalDayAndOneOutOfOrderJoinsItsDay) {
    LosAngeles zone;
    // 17:00 in Los Angeles is already the next day in UTC.
    const std::vector<FilingEvent> events{
        event("a", local(2025, 3, 10, 17, 0)), event("b", local(2025, 3, 10, 8, 0)),
        event("c", local(2025, 3, 9, 23, 0)), event("d", local(2025, 3, 10, 7, 0))};
    // Grouped by UTC day, "a" would stand alone on March 11 and "c" (06:00 UTC on March 10) would
    // join "b" and "d". By local day "d" goes back to the first group although "c" came between,
    // and it lands after "b" because a group keeps the input order.
    const auto days = ActivityModel::days(events);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, QDate(2025, 3, 10));
    EXPECT_EQ(ids(days[0].events), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(days[1].date, QDate(2025, 3, 9));
    EXPECT_EQ(ids(days[1].events), (std::vector<std::string>{"c"}));
}

TEST(ActivityRules, DayTitlesSayTodayYesterdayOrTheDateWithoutAYear) {
    const QDate today(2025, 3, 10);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ActivityModel::dayTitle(today, today, us), "Today");
    EXPECT_EQ(ActivityModel::dayTitle(QDate(2025, 3, 9), today, us), "Yesterday");
    // Two days back is where the words end and the date begins. The locale object is passed in, so
    // the result does not hang on the language of the machine that runs the test.
    EXPECT_EQ(ActivityModel::dayTitle(QDate(2025, 3, 8), today, us), "Saturday, March 8");
    // A year ago: weekday, day and month in the locale's order and words, never the year.
    EXPECT_EQ(ActivityModel::dayTitle(QDate(2024, 3, 10), today, us), "Sunday, March 10");
    EXPECT_EQ(ActivityModel::dayTitle(QDate(2024, 3, 10), today, german), "Sonntag, 10. März");
    // The first of the year after a year's turn is yesterday all the same.
    EXPECT_EQ(ActivityModel::dayTitle(QDate(2024, 12, 31), QDate(2025, 1, 1), us), "Yesterday");
}

TEST(ActivityRules, TheSubtitleTellsTheGuessRecordFromThreeSureGuesses) {
    struct Case {
        std::optional<Store::GuessRecord> record;
        const char* subtitle;
    };
    // The second number decides whether the record is told: 0 of 5 is shown, however poor, while 2
    // of 2 is too short a record and gives the general line. An absent record, one that could not
    // be read, gives the same line as an empty one.
    const Case cases[] = {
        {Store::GuessRecord{2, 3}, "when it was sure, it was right 2 of 3 times"},
        {Store::GuessRecord{0, 5}, "when it was sure, it was right 0 of 5 times"},
        {Store::GuessRecord{2, 2}, "every filing, and a way to undo it"},
        {Store::GuessRecord{0, 0}, "every filing, and a way to undo it"},
        {std::nullopt, "every filing, and a way to undo it"},
    };
    for (const Case& c : cases) EXPECT_EQ(ActivityModel::subtitleFor(c.record), c.subtitle);
}

TEST(ActivityRules, DatesComeFromTheSkeletonAndTimesFromTheLocale) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The skeleton names which fields to show and the locale orders them: the same month and day
    // fields give "January 1" in English and "1 janvier" in French.
    EXPECT_EQ(DateTexts::fromSkeleton(QDate(2025, 1, 1), "EEEEMMMMd", us), "Wednesday, January 1");
    EXPECT_EQ(DateTexts::fromSkeleton(QDate(2025, 1, 1), "MMMMd", QLocale(QLocale::French)),
              "1 janvier");
    LosAngeles zone;
    const QDateTime afternoon = QDateTime(QDate(2025, 3, 10), QTime(15, 7), Qt::LocalTime);
    // Passed in as 22:07 UTC, the time must still read 3:07 PM: the conversion to local time
    // belongs to shortTime(), and callers may hand it either form.
    EXPECT_EQ(DateTexts::shortTime(afternoon.toUTC(), us), "3:07 PM");
    EXPECT_EQ(DateTexts::shortTime(afternoon, QLocale(QLocale::German)), "15:07");
    // The 42 seconds must not show, even in a locale whose own short pattern might include them.
    EXPECT_EQ(DateTexts::shortTime(afternoon.addSecs(42), QLocale::c()), "15:07");
}

// --- the view model over a controller --------------------------------------------------------------

class Activity : public ::testing::Test {
protected:
    // The model gets its reveal, locale and clock before a controller serves it, so the first
    // texts it makes already use them. The clock is the harness's own, so h.clock->set() moves
    // "today" for the controller and the model together.
    Activity() : reveal(std::make_unique<RecordingRevealDesktop>(revealed)) {
        model.setReveal(&reveal);
        model.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        model.setClock(h.clock);
    }

    // The controller started over a history of these events.
    AppController& startWith(const std::vector<FilingEvent>& events) {
        // The events go into the store before bootstrap(), so the controller starts with them as
        // its history, and the model is served after that. Appending later would test a live
        // update instead of a start.
        AppController& c = h.make();
        for (const FilingEvent& e : events) h.store().appendEvent(e);
        c.bootstrap();
        h.serve(model);
        return c;
    }

    // A real file filed into Documents/Taxes; the controller started with that history.
    void startWithFiling(const std::string& name, FilingEvent& filed) {
        // Unlike startWith(), this moves a real file through the mover, so an undo has something
        // to put back. The filing happens before bootstrap() and so counts as history; the event
        // goes out through the parameter for its id and its movedToPath.
        AppController& c = h.make();
        const std::string source = h.home.file("home/Downloads/" + name, "%PDF-1.4\n");
        const std::string taxes = h.home.folder("home/Documents/Taxes");
        IndexedFolder folder;
        // The folder's path doubles as its id, which is why destinationFolderID can be treated as
        // a path elsewhere in these tests.
        folder.id = folder.path = taxes;
        folder.name = "Taxes";
        folder.displayPath = "Documents / Taxes";
        filed = h.mover().file(source, folder);
        c.bootstrap();
        h.serve(model);
    }

    QVariant at(int row, ActivityModel::Role role) const { return model.data(model.index(row), role); }
    QString text(int row, ActivityModel::Role role) const { return at(row, role).toString(); }

    // The order of the members matters: reveal writes into revealed, and model holds a pointer to
    // reveal and is served by h. Members are destroyed in reverse, so each goes before what it
    // depends on.
    ControllerHarness h;
    std::vector<QString> revealed;
    Reveal reveal;
    ActivityModel model;
};

TEST_F(Activity, WithNothingFiledTheHeaderAndTheEmptyCardSaySo) {
    startWith({});
    EXPECT_EQ(model.title(), "Activity");
    EXPECT_EQ(model.subtitle(), "every filing, and a way to undo it");
    EXPECT_EQ(model.filterText(), "all");
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
    // With no rows there is no day to name, so the first day is an empty string and not today's
    // date.
    EXPECT_EQ(model.firstDay(), "");
    EXPECT_TRUE(model.dayTitles().isEmpty());
    EXPECT_EQ(model.emptyTitle(), "Nothing filed yet.");
    EXPECT_EQ(model.emptyDetail(),
              "Everything Wendix files shows up here, and any of it can be undone.");
}

TEST_F(Activity, EventsEitherSideOfLocalMidnightFallIntoTodayAndYesterday) {
    LosAngeles zone;
    // The day began 40 minutes ago; the day before it was 23 hours long (clocks went forward).
    h.clock->set(local(2025, 3, 10, 0, 40));
    // Stored oldest-but-one first, so the rows checked below also prove the sorting. "before" and
    // "after" lie three minutes apart across midnight, and both are under an hour old at 00:40, so
    // an age in hours could not tell their days apart.
    startWith({event("before", local(2025, 3, 9, 23, 58, 30)),
               event("after", local(2025, 3, 10, 0, 1, 30)),
               event("old", local(2024, 3, 10, 12, 0))});

    ASSERT_EQ(model.rowCount(), 3);
    // The day role holds the full date, year included, and is the key into dayTitles(). That keeps
    // March 10 of 2024 and of 2025 apart although neither title shows a year.
    const char* rows[][2] = {{"after", "2025-03-10"}, {"before", "2025-03-09"}, {"old", "2024-03-10"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(text(row, ActivityModel::eventIDRole), rows[row][0]);
        EXPECT_EQ(text(row, ActivityModel::dayRole), rows[row][1]);
    }
    // Yesterday must be counted by calendar: 24 hours before 00:40 on March 10 is 23:40 on March
    // 8, because of the short day, and would give March 9 a plain date.
    EXPECT_EQ(model.dayTitles(), (QVariantMap{{"2025-03-10", "Today"},
                                              {"2025-03-09", "Yesterday"},
                                              {"2024-03-10", "Sunday, March 10"}}));
    EXPECT_EQ(model.firstDay(), "2025-03-10");  // 16 above every later title
    EXPECT_EQ(text(2, ActivityModel::timeRole), "12:00 PM");
}

TEST_F(Activity, RowsSayWhereTheFileWentAndAFilingPutBackOffersNoUndo) {
    const TimePoint at9 = local(2025, 3, 10, 9, 0);
    // Five minutes after the filing "undone" and starting from the path that filing moved to, so
    // the two belong together. "kept" has another name and therefore another path, and must stay
    // untouched by the put-back.
    FilingEvent back = event("back", at9 + std::chrono::minutes(5), FilingAction::undone);
    back.originalPath = "/home/u/Documents/Taxes/a.pdf";
    back.movedToPath = "/home/u/Quorvantel Inbox/a.pdf";
    h.clock->set(local(2025, 3, 10, 12, 0));
    startWith({event("kept", at9 - std::chrono::minutes(5), FilingAction::filed, "b & c.pdf"),
               event("undone", at9), back});

    // Newest first: the put-back, the filing it undid, the other filing.
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(0, ActivityModel::eventIDRole), "back");
    EXPECT_TRUE(at(0, ActivityModel::putBackRole).toBool());
    // The detail of a put-back takes the folder's name from movedToPath, while that of a filing
    // uses the stored display path of its destination.
    EXPECT_EQ(text(0, ActivityModel::detailRole), "put back into Quorvantel Inbox");
    EXPECT_EQ(text(0, ActivityModel::statusRole), "undone");
    EXPECT_FALSE(at(0, ActivityModel::undoOfferedRole).toBool());
    EXPECT_EQ(text(0, ActivityModel::filePathRole), "/home/u/Quorvantel Inbox/a.pdf");

    // Here "undone" is the id of an ordinary filing. The status words cross over: the put-back's
    // row says "undone", and the filing it reversed says "put back".
    EXPECT_EQ(text(1, ActivityModel::eventIDRole), "undone");
    EXPECT_FALSE(at(1, ActivityModel::undoOfferedRole).toBool());
    EXPECT_EQ(text(1, ActivityModel::statusRole), "put back");
    EXPECT_EQ(text(1, ActivityModel::detailRole), "into Documents / Taxes");

    EXPECT_EQ(text(2, ActivityModel::eventIDRole), "kept");
    EXPECT_TRUE(at(2, ActivityModel::undoOfferedRole).toBool());
    EXPECT_EQ(text(2, ActivityModel::statusRole), "");
    EXPECT_EQ(text(2, ActivityModel::nameRole), isolatedName("b & c.pdf"));
    EXPECT_EQ(text(2, ActivityModel::openTipRole), "Open " + isolatedName("b & c.pdf"));
    EXPECT_EQ(text(2, ActivityModel::destinationTipRole), "Open Documents / Taxes in Files");
    EXPECT_EQ(text(2, ActivityModel::timeRole), "8:55 AM");
}

TEST_F(Activity, ADocumentFiledAgainAfterItsPutBackCanBePutBackAgain) {
    const TimePoint at8 = local(2025, 3, 10, 8, 0);
    FilingEvent back = event("back", at8 + std::chrono::minutes(5), FilingAction::undone);
    // All three events concern the same path, so a path match alone would mark both filings as put
    // back. Time decides: the put-back at 8:05 covers the filing at 8:00, not the one at 8:10.
    startWith({event("first", at8), back, event("again", at8 + std::chrono::minutes(10))});
    // Newest first: again, back, first.
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(0, ActivityModel::eventIDRole), "again");
    EXPECT_TRUE(at(0, ActivityModel::undoOfferedRole).toBool());
    EXPECT_EQ(text(2, ActivityModel::eventIDRole), "first");
    EXPECT_FALSE(at(2, ActivityModel::undoOfferedRole).toBool());
}

TEST_F(Activity, TheFiltersNarrowTheListAndAnEmptyFilterSaysNothingHere) {
    startWith({event("f", local(2025, 3, 10, 9, 0))});
    QSignalSpy filtered(&model, &ActivityModel::filterChanged);
    model.setFilterText("putBack");
    EXPECT_EQ(model.filter(), ActivityModel::Filter::putBack);
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
    // The history does hold a filing, so the title speaks of the filter; "Nothing filed yet." is
    // kept for a history with no events at all.
    EXPECT_EQ(model.emptyTitle(), "Nothing here.");
    model.setFilterText("nonsense");  // ignored
    EXPECT_EQ(model.filterText(), "putBack");
    model.setFilterText("filed");
    EXPECT_FALSE(model.isEmpty());
    EXPECT_EQ(model.rowCount(), 1);
    // Two changes for three calls: the unknown text neither altered the filter nor sent the
    // signal.
    EXPECT_EQ(filtered.count(), 2);

    // The mirror case needs a history of its own, with a put-back and no filing. The list under
    // "filed" is empty, yet the title must not claim that nothing was ever filed.
    ControllerHarness other;
    ActivityModel onlyPutBacks;
    AppController& c = other.make();
    other.store().appendEvent(event("u", local(2025, 3, 10, 9, 0), FilingAction::undone));
    c.bootstrap();
    other.serve(onlyPutBacks);
    onlyPutBacks.setFilterText("filed");
    EXPECT_TRUE(onlyPutBacks.isEmpty());
    EXPECT_EQ(onlyPutBacks.emptyTitle(), "Nothing here.");
}

TEST_F(Activity, TheSubtitleReadsTheStoredGuessesAndFallsBackWhenTheyCannotBeRead) {
    const TimePoint at = local(2025, 3, 10, 9, 0);
    AppController& c = h.make();
    for (const char* id : {"e1", "e2", "e3"}) h.store().appendEvent(event(id, at));
    // Each guess is tied to an event by its id. All three events went to Documents/Taxes, so the
    // two guesses of that folder were right and the guess of Documents/Bills was wrong: 2 of 3.
    h.store().recordGuess("e1", "/home/u/Documents/Taxes", true);
    h.store().recordGuess("e2", "/home/u/Documents/Taxes", true);
    h.store().recordGuess("e3", "/home/u/Documents/Bills", true);
    c.bootstrap();
    h.serve(model);
    EXPECT_EQ(model.subtitle(), "when it was sure, it was right 2 of 3 times");

    // A second connection to the same database file takes the table away beneath the running
    // store, so the next read of the guesses fails. The view model must take this as no record and
    // carry on.
    Database(Store::defaultDatabaseURL()).exec("DROP TABLE guesses");
    model.setFilterText("filed");  // asks again
    EXPECT_EQ(model.subtitle(), "every filing, and a way to undo it");
}

TEST_F(Activity, OpeningShowsWhatCouldRunAndEveryButtonActsOnItsOwnPath) {
    const std::string taxes = h.home.folder("home/Documents/Taxes");
    const std::string script = h.home.file("home/Documents/Taxes/setup.sh", "#!/bin/sh\necho hi\n");
    const std::string pdf = h.home.file("home/Documents/Taxes/bill.pdf", "%PDF-1.4\n");
    FilingEvent filedScript = event("script", local(2025, 3, 10, 9, 0), FilingAction::filed, "setup.sh");
    // The paths made up by event() are replaced with those of real files and folders, since what
    // the buttons do depends on what exists on disk.
    filedScript.movedToPath = script;
    filedScript.destinationFolderID = taxes;
    FilingEvent filedPdf = event("pdf", local(2025, 3, 10, 8, 0), FilingAction::filed, "bill.pdf");
    filedPdf.movedToPath = pdf;
    // Neither Gone nor Deeper exists, so the search for a folder has to climb two levels before it
    // reaches home/Documents.
    filedPdf.destinationFolderID = h.home.path("home/Documents/Gone/Deeper");
    startWith({filedScript, filedPdf});

    model.openFile("script");
    model.openFile("pdf");
    model.showFile("pdf");
    model.showDestination("script");
    model.showDestination("pdf");  // gone: its nearest existing folder
    model.openFile("no such event");
    // Each entry is a verb and a path, in the order of the calls. The script is shown in its
    // folder where the PDF is opened, and the unknown id adds no entry: comparing the whole list
    // would catch an extra one.
    const std::vector<QString> expected{
        "show " + QString::fromStdString(script), "open " + QString::fromStdString(pdf),
        "show " + QString::fromStdString(pdf), "folder " + QString::fromStdString(taxes),
        "folder " + QString::fromStdString(h.home.path("home/Documents"))};
    EXPECT_EQ(revealed, expected);
}

TEST_F(Activity, UndoPutsTheFileBackAndTheFilingOffersNoSecondUndo) {
    FilingEvent filed;
    startWithFiling("March rent.pdf", filed);
    ASSERT_EQ(model.rowCount(), 1);
    model.undo(QString::fromStdString(filed.id));
    // The undo finishes after the call returns, so the disk and the rows are read once the
    // controller has settled.
    ASSERT_TRUE(h.settle());

    EXPECT_TRUE(std::filesystem::exists(h.home.path("home/Downloads/March rent.pdf")));
    EXPECT_FALSE(std::filesystem::exists(filed.movedToPath));
    EXPECT_EQ(model.problem(), "");
    // The put-back is the new first row of today; the filing stays a filing without its pill.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(at(0, ActivityModel::putBackRole).toBool());
    EXPECT_EQ(text(0, ActivityModel::detailRole), "put back into Downloads");
    EXPECT_EQ(text(1, ActivityModel::eventIDRole), QString::fromStdString(filed.id));
    EXPECT_FALSE(at(1, ActivityModel::undoOfferedRole).toBool());

    // Asked again anyway, nothing happens.
    model.undo(QString::fromStdString(filed.id));
    EXPECT_EQ(h.filing().recentEvents().size(), 2u);
    EXPECT_EQ(model.problem(), "");
}

TEST_F(Activity, AFailedPutBackSaysWhyAndChangesNothing) {
    FilingEvent filed;
    startWithFiling("gone.pdf", filed);
    // The file vanishes behind the controller's back, so the history still offers an undo that can
    // no longer succeed.
    std::filesystem::remove(filed.movedToPath);
    model.undo(QString::fromStdString(filed.id));
    ASSERT_TRUE(h.settle());
    // A failure must leave no put-back event behind. The filing therefore still counts as filed,
    // and its Undo stays on offer for another try.
    EXPECT_EQ(h.filing().recentEvents().size(), 1u);
    EXPECT_EQ(model.problem(), "Couldn't undo: The file no longer exists.");
    EXPECT_TRUE(at(0, ActivityModel::undoOfferedRole).toBool());
    model.dismissProblem();
    EXPECT_EQ(model.problem(), "");
}

// --- the drawn screen ------------------------------------------------------------------------------

class ActivityQml : public MainWindowSectionTest {
protected:
    // Starts the controller over one filing of home/Papers/lease.pdf into Documents/Home, from a
    // folder nobody watches (a put-back does not bring it to the Inbox).
    FilingEvent startWithOneFiling() {
        AppController& c = h.make();
        const std::string source = h.home.file("home/Papers/lease.pdf", "%PDF-1.4\n");
        IndexedFolder folder;
        folder.id = folder.path = h.home.folder("home/Documents/Home");
        folder.name = folder.displayPath = "Home";
        // Filed before bootstrap(), so the screen opens over a finished filing and the tests need
        // not wait for it to arrive.
        const FilingEvent filed = h.mover().file(source, folder);
        c.bootstrap();
        return filed;
    }
};

TEST_P(ActivityQml, TheScreenDrawsItsPillsListAndEmptyCardWithoutWarnings) {
    AppController& c = h.make();
    // A lone filing: one Undo button is expected at first, and the "Put back" filter then has
    // nothing to show, which swaps the list for the empty card.
    h.store().appendEvent(event("f", std::chrono::system_clock::now()));
    c.bootstrap();
    ASSERT_NE(showSection("activity"), nullptr) << warnings.text().toStdString();
    QQuickItem* list = findItem(screen(), "eventList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(findItem(screen(), "emptyCard")->isVisible());
    EXPECT_EQ(findItems(screen(), "undoButton").size(), 1);

    // Calls the pill's signal directly, so the test does not depend on where the pill is drawn; a
    // frame is then awaited so that the bindings have settled before visibility is read.
    QMetaObject::invokeMethod(findItem(screen(), "filter-putBack"), "clicked");
    ASSERT_TRUE(rendered(window.get()));
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(findItem(screen(), "emptyCard")->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// Each day's title stands above its rows: the first at the top of the list, each later one 16
// below the row before it; a title's rows follow it as rows follow one another.
TEST_P(ActivityQml, EachDaysTitleStandsAboveItsRows) {
    AppController& c = h.make();
    const TimePoint now = std::chrono::system_clock::now();
    // Three days apart, the two events fall on different local days at whatever hour the test
    // runs, and the older one is neither today nor yesterday.
    h.store().appendEvent(event("older", now - std::chrono::hours(72)));
    h.store().appendEvent(event("newer", now));
    c.bootstrap();
    ASSERT_NE(showSection("activity"), nullptr) << warnings.text().toStdString();
    auto* model = qobject_cast<ActivityModel*>(screen()->findChild<QObject*>("activityModel"));
    ASSERT_NE(model, nullptr);
    QQuickItem* list = findItem(screen(), "eventList");
    ASSERT_NE(list, nullptr);
    auto* content = list->property("contentItem").value<QQuickItem*>();
    // Positions are measured in the list's content item, not in the window, so they do not shift
    // with scrolling.
    const auto top = [&](QQuickItem* item) { return item->mapToItem(content, {0, 0}).y(); };
    const auto bottom = [&](QQuickItem* item) { return top(item) + item->height(); };
    // Top to bottom.
    const auto placed = [&](const char* name) {
        // The lookup promises no order from top to bottom, so the items are sorted by position
        // before titles and rows are paired by index.
        QList<QQuickItem*> items = findItems(screen(), name);
        std::sort(items.begin(), items.end(),
                  [&](QQuickItem* a, QQuickItem* b) { return top(a) < top(b); });
        return items;
    };
    const QList<QQuickItem*> titles = placed("dayTitle");
    const QList<QQuickItem*> rows = placed("eventRow");
    ASSERT_EQ(titles.size(), 2);
    ASSERT_EQ(rows.size(), 2);
    for (int day = 0; day < 2; ++day) {
        // One event per day makes the row number and the day number the same, so one index serves
        // the model, the titles and the rows.
        const QString shown = model->data(model->index(day), ActivityModel::dayRole).toString();
        EXPECT_EQ(titles[day]->property("caption").toString(), model->dayTitles().value(shown));
        EXPECT_EQ(top(rows[day]), bottom(titles[day]) + 4 + 5) << day;
    }
    EXPECT_EQ(top(titles[0]), 0);
    // The gap above a later title is 21 and the gap below a title is 9, so a title stands visibly
    // nearer to its own rows than to those of the day before.
    EXPECT_EQ(top(titles[1]), bottom(rows[0]) + 5 + 16);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// Tab walks the rows' buttons down a list longer than the screen, and the list scrolls to show
// each one whole as it takes the keyboard.
TEST_P(ActivityQml, TabScrollsTheListToTheButtonThatHasTheKeyboard) {
    AppController& c = h.make();
    const TimePoint now = std::chrono::system_clock::now();
    for (int i = 0; i < 30; ++i) {
        // The same file name throughout, but no put-back among them, so all 30 rows keep their
        // Undo. Run shortly after midnight the events split over two days; the checks hold either
        // way.
        h.store().appendEvent(event("e" + std::to_string(i), now - std::chrono::minutes(i)));
    }
    c.bootstrap();
    ASSERT_NE(showSection("activity"), nullptr) << warnings.text().toStdString();
    QQuickItem* list = findItem(screen(), "eventList");
    ASSERT_NE(list, nullptr);
    // Guards the test itself: if the content fitted the list, nothing would need to scroll and the
    // walk would prove nothing.
    ASSERT_GT(list->property("contentHeight").toReal(), list->height() * 2);
    findItem(screen(), "undoButton")->forceActiveFocus(Qt::TabFocusReason);
    // Each row offers its name, its folder and its Undo.
    const qreal deepest = walkTheKeyboardThrough(list, 90);
    // The walk takes 90 steps, 30 rows with three buttons each. Reaching deeper than one list
    // height shows that the keyboard got to rows which were out of sight at the start.
    EXPECT_GT(deepest, list->height());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

TEST_P(ActivityQml, UndoInTheListPutsTheFileBackAndMarksTheRow) {
    const std::string source = h.home.path("home/Papers/lease.pdf");
    const FilingEvent filed = startWithOneFiling();
    ASSERT_NE(showSection("activity"), nullptr) << warnings.text().toStdString();

    QQuickItem* undo = findItem(screen(), "undoButton");
    ASSERT_NE(undo, nullptr);
    QMetaObject::invokeMethod(undo, "clicked");
    // Two waits in this order: settle() lets the file move and the history finish, and the frame
    // after it lets the rows take up the change.
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(rendered(window.get()));
    EXPECT_TRUE(std::filesystem::exists(source));
    EXPECT_FALSE(std::filesystem::exists(filed.movedToPath));
    // The filing's row no longer offers Undo; the new put-back row says it was undone.
    for (QQuickItem* button : findItems(screen(), "undoButton")) EXPECT_FALSE(button->isVisible());
    auto* activity = screen()->findChild<QObject*>("activityModel");
    ASSERT_NE(activity, nullptr);
    auto* model = qobject_cast<ActivityModel*>(activity);
    // The put-back is added and nothing is removed, so one filing becomes two rows: the put-back
    // on top and the original filing below it.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_TRUE(model->data(model->index(0), ActivityModel::putBackRole).toBool());
    EXPECT_EQ(model->data(model->index(1), ActivityModel::statusRole).toString(), "put back");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// A secondary click on the Undo pill opens the row's file menu and puts nothing back.
TEST_P(ActivityQml, ASecondaryClickOnUndoOpensTheMenuAndPutsNothingBack) {
    const std::string source = h.home.path("home/Papers/lease.pdf");
    const FilingEvent filed = startWithOneFiling();
    ASSERT_NE(showSection("activity"), nullptr) << warnings.text().toStdString();
    QQuickItem* undo = findItem(screen(), "undoButton");
    ASSERT_NE(undo, nullptr);

    ASSERT_TRUE(secondaryClickOpens(undo, "rowMenu"));
    // An undo started by mistake would still be under way right after the click. Waiting gives it
    // time to finish, so the file checks below would notice it.
    ASSERT_TRUE(h.settle());
    // The helper filed the document away from here, so its absence, together with the file at its
    // destination and a single row, means that the filing still stands.
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_TRUE(std::filesystem::exists(filed.movedToPath));
    EXPECT_EQ(qobject_cast<ActivityModel*>(screen()->findChild<QObject*>("activityModel"))->rowCount(), 1);
    EXPECT_TRUE(undo->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// The faults this guards against: in Light the rows had no card (the row's own colours hid the
// card's), and the time stood 4 pixels further left on a row with the Undo pill than on the rows
// without it.
TEST_P(ActivityQml, EveryRowIsACardInTheLiveColoursWithItsTimeInOneColumn) {
    AppController& c = h.make();
    IndexedFolder folder;
    folder.id = folder.path = h.home.folder("home/Documents/Home");
    folder.name = folder.displayPath = "Home";
    const FilingEvent first = h.mover().file(h.home.file("home/Downloads/lease.pdf", "%PDF-1.4\n"), folder);
    h.mover().file(h.home.file("home/Downloads/deed.pdf", "%PDF-1.4\n"), folder);
    c.bootstrap();
    // Done after bootstrap(), through the filing service and not the screen, because the screen is
    // not shown until all three kinds of row exist.
    h.filing().undo(first);  // a put-back row, a filing that was put back, a filing with Undo
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("activity"), nullptr) << warnings.text().toStdString();

    // Turns the name of the test's parameter into the palette the colours are compared with. Any
    // other name falls through to dusk, so a new appearance needs its own branch here.
    const Palette& live = std::string(GetParam()) == "light" ? Palette::light()
                          : std::string(GetParam()) == "dark" ? Palette::dark()
                                                              : Palette::dusk();
    const QList<QQuickItem*> rows = findItems(screen(), QStringLiteral("eventRow"));
    ASSERT_EQ(rows.size(), 3);
    QList<double> timeRights;
    for (QQuickItem* row : rows) {
        EXPECT_EQ(row->property("color").value<QColor>(), live.glass);
        // The border is an object of its own inside the row, so its colour is read in two steps.
        EXPECT_EQ(row->property("border").value<QObject*>()->property("color").value<QColor>(),
                  live.glassEdge);
        QQuickItem* time = findItem(row, QStringLiteral("timeText"));
        ASSERT_NE(time, nullptr);
        // The right edge is compared because times differ in width, for example "9:05 AM" and
        // "10:05 AM". It is taken in the row's own coordinates, so rows at different heights can
        // be compared directly.
        timeRights.append(time->mapToItem(row, QPointF(time->width(), 0)).x());
    }
    int pills = 0;
    for (QQuickItem* undo : findItems(screen(), QStringLiteral("undoButton")))
        pills += undo->isVisible() ? 1 : 0;
    // Rows without an undo may still hold a hidden button, so the visible ones are counted.
    // Exactly one shows that the columns compared below come from rows both with and without the
    // pill.
    EXPECT_EQ(pills, 1);
    EXPECT_EQ(timeRights[0], timeRights[1]);
    EXPECT_EQ(timeRights[1], timeRights[2]);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// Runs every drawn test once for each appearance, since a warning or a wrong colour may turn up in
// just one of them.
INSTANTIATE_TEST_SUITE_P(Appearances, ActivityQml, ::testing::Values("dusk", "light", "dark"));

}  // namespace
}  // namespace qv::TestSupport
