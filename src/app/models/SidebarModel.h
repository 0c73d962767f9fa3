#pragma once
// The sidebar's state and looks: the badge of each navigation row (the number of waiting files on
// the Inbox, of set-aside files on Set aside, none at zero and none on Activity), each row's
// colours, the footer's watching status with its one-click fix, and the gear's colour. The colour
// rules take the state they depend on as arguments, so that a view binding them to the
// properties here is redrawn when that state changes.
//
// Thread rules: main thread.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "design/Palette.h"
#include "services/CaptureQueue.h"
#include "services/Watching.h"

namespace qv {

// How a badge is drawn: in a capsule (fill, padding 7 by 1) or as plain faint text.
struct BadgeLook {
    Q_GADGET
    Q_PROPERTY(bool capsule MEMBER capsule CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QFont font MEMBER font CONSTANT)

public:
    bool capsule = false;
    QColor fill;  // transparent without a capsule
    QColor text;
    QFont font;
};

// The badge texts of the navigation rows: the number of waiting files (Inbox) and of set-aside
// files (Set aside), each empty at zero.
struct SidebarBadges {
    Q_GADGET
    QML_VALUE_TYPE(sidebarBadges)
    Q_PROPERTY(QString inbox MEMBER inbox CONSTANT)
    Q_PROPERTY(QString setAside MEMBER setAside CONSTANT)

public:
    QString inbox;
    QString setAside;

    // The badge text of the row of a section's raw value; empty for a row without a badge.
    Q_INVOKABLE QString of(const QString& section) const;

    bool operator==(const SidebarBadges&) const = default;
};

// Not final: QML makes its instances through a subclass of its own.
class SidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::CaptureQueue* captureQueue READ captureQueue WRITE setCaptureQueue
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Watching* watchingService READ watchingService WRITE setWatchingService
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::SidebarBadges badges READ badges NOTIFY badgesChanged)
    Q_PROPERTY(bool watching READ watching NOTIFY watchingChanged)
    Q_PROPERTY(QString watchingLine READ watchingLine NOTIFY watchingChanged)
    Q_PROPERTY(QString statusTooltip READ statusTooltip NOTIFY watchingChanged)

public:
    // Badge fills and text in every palette.
    static QColor accentBadgeFill() { return QColor(0xB9, 0xC7, 0xFF); }
    static QColor amberBadgeFill() { return QColor(0xFF, 0xB4, 0x54); }
    static QColor amberBadgeText() { return QColor(0x33, 0x26, 0x0F); }

    explicit SidebarModel(QObject* parent = nullptr);

    // The badges follow the queue; the footer follows the watching.
    CaptureQueue* captureQueue() const { return queue_; }
    void setCaptureQueue(CaptureQueue* queue);
    Watching* watchingService() const { return watching_; }
    void setWatchingService(Watching* watching);

    SidebarBadges badges() const;
    bool watching() const;
    QString watchingLine() const;
    // "Fix it" while not watching; empty while watching.
    QString statusTooltip() const;

    // For a section's raw value.
    Q_INVOKABLE static QString badgeTone(const QString& section);  // "accent", "amber", "quiet"
    Q_INVOKABLE static qv::BadgeLook badgeLook(const qv::Palette& palette, const QString& tone);
    // Amber on the Set aside row while it shows a badge, selected or not; else the accent when
    // selected and faint ink when not.
    Q_INVOKABLE static QColor iconColor(const qv::Palette& palette, const QString& section,
                                        bool selected, bool hasBadge);
    Q_INVOKABLE static QColor titleColor(const qv::Palette& palette, bool selected);
    // The row's background: the soft accent when selected, glass when only hovered, else none.
    Q_INVOKABLE static QColor rowFill(const qv::Palette& palette, bool selected, bool hovering);
    Q_INVOKABLE static QColor rowBorder(const qv::Palette& palette, bool selected);
    // Green while watching, amber otherwise.
    Q_INVOKABLE static QColor statusDotColor(const qv::Palette& palette, bool watching);
    // `shown`: the section the window shows.
    Q_INVOKABLE static QColor gearColor(const qv::Palette& palette, const QString& shown);

    // Starts watching afresh (nothing while watching). When watching still cannot start, for
    // want of its folders (unreadable, missing, or the system's limit on watched folders),
    // `reasonsWanted` asks for the Settings screen, which tells folder by folder why.
    Q_INVOKABLE void fixWatching();

signals:
    void servicesChanged();
    void badgesChanged();
    void watchingChanged();
    void reasonsWanted();

private:
    friend struct ServiceWiring;
    bool ready() const { return queue_ && watching_; }
    void unwire();
    void wire();
    bool watchCouldNotStart() const;

    QPointer<CaptureQueue> queue_;
    QPointer<Watching> watching_;
};

}  // namespace qv
