#pragma once
// The Activity screen's state: filing's recent filing events kept by the selected filter and
// grouped by local calendar day (newest first, as filing keeps them), laid out as one list of
// event rows whose `day` role names their day, with each day's title (the list draws a title
// above each day's first row); the header's subtitle from the record of sure guesses; the empty
// card's texts; and the rows' actions: opening the file, showing it or the destination folder in
// the file manager, and putting a filing back.
//
// Everything derived is rebuilt from filing's list at each change of it or of the filter
// (and the subtitle asks the store again then). A filing that was put back offers no put-back any
// more; a put-back that fails leaves its reason in `problem` until the next one succeeds or it is
// dismissed.
//
// Thread rules: main thread.

#include <QAbstractListModel>
#include <QDate>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

#include "design/Reveal.h"
#include "model/FilingEvent.h"
#include "models/ValueListModel.h"
#include "services/Filing.h"
#include "storage/Store.h"
#include "support/Clock.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class ActivityModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Filing* filing READ filing WRITE setFiling NOTIFY filingChanged)
    Q_PROPERTY(qv::Reveal* reveal READ reveal WRITE setReveal NOTIFY revealChanged)
    Q_PROPERTY(QString filter READ filterText WRITE setFilterText NOTIFY filterChanged)
    Q_PROPERTY(QAbstractItemModel* filters READ filtersModel CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY contentChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap dayTitles READ dayTitles NOTIFY contentChanged)
    Q_PROPERTY(QString firstDay READ firstDay NOTIFY contentChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY filterChanged)
    Q_PROPERTY(QString emptyDetail READ emptyDetail CONSTANT)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString undoTitle READ undoTitle CONSTANT)
    Q_PROPERTY(QString showFileTip READ showFileTip CONSTANT)
    Q_PROPERTY(QString dismissTitle READ dismissTitle CONSTANT)

public:
    // The filter pills, in their order. Raw values "all", "filed", "putBack".
    enum class Filter { all, filed, putBack };

    // One day of the list: its local calendar date and its events in list order.
    struct Day {
        QDate date;
        std::vector<FilingEvent> events;
    };

    enum Role {
        dayRole = Qt::UserRole,  // its local calendar day, "yyyy-MM-dd": a key of `dayTitles`
        eventIDRole,
        nameRole,            // the file's name before it was filed, isolated (IsolatedName)
        filePathRole,        // where this event left the file
        putBackRole,         // the event is a put-back
        detailRole,          // "into <destination>" or "put back into <folder>"
        timeRole,            // hours and minutes
        undoOfferedRole,     // a filing not put back since
        statusRole,          // in place of "Undo": "undone" (a put-back), "put back" (a filing put back)
        openTipRole,         // "Open <name>"
        destinationTipRole,  // "Open <destination> in Files"
    };

    explicit ActivityModel(QObject* parent = nullptr);
    ~ActivityModel() override;

    Filing* filing() const { return filing_; }
    void setFiling(Filing* filing);

    Reveal* reveal() const { return reveal_; }
    void setReveal(Reveal* reveal);

    Filter filter() const { return filter_; }
    void setFilter(Filter filter);
    QString filterText() const { return rawValueOf(filter_); }
    // Any text but the three raw values is ignored.
    void setFilterText(const QString& raw);
    // The pills, in order ("All", "Filed", "Put back"), as rows with the roles `raw`, `label`
    // and `selected` (the pill of the filter); made again whenever the filter changes.
    QAbstractItemModel* filtersModel() { return &filters_; }

    QString subtitle() const { return subtitle_; }
    bool isEmpty() const { return rows_.empty(); }
    // The title of each day the rows name (`dayRole`), by day: "Today", "Yesterday" or the date
    // (`dayTitle`).
    QVariantMap dayTitles() const { return dayTitles_; }
    // The day of the first row; empty without a row. Its title stands at the top of the list, the
    // others with space above them.
    QString firstDay() const { return rows_.empty() ? QString() : rows_.front().day; }
    // "Nothing filed yet." under All, "Nothing here." under the other filters.
    QString emptyTitle() const;
    static QString emptyDetail();
    QString problem() const { return problem_; }
    static QString title() { return QStringLiteral("Activity"); }
    static QString undoTitle() { return QStringLiteral("Undo"); }
    static QString showFileTip() { return QStringLiteral("Show this file in Files"); }
    static QString dismissTitle() { return QStringLiteral("Dismiss"); }

    // What "now" is for the day titles (the system clock unless a test sets another) and the
    // locale the dates and times are written in (the default locale unless set).
    void setClock(std::shared_ptr<const Clock> clock);
    void setLocale(const QLocale& locale);

    // Actions of the row showing the event with that id; nothing for an unknown id.
    // Opens the file where the event left it (a program or script is shown, never run).
    Q_INVOKABLE void openFile(const QString& eventID);
    // Shows the file where the event left it, selected in the file manager.
    Q_INVOKABLE void showFile(const QString& eventID);
    // Shows the destination folder's contents, or the nearest existing folder above it.
    Q_INVOKABLE void showDestination(const QString& eventID);
    // Puts the filing back through filing; nothing for a put-back or a filing put back
    // already. When the put-back ends, `problem` becomes filing's account of why it
    // failed, or is cleared when it succeeded.
    Q_INVOKABLE void undo(const QString& eventID);
    Q_INVOKABLE void dismissProblem();

    // The rules, for any list.
    static QString rawValueOf(Filter filter);
    // The pill's words: "All", "Filed", "Put back".
    static QString labelOf(Filter filter);
    static std::optional<Filter> filterFromRawValue(const QString& raw);
    static std::vector<FilingEvent> kept(const std::vector<FilingEvent>& events, Filter filter);
    // Days in order of first appearance; each day's events in list order.
    static std::vector<Day> days(const std::vector<FilingEvent>& events);
    // "Today", "Yesterday", else the weekday, day and month in the locale's words (no year).
    static QString dayTitle(QDate day, QDate today, const QLocale& locale);
    // The guess record's sentence when there were at least three sure guesses; the plain
    // sentence otherwise and when the record could not be read (absent).
    static QString subtitleFor(const std::optional<Store::GuessRecord>& record);
    // True when an event after `filing` in `events` (newest first) put it back.
    static bool wasPutBack(const FilingEvent& filing, const std::vector<FilingEvent>& events);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void filingChanged();
    void revealChanged();
    void filterChanged();
    void contentChanged();
    void problemChanged();

private:
    // An event as the list shows it.
    struct Row {
        QString day;
        FilingEvent event;
        bool undoOffered = false;
    };

    void rebuild();
    std::optional<FilingEvent> event(const QString& eventID) const;
    void setProblem(const QString& problem);

    QPointer<Filing> filing_;
    QPointer<Reveal> reveal_;
    Filter filter_ = Filter::all;
    std::shared_ptr<const Clock> clock_;
    QLocale locale_;
    std::vector<Row> rows_;
    QVariantMap dayTitles_;
    QString subtitle_;
    QString problem_;
    struct Pill {
        Filter filter;
        bool selected = false;
        bool operator==(const Pill&) const = default;
    };
    void makePills();

    ValueListModel<Pill> filters_;
};

}  // namespace qv
