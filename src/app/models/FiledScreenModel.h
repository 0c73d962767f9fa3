#pragma once
// The Inbox's Filed screen, shown for a moment after the last waiting document was filed: the
// summary filing gives of that filing, how much smaller a shrink made it, and the latest filing
// of the history with where it went and a way to put it back.
//
// The summary and the saving are those of the filing the screen was made for (read when it gets
// its services); the filing shown follows the history, so after Undo it still shows the same
// filing until the screen goes away.
//
// A screen kept between filings is put away (`shown` false) while the Inbox shows something else:
// it then follows nothing and keeps what it showed. Shown again, it reads everything afresh, as a
// screen just made for the latest filing.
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

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class FiledScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::Filing* filing READ filing WRITE setFiling NOTIFY servicesChanged)
    Q_PROPERTY(qv::FolderIndex* folderIndex READ folderIndex WRITE setFolderIndex
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::CaptureQueue* captureQueue READ captureQueue WRITE setCaptureQueue
                   NOTIFY servicesChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY servicesChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY servicesChanged)
    Q_PROPERTY(QString savingText READ savingText NOTIFY servicesChanged)
    Q_PROPERTY(qv::ShownFiling event READ shownEvent NOTIFY eventChanged)

public:
    explicit FiledScreenModel(QObject* parent = nullptr);

    // The history and the summary are filing's, the places the index's; the queue tells whether
    // a document waits. Once all three are set, takes filing's summary and saving as they are now.
    Filing* filing() const { return filing_; }
    void setFiling(Filing* filing);
    FolderIndex* folderIndex() const { return index_; }
    void setFolderIndex(FolderIndex* index);
    CaptureQueue* captureQueue() const { return queue_; }
    void setCaptureQueue(CaptureQueue* queue);

    // Whether the screen shows; true from the start.
    bool shown() const { return shown_; }
    void setShown(bool shown);

    QString summary() const { return summary_; }
    // The filing's own saving as the locale writes a percentage ("40%"); empty without one.
    QString savingText() const;
    // The newest filing of the history that is not a put-back; none when there is none.
    std::optional<FilingEvent> event() const;
    // That filing for the view; the blank record without one.
    ShownFiling shownEvent() const;

    // Puts the filing shown back. While nothing waits, a failure is reported as a filing problem,
    // so that the empty Inbox shown after this screen says why.
    Q_INVOKABLE void undo();

signals:
    void servicesChanged();
    void eventChanged();

private:
    friend struct ServiceWiring;
    bool ready() const { return filing_ && index_ && queue_; }
    void unwire();
    void wire();

    QPointer<Filing> filing_;
    QPointer<FolderIndex> index_;
    QPointer<CaptureQueue> queue_;
    bool shown_ = true;
    QString summary_;
    std::optional<int> saving_;
};

}  // namespace qv
