#pragma once
// The "Where it watches" section of the settings: Downloads and the drop folder, the user's own
// watch folders with what keeps each from being watched, the warning when some could not be, and
// the status line with Pause or Resume. Over the preferences (the stored watch folders) and the
// watching; everything it shows is read again whenever watching changes. WatchSection.qml lays it
// out.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "models/ValueListModel.h"
#include "services/Preferences.h"
#include "services/Watching.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class WatchSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Preferences* preferences READ preferences WRITE setPreferences
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Watching* watching READ watching WRITE setWatching NOTIFY servicesChanged)
    Q_PROPERTY(QString downloadsPath READ downloadsPath NOTIFY servicesChanged)
    Q_PROPERTY(QString dropFolderPath READ dropFolderPath NOTIFY servicesChanged)
    Q_PROPERTY(QString downloadsProblem READ downloadsProblem NOTIFY watchingChanged)
    Q_PROPERTY(QString dropFolderProblem READ dropFolderProblem NOTIFY watchingChanged)
    Q_PROPERTY(QAbstractItemModel* watchFolders READ watchFolders CONSTANT)
    Q_PROPERTY(bool watchingNow READ watchingNow NOTIFY watchingChanged)
    Q_PROPERTY(QString watchStatus READ watchStatus NOTIFY watchingChanged)
    Q_PROPERTY(QString watchToggleTitle READ watchToggleTitle NOTIFY watchingChanged)
    Q_PROPERTY(QString watchWarning READ watchWarning NOTIFY watchingChanged)

public:
    explicit WatchSectionModel(QObject* parent = nullptr);

    // Connects to watching's changes once both are set; until then it shows nothing and its
    // actions do nothing.
    Preferences* preferences() const { return preferences_; }
    void setPreferences(Preferences* preferences);
    Watching* watching() const { return watching_; }
    void setWatching(Watching* watching);

    QString downloadsPath() const;
    QString dropFolderPath() const;
    QString downloadsProblem() const;
    QString dropFolderProblem() const;
    // The user's watch folders in stored order, with the roles path, name and problem;
    // made again whenever watching changes.
    QAbstractItemModel* watchFolders() { return &watchFolders_; }
    bool watchingNow() const;
    QString watchStatus() const;       // "Watching now" or "Paused"
    QString watchToggleTitle() const;  // "Pause" or "Resume"
    // Empty unless a watcher exists whose start failed for some folders.
    QString watchWarning() const;
    Q_INVOKABLE void addWatchFolder();
    Q_INVOKABLE void removeWatchFolder(const QString& path);
    Q_INVOKABLE void toggleWatching();

signals:
    void servicesChanged();
    void watchingChanged();

private:
    friend struct ServiceWiring;
    bool ready() const { return preferences_ && watching_; }
    void unwire();
    void wire();

    struct WatchedFolder {
        QString path;
        QString name;
        QString problem;
        bool operator==(const WatchedFolder&) const = default;
    };
    void makeWatchFolders();

    QPointer<Preferences> preferences_;
    QPointer<Watching> watching_;
    ValueListModel<WatchedFolder> watchFolders_;
};

}  // namespace qv
