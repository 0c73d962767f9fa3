#pragma once
// The empty Inbox: what it says when nothing waits, a warning with a one-click remedy when
// downloads are not being caught (watching could not start, or is paused), and the record card:
// how many files were filed so far and the latest filing that still stands, with Undo; and what
// went wrong while nothing waits: a put-back of the card's Undo that failed, else filing's
// problem (a drop that could not be read).
//
// The history's count is asked of the store when the services are set and whenever the history
// changes, and kept (a failing count hides the card and is logged). The latest filing that still
// stands is found again then too, and each time the application becomes active: a file moved
// away by hand sends no signal, and the user comes back to the application after moving it. The
// watcher's state is read from the watching, which keeps it.
//
// A screen kept between filings is put away (`shown` false) while the Inbox shows something else:
// it then follows nothing, counts nothing and keeps what it showed. Shown again, it reads
// everything afresh, as a screen just made (without the problem of an earlier put-back).
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "models/ShownFiling.h"
#include "services/CaptureQueue.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Watching.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class EmptyInboxModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::Watching* watching READ watching WRITE setWatching NOTIFY servicesChanged)
    Q_PROPERTY(qv::Filing* filing READ filing WRITE setFiling NOTIFY servicesChanged)
    Q_PROPERTY(qv::FolderIndex* folderIndex READ folderIndex WRITE setFolderIndex
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::CaptureQueue* captureQueue READ captureQueue WRITE setCaptureQueue
                   NOTIFY servicesChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY servicesChanged)
    Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerDetail READ bannerDetail NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerLink READ bannerLink NOTIFY bannerChanged)
    Q_PROPERTY(bool showsCard READ showsCard NOTIFY cardChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY cardChanged)
    Q_PROPERTY(qv::ShownFiling last READ shownLast NOTIFY cardChanged)
    Q_PROPERTY(QString lastLine READ lastLine NOTIFY cardChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    enum class Banner { none, access, paused };

    explicit EmptyInboxModel(QObject* parent = nullptr);

    // The banner follows the watching; the card filing's history (its places the index's); the
    // queue picks files by hand.
    Watching* watching() const { return watching_; }
    void setWatching(Watching* watching);
    Filing* filing() const { return filing_; }
    void setFiling(Filing* filing);
    FolderIndex* folderIndex() const { return index_; }
    void setFolderIndex(FolderIndex* index);
    CaptureQueue* captureQueue() const { return queue_; }
    void setCaptureQueue(CaptureQueue* queue);

    // Whether the screen shows; true from the start.
    bool shown() const { return shown_; }
    void setShown(bool shown);

    // None while a watcher watches; the access warning when the last start of the watcher failed
    // for its folders (unreadable, missing, or over the system's limit on watched folders); the
    // paused warning otherwise (also when there is no watcher at all).
    Banner banner() const;
    bool showsBanner() const { return banner() != Banner::none; }
    QString bannerTitle() const;
    QString bannerDetail() const;
    QString bannerLink() const;
    // The banner's link, "Try again" or "Resume": watching starts afresh.
    Q_INVOKABLE void runBannerAction();

    // At least one filing is recorded (and the store could count them).
    bool showsCard() const;
    // The number of filings with the locale's digit grouping, as last counted; "0" when the
    // count failed.
    QString countText() const;
    // The newest filing whose filed file was still where it was filed when last looked at; none
    // when none was.
    std::optional<FilingEvent> last() const { return last_; }
    // That filing for the view; the blank record without one.
    ShownFiling shownLast() const;
    // "last one, <file name>, <how long ago>"; empty without a last filing.
    QString lastLine() const;

    // Why the card's last Undo failed, until another one succeeds; else filing's problem; empty
    // when nothing went wrong.
    QString problem() const;

    Q_INVOKABLE void chooseFile();
    // Puts the card's filing back; a failure is kept in `problem`.
    Q_INVOKABLE void undoLast();

signals:
    void servicesChanged();
    void bannerChanged();
    void cardChanged();
    void problemChanged();

private:
    friend struct ServiceWiring;
    bool ready() const { return watching_ && filing_ && index_ && queue_; }
    void unwire();
    void wire();
    void setUndoProblem(const QString& problem);

    // Counts the filings in the store again, finds the latest filing that still stands, and
    // announces the card.
    void recount();
    // Finds the latest filing that still stands; announces the card when it is another one.
    void lookForLast();
    std::optional<FilingEvent> standingFiling() const;

    QPointer<Watching> watching_;
    QPointer<Filing> filing_;
    QPointer<FolderIndex> index_;
    QPointer<CaptureQueue> queue_;
    bool shown_ = true;
    // The number of filings recorded; none without the services or when the count failed.
    std::optional<std::int64_t> filedCount_;
    std::optional<FilingEvent> last_;
    QString undoProblem_;
};

}  // namespace qv
