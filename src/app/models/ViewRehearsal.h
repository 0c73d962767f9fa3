#pragma once
// A view drawn once out of sight before it is first needed. The first frame that draws a kind of
// view builds what the renderer needs for it (shader pipelines of its shadows and masks, their
// offscreen layers, glyphs), which under a software renderer takes half a second; the renderer keeps
// all of that for the window's lifetime. Drawing the view once while nothing waits means the first
// document that lands is drawn, and its suggestions published, as fast as any later one.
//
// The rehearsal waits behind what the window shows: those frames build what their own views need,
// and the rehearsal's frame would hold them back that long (the window stays blank meanwhile). It
// is `due` once the window drew what it shows (`screenDrawn`) and that has had `drawFor` to arrive.
//
// A view fades in as it arrives, and a part still at opacity 0 is not drawn at all, so the rehearsal
// lasts until frames have been swapped for `drawFor` after its first one (longer than any arrival)
// and at least `framesToDraw` of them; the view keeps the window drawing meanwhile. `wanted` holds
// until then, or until the real view was shown. Main thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace qv {

class ViewRehearsal : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool wanted READ wanted NOTIFY wantedChanged)
    Q_PROPERTY(bool due READ due NOTIFY dueChanged)

public:
    // Longer than the longest arrival of a view (260 ms).
    static constexpr std::chrono::milliseconds drawFor{400};
    // The first frame swapped after the view was made may have been synchronised before it was.
    static constexpr int framesToDraw = 2;

    explicit ViewRehearsal(QObject* parent = nullptr);

    bool wanted() const { return !done_; }
    // Wanted, and what the window shows has been drawn and has arrived: the rehearsal may begin.
    bool due() const { return wanted() && due_; }
    // The window swapped a frame of what it shows, while the rehearsal waits.
    Q_INVOKABLE void screenDrawn();
    // The window swapped a frame while the rehearsed view existed.
    Q_INVOKABLE void frameSwapped();
    // The real view was made: nothing is left to rehearse.
    Q_INVOKABLE void realViewShown();

signals:
    void wantedChanged();
    void dueChanged();

private:
    void finish();

    QTimer arrival_;  // from the window's first frame of what it shows to the rehearsal
    bool due_ = false;
    QElapsedTimer sinceFirstFrame_;
    int framesDrawn_ = 0;
    bool done_ = false;
};

}  // namespace qv
