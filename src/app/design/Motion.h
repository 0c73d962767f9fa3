#pragma once
// The one timing curve of interactive motion, its durations, and the desktop's Reduce Motion
// setting. Reduce Motion is on when GNOME's interface setting "enable-animations" is false; where
// that setting cannot be read (another desktop, no schema) motion stays on. A change of the
// setting while the program runs is followed at once.
//
// Thread rules: main thread; the change notice arrives through the GLib main loop that Qt's event
// dispatcher runs.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qv {

class Motion final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(int pressDuration READ pressDuration CONSTANT)
    Q_PROPERTY(int hoverDuration READ hoverDuration CONSTANT)
    Q_PROPERTY(int stateDuration READ stateDuration CONSTANT)
    Q_PROPERTY(QVariantList curve READ curve CONSTANT)

public:
    explicit Motion(QObject* parent = nullptr);
    ~Motion() override;

    bool reduceMotion() const { return reduceMotion_; }
    static int pressDuration() { return 140; }  // milliseconds
    static int hoverDuration() { return 130; }
    // A view turning to another state as a whole, every change at once (onboarding once access is
    // seen).
    static int stateDuration() { return 280; }
    // Control points (0.23, 1) and (0.32, 1) and the end point (1, 1), in the form
    // Easing.Bezier takes them.
    static QVariantList curve();

signals:
    void reduceMotionChanged();

private:
    struct Watch;
    void setReduceMotion(bool value);

    bool reduceMotion_ = false;
    std::unique_ptr<Watch> watch_;
};

}  // namespace qv
