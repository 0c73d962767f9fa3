#pragma once
// The onboarding view's state and actions. It tests once at creation, and then every second
// until it sees it, whether the program may read the user's files (the home folder and Downloads
// can be listed); once seen, the view stays in its granted state for its whole life. Linux has
// no permission to grant beyond the folders' own, so on a normal home the granted state is there
// at once and says only that; otherwise the steps say what to check and the footer opens the
// home folder in the file manager.
//
// The footer ends onboarding: "Start" adds Documents and Desktop as places and finishes;
// "Just Downloads" lists Downloads once and finishes when that answers, whatever the answer, but
// only while the onboarding that asked is still the one showing: an answer that comes after it
// ended (closed by hand, or finished and begun again by starting over) changes nothing.
//
// Thread rules: main thread; the test of access runs there (it is quick).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "models/ValueListModel.h"

namespace qv {

class AppController;

// Not final: QML makes its instances through a subclass of its own.
class OnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("controller/AppController.h")
    Q_PROPERTY(qv::AppController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool granted READ granted NOTIFY stateChanged)
    Q_PROPERTY(bool openedSettings READ openedSettings NOTIFY stateChanged)
    Q_PROPERTY(bool asking READ asking NOTIFY stateChanged)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString headline READ headline NOTIFY stateChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel* steps READ steps CONSTANT)
    Q_PROPERTY(QString privacyLine READ privacyLine CONSTANT)
    Q_PROPERTY(QString startTitle READ startTitle CONSTANT)
    Q_PROPERTY(QString downloadsTitle READ downloadsTitle NOTIFY stateChanged)
    Q_PROPERTY(QString settingsTitle READ settingsTitle NOTIFY stateChanged)

public:
    // How often access is tested again while it was not seen.
    static constexpr int pollInterval = 1000;  // milliseconds

    // Tests access with `DiskAccess::hasFullDiskAccess`.
    explicit OnboardingModel(QObject* parent = nullptr);
    // Tests access with `probe`.
    OnboardingModel(std::function<bool()> probe, QObject* parent = nullptr);

    AppController* controller() const;
    void setController(AppController* controller);

    bool granted() const { return granted_; }
    bool openedSettings() const { return openedSettings_; }
    bool asking() const { return asking_; }

    static QString caption();
    QString headline() const;
    QString explanation() const;
    // The steps in order, with the roles number, title, detail and done: once access is seen, the
    // one fact that it is; before, opening the home folder (done once opened), what to check, and
    // coming back. Made again whenever the state changes.
    QAbstractItemModel* steps() { return &steps_; }
    static QString privacyLine();
    static QString startTitle();
    // "Waiting for the system…" while asking (the button is disabled then), else "Just Downloads".
    QString downloadsTitle() const;
    // "Open it again" once pressed, else "Open home folder".
    QString settingsTitle() const;

    // One tick of the timer: tests access again unless it was seen already.
    void poll();

    // The footer's buttons. "Start" is meant for the granted state, the two others for the rest.
    // Once onboarding ended (its window closes a moment later), none of them does anything.
    Q_INVOKABLE void start();
    // Nothing while a request is under way.
    Q_INVOKABLE void justDownloads();
    // Opens the home folder in the file manager.
    Q_INVOKABLE void openSettings();
    // Return: the prominent button, "Start" once access is seen, else the one that opens the
    // home folder.
    Q_INVOKABLE void pressDefault();

    // How addresses are opened (the desktop's default handler unless a test sets another).
    void setUrlOpener(std::function<void(const QUrl&)> open) { openUrl_ = std::move(open); }

signals:
    void controllerChanged();
    void stateChanged();

private:
    struct Step {
        int number = 0;
        QString title;
        QString detail;
        bool done = false;
        bool operator==(const Step&) const = default;
    };

    void makeSteps();
    void setAsking(bool asking);
    void downloadsAnswered();

    std::function<bool()> probe_;
    std::function<void(const QUrl&)> openUrl_;
    QPointer<AppController> controller_;
    QTimer poll_;
    bool granted_ = false;
    bool openedSettings_ = false;
    bool asking_ = false;
    // Onboarding was seen to end while this view lived.
    bool ended_ = false;
    ValueListModel<Step> steps_;
};

}  // namespace qv
