#pragma once
// A view drawn once out of sight before it is first needed. The first frame that draws a kind of
// view builds what the renderer needs for it (shader pipelines of its shadows and masks, their
// offscreen layers, glyphs), which under a software renderer takes half a second; the renderer keeps
// all of that for the window's lifetime. Drawing the view once while nothing waits means the first
// document that lands is drawn, and its suggestions published, as fast as any later one.
//
// A view fades in as it arrives, and a part still at opacity 0 is not drawn at all, so the rehearsal
// lasts until frames have been swapped for `drawFor` after its first one (longer than any arrival)
// and at least `framesToDraw` of them; the view keeps the window drawing meanwhile. `wanted` holds
// until then, or until the real view was shown. Main thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace qv {

class ViewRehearsal : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool wanted READ wanted NOTIFY wantedChanged)

public:
    // Longer than the longest arrival of a view (260 ms).
    static constexpr std::chrono::milliseconds drawFor{400};
    // The first frame swapped after the view was made may have been synchronised before it was.
    static constexpr int framesToDraw = 2;

    using QObject::QObject;

    bool wanted() const { return !done_; }
    // The window swapped a frame while the rehearsed view existed.
    Q_INVOKABLE void frameSwapped();
    // The real view was made: nothing is left to rehearse.
    Q_INVOKABLE void realViewShown();

signals:
    void wantedChanged();

private:
    void finish();

    QElapsedTimer sinceFirstFrame_;
    int framesDrawn_ = 0;
    bool done_ = false;
};

}  // namespace qv
