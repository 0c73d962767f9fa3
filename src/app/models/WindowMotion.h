#pragma once
// The main window's two transitions: a change of appearance fades the window's colours (curve
// (0.77, 0), (0.175, 1) over 0.26 s), and a change of section fades the new screen in (the
// interactive curve over 0.2 s).
//
// Thread rules: main thread (a QML singleton); it holds no state.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qv {

class WindowMotion final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int appearanceDuration READ appearanceDuration CONSTANT)
    Q_PROPERTY(QVariantList appearanceCurve READ appearanceCurve CONSTANT)
    Q_PROPERTY(int sectionDuration READ sectionDuration CONSTANT)
    Q_PROPERTY(QVariantList sectionCurve READ sectionCurve CONSTANT)

public:
    explicit WindowMotion(QObject* parent = nullptr) : QObject(parent) {}

    static int appearanceDuration() { return 260; }  // milliseconds
    // In the form Easing.Bezier takes: two control points and the end point (1, 1).
    static QVariantList appearanceCurve();
    static int sectionDuration() { return 200; }
    static QVariantList sectionCurve();
};

}  // namespace qv
