/*
 * Turns filing's history into one flat list of rows and carries out the actions a row offers.
 * Changes of filing, its history, the filter, the clock or the locale lead to rebuild(), which
 * filters the events, groups them by local day and swaps the result in under a single model reset.
 * The actions don't read the rows: they look the event up by id in filing's current list, then
 * hand it to Reveal or back to Filing. The outcome of a put-back arrives through a callback and
 * ends up in `problem`.
 */
#include "models/ActivityModel.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <array>
#include <exception>

#include "bridge/PathText.h"
#include "models/DateTexts.h"
#include "models/IsolatedName.h"
#include "support/FailureLog.h"
#include "support/Path.h"

namespace qv {
namespace {

struct FilterEntry {
    ActivityModel::Filter filter;
    const char* raw;
    const char* label;
};

// In the order of the Filter enum, because entry() uses the enum's value as the index:
// Filter::putBack is 2 and picks the third entry. The pills appear in this order too.
constexpr std::array<FilterEntry, 3> filterTable{{
    {ActivityModel::Filter::all, "all", "All"},
    {ActivityModel::Filter::filed, "filed", "Filed"},
    {ActivityModel::Filter::putBack, "putBack", "Put back"},
}};

const FilterEntry& entry(ActivityModel::Filter filter) {
    return filterTable[static_cast<std::size_t>(filter)];
}

// Local time decides which day an event falls under, so days break at local midnight. Anything
// finer than a millisecond is cut off.
QDateTime localTime(TimePoint at) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count(),
        Qt::LocalTime);
}

QDate localDay(TimePoint at) { return localTime(at).date(); }

// A put-back names just the last folder of the path it restored: a file moved to
// /home/a/Downloads/x.pdf reads "put back into Downloads".
QString eventDetail(const FilingEvent& event) {
    if (event.action == FilingAction::undone) {
        // Where the file went back to: Downloads for a download, but not for everything.
        return QStringLiteral("put back into ") +
               toQString(Path::lastComponent(Path::parent(event.movedToPath)));
    }
    return QStringLiteral("into ") + QString::fromStdString(event.destinationPath);
}

}  // namespace

ActivityModel::ActivityModel(QObject* parent)
    : QAbstractListModel(parent),
      clock_(std::make_shared<SystemClock>()),
      filters_({{"raw", [](const Pill& pill) { return QVariant(rawValueOf(pill.filter)); }},
                {"label", [](const Pill& pill) { return QVariant(labelOf(pill.filter)); }},
                {"selected", [](const Pill& pill) { return QVariant(pill.selected); }}},
               this) {
    // The signal reports later changes only, so the first pills and the first content are made by
    // hand below. rebuild() reads clock_, which is why the clock is set among the initialisers.
    connect(this, &ActivityModel::filterChanged, this, &ActivityModel::makePills);
    makePills();
    rebuild();
}

ActivityModel::~ActivityModel() = default;

void ActivityModel::setFiling(Filing* filing) {
    if (filing_ == filing) return;
    // The null slot drops whatever this object had connected to the old filing's signal; otherwise
    // its history would go on triggering rebuilds here.
    if (filing_) disconnect(filing_, &Filing::historyChanged, this, nullptr);
    filing_ = filing;
    if (filing_) connect(filing_, &Filing::historyChanged, this, &ActivityModel::rebuild);
    emit filingChanged();
    rebuild();
}

void ActivityModel::setReveal(Reveal* reveal) {
    if (reveal_ == reveal) return;
    reveal_ = reveal;
    emit revealChanged();
}

void ActivityModel::setFilter(Filter filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    // Goes out before the rebuild, so the pills and the empty title change first, and a listener
    // that reads the rows at this point still finds those of the previous filter.
    emit filterChanged();
    rebuild();
}

void ActivityModel::setFilterText(const QString& raw) {
    if (const auto filter = filterFromRawValue(raw)) setFilter(*filter);
}

// Makes the full set afresh from the table; exactly one pill is selected, as each filter has one
// entry.
void ActivityModel::makePills() {
    std::vector<Pill> pills;
    for (const FilterEntry& pill : filterTable) pills.push_back({pill.filter, pill.filter == filter_});
    filters_.update(std::move(pills));
}

QString ActivityModel::emptyTitle() const {
    return filter_ == Filter::all ? QStringLiteral("Nothing filed yet.")
                                  : QStringLiteral("Nothing here.");
}

QString ActivityModel::emptyDetail() {
    return QStringLiteral("Everything Wendix files shows up here, and any of it can be undone.");
}

// The clock must not be null: the rebuild asks it for today's date at once.
void ActivityModel::setClock(std::shared_ptr<const Clock> clock) {
    clock_ = std::move(clock);
    rebuild();
}

void ActivityModel::setLocale(const QLocale& locale) {
    locale_ = locale;
    rebuild();
}

QString ActivityModel::rawValueOf(Filter filter) { return QString::fromLatin1(entry(filter).raw); }

QString ActivityModel::labelOf(Filter filter) { return QString::fromLatin1(entry(filter).label); }

// The match is exact, case included: "putBack" is found, "putback" is not.
std::optional<ActivityModel::Filter> ActivityModel::filterFromRawValue(const QString& raw) {
    for (const FilterEntry& pill : filterTable) {
        if (raw == QLatin1String(pill.raw)) return pill.filter;
    }
    return std::nullopt;
}

std::vector<FilingEvent> ActivityModel::kept(const std::vector<FilingEvent>& events,
                                             Filter filter) {
    std::vector<FilingEvent> shown;
    for (const FilingEvent& event : events) {
        const bool keep = filter == Filter::all ||
                          (filter == Filter::filed && event.action == FilingAction::filed) ||
                          (filter == Filter::putBack && event.action == FilingAction::undone);
        if (keep) shown.push_back(event);
    }
    return shown;
}

// Looks for the date among all the days so far, not just the last one, so a day never appears
// twice. Events dated the 5th, 4th and 5th give two days: the 5th with two events, then the 4th
// with one.
std::vector<ActivityModel::Day> ActivityModel::days(const std::vector<FilingEvent>& events) {
    std::vector<Day> grouped;
    for (const FilingEvent& event : events) {
        const QDate date = localDay(event.timestamp);
        auto day = std::find_if(grouped.begin(), grouped.end(),
                                [&](const Day& known) { return known.date == date; });
        // Growing the vector can invalidate iterators, so `day` is taken again from what insert
        // returns.
        if (day == grouped.end()) day = grouped.insert(grouped.end(), Day{date, {}});
        day->events.push_back(event);
    }
    return grouped;
}

QString ActivityModel::dayTitle(QDate day, QDate today, const QLocale& locale) {
    if (day == today) return QStringLiteral("Today");
    // Calendar arithmetic, so it holds across months: with today 1 March 2023, 28 February is
    // "Yesterday". A day after today falls through to the written date.
    if (day == today.addDays(-1)) return QStringLiteral("Yesterday");
    return DateTexts::fromSkeleton(day, QStringLiteral("EEEEMMMMd"), locale);
}

QString ActivityModel::subtitleFor(const std::optional<Store::GuessRecord>& record) {
    // With 3 sure guesses of which 2 were right, the text ends "right 2 of 3 times"; with 2 sure
    // guesses the plain sentence is used.
    if (record && record->sure >= 3) {
        return QStringLiteral("when it was sure, it was right %1 of %2 times")
            .arg(record->right)
            .arg(record->sure);
    }
    return QStringLiteral("every filing, and a way to undo it");
}

// For the list [put-back of A, B, A], asking about A checks the first two events and finds the
// put-back. A filing that isn't in the list is checked against all of it. The caller must pass the
// list newest first.
bool ActivityModel::wasPutBack(const FilingEvent& filing, const std::vector<FilingEvent>& events) {
    // Newest first: what came after the filing stands before it. (Times are no guide: a put-back
    // made now and a filing read back from the database may differ below the stored precision.)
    const auto self = std::find_if(events.begin(), events.end(),
                                   [&](const FilingEvent& event) { return event.id == filing.id; });
    return std::any_of(events.begin(), self,
                       [&](const FilingEvent& later) { return isPutBackOf(later, filing); });
}

void ActivityModel::rebuild() {
    const std::vector<FilingEvent> all =
        filing_ ? filing_->recentEvents() : std::vector<FilingEvent>{};
    const std::vector<FilingEvent> shown = kept(all, filter_);
    const QDate today = localDay(clock_->now());

    std::vector<Row> rows;
    QVariantMap titles;
    for (const Day& day : days(shown)) {
        // The ISO date, such as "2024-03-01", doesn't depend on the locale and serves both as the
        // row's day and as the key of its title, so the two must come from the same text.
        const QString key = day.date.toString(Qt::ISODate);
        titles.insert(key, dayTitle(day.date, today, locale_));
        for (const FilingEvent& event : day.events) {
            // Searches the unfiltered list: under the "filed" filter the put-backs are missing
            // from `shown`, and a filing already put back would be offered for undo again.
            const bool offered = event.action == FilingAction::filed && !wasPutBack(event, all);
            rows.push_back(Row{key, event, offered});
        }
    }

    std::optional<Store::GuessRecord> record;
    if (filing_) {
        // Read before the reset begins, so that a failing read can't leave the model between
        // beginResetModel and endResetModel.
        try {
            record = filing_->guessRecord();
        } catch (const std::exception& error) {
            // The subtitle says what the screen is for in place of the record.
            logFailure("Couldn't read the record of sure guesses", error);
            record.reset();
        }
    }

    // Rows, titles and subtitle change together inside the reset, so a view that reads a row's day
    // afterwards finds its title. contentChanged follows once all three are in place.
    beginResetModel();
    rows_ = std::move(rows);
    dayTitles_ = std::move(titles);
    subtitle_ = subtitleFor(record);
    endResetModel();
    emit contentChanged();
}

// Searches filing's whole list, whatever the filter, and returns a copy that stays valid if that
// list changes during the action.
std::optional<FilingEvent> ActivityModel::event(const QString& eventID) const {
    if (!filing_) return std::nullopt;
    const std::string id = eventID.toStdString();
    const auto& events = filing_->recentEvents();
    const auto found = std::find_if(events.begin(), events.end(),
                                    [&](const FilingEvent& event) { return event.id == id; });
    if (found == events.end()) return std::nullopt;
    return *found;
}

void ActivityModel::openFile(const QString& eventID) {
    if (const auto shown = event(eventID); shown && reveal_) reveal_->open(toQString(shown->movedToPath));
}

void ActivityModel::showFile(const QString& eventID) {
    if (const auto shown = event(eventID); shown && reveal_) reveal_->file(toQString(shown->movedToPath));
}

void ActivityModel::showDestination(const QString& eventID) {
    // The folder is opened by its ID; destinationPath is what the rows show as text.
    if (const auto shown = event(eventID); shown && reveal_)
        reveal_->folder(toQString(shown->destinationFolderID));
}

void ActivityModel::undo(const QString& eventID) {
    const auto filing = event(eventID);
    // Checked again against the current history, so a repeated call after the put-back was
    // recorded does nothing. A found event also means filing_ is set, since event() finds none
    // without it.
    if (!filing || filing->action != FilingAction::filed ||
        wasPutBack(*filing, filing_->recentEvents()))
        return;
    // The guard covers a put-back that ends after this model is destroyed. No problem reported
    // becomes an empty text, which clears an earlier failure.
    filing_->undo(
        *filing, [guard = QPointer<ActivityModel>(this)](std::optional<QString> problem) {
            if (guard) guard->setProblem(problem.value_or(QString()));
        });
}

void ActivityModel::dismissProblem() { setProblem(QString()); }

void ActivityModel::setProblem(const QString& problem) {
    if (problem_ == problem) return;
    problem_ = problem;
    emit problemChanged();
}

// A flat list: a valid parent is a row, and rows have no children.
int ActivityModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ActivityModel::data(const QModelIndex& index, int role) const {
    // Turns away an index that is invalid, out of range or from another model, so the row number
    // below can index rows_ directly.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const FilingEvent& event = row.event;
    switch (role) {
        case dayRole:
            return row.day;
        case eventIDRole:
            return QString::fromStdString(event.id);
        case nameRole:
            return isolatedName(toQString(event.sourceName));
        case filePathRole:
            return toQString(event.movedToPath);
        case putBackRole:
            return event.action == FilingAction::undone;
        case detailRole:
            return eventDetail(event);
        case timeRole:
            return DateTexts::shortTime(localTime(event.timestamp), locale_);
        case undoOfferedRole:
            return row.undoOffered;
        // Three outcomes: a put-back is "undone", a filing that can still be undone has no status,
        // and the filing left over was put back.
        case statusRole:
            if (event.action == FilingAction::undone) return QStringLiteral("undone");
            return row.undoOffered ? QString() : QStringLiteral("put back");
        case openTipRole:
            return QStringLiteral("Open ") + isolatedName(toQString(event.sourceName));
        case destinationTipRole:
            return QStringLiteral("Open %1 in Files").arg(QString::fromStdString(event.destinationPath));
        default:
            return {};
    }
}

// Replaces Qt's default role names, so delegates can use just these. Renaming one breaks the QML
// that reads it.
QHash<int, QByteArray> ActivityModel::roleNames() const {
    return {
        {dayRole, "day"},
        {eventIDRole, "eventID"},
        {nameRole, "name"},
        {filePathRole, "filePath"},
        {putBackRole, "putBack"},
        {detailRole, "detail"},
        {timeRole, "time"},
        {undoOfferedRole, "undoOffered"},
        {statusRole, "status"},
        {openTipRole, "openTip"},
        {destinationTipRole, "destinationTip"},
    };
}

}  // namespace qv
