#pragma once
// The Folders section of the settings: whether Wendix may read the user's files (Full Disk Access),
// the folders it never suggests, and the places the index or the watches cover only in part.
// FoldersSection.qml lays it out.
//
// The never-suggest list follows the preferences' list however it is written (here, from the
// Inbox, by a reset) and the places; the places' notices follow the index. Full Disk Access is
// tested when the screen appears (`load`) and each time the application becomes active again,
// when, once it is granted while no local place is stored, the starting places are added.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "controller/AppController.h"
#include "design/CloudPlace.h"
#include "models/ValueListModel.h"
#include "services/FolderIndex.h"
#include "services/Preferences.h"
#include "services/Suggestions.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class FoldersSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::AppController* controller READ controller WRITE setController
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Preferences* preferences READ preferences WRITE setPreferences
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::FolderIndex* folderIndex READ folderIndex WRITE setFolderIndex
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Suggestions* suggestions READ suggestions WRITE setSuggestions
                   NOTIFY servicesChanged)
    Q_PROPERTY(bool fullDiskAccess READ fullDiskAccess NOTIFY fullDiskAccessChanged)
    Q_PROPERTY(QString fullDiskAccessDetail READ fullDiskAccessDetail NOTIFY fullDiskAccessChanged)
    Q_PROPERTY(QAbstractItemModel* neverSuggestFolders READ neverSuggestFolders CONSTANT)
    Q_PROPERTY(QAbstractItemModel* placeWatchProblems READ placeWatchProblems CONSTANT)

public:
    explicit FoldersSectionModel(QObject* parent = nullptr);

    // The starting places are the controller's; the never-suggest list the preferences' (and the
    // suggestions' to change); the places the index's. Connects to their changes once all are
    // set.
    AppController* controller() const { return controller_; }
    void setController(AppController* controller);
    Preferences* preferences() const { return preferences_; }
    void setPreferences(Preferences* preferences);
    FolderIndex* folderIndex() const { return index_; }
    void setFolderIndex(FolderIndex* index);
    Suggestions* suggestions() const { return suggestions_; }
    void setSuggestions(Suggestions* suggestions);
    // Replaces the Full Disk Access probe (DiskAccess::hasFullDiskAccess by default).
    void setDiskAccessProbe(std::function<bool()> probe);

    // Tests Full Disk Access again and reads the never-suggest list afresh (it may have been
    // edited outside); done whenever the services are handed over, so when the screen appears.
    // Nothing without the services.
    void load();
    // The application became active again (perhaps back from granting access): Full Disk Access
    // is tested again, and when it is granted and no local place is stored, the starting places
    // are added.
    void applicationBecameActive();

    bool fullDiskAccess() const { return fullDiskAccess_; }
    QString fullDiskAccessDetail() const;
    // Opens the place where access is granted (on this system, the home folder).
    Q_INVOKABLE void turnOnDiskAccess() const;
    // The never-suggest list in stored order, with the roles path, name and place (the cloud
    // place the folder lies in); made again whenever the list or the places change.
    QAbstractItemModel* neverSuggestFolders() { return &neverSuggestFolders_; }
    // What the index or the watches cover only in part, with the roles path and problem: first,
    // when the folder cap cuts places short, one notice for all of them (no path) that says per
    // place what is indexed and what is left out; then the places some of whose folders are not
    // watched, in place order. Made again whenever the places change.
    QAbstractItemModel* placeWatchProblems() { return &placeWatchProblems_; }
    Q_INVOKABLE void chooseNeverSuggest();
    Q_INVOKABLE void suggestAgain(const QString& path);

signals:
    void servicesChanged();
    void fullDiskAccessChanged();
    void neverSuggestChanged();
    void placesChanged();

private:
    friend struct ServiceWiring;
    bool ready() const { return controller_ && preferences_ && index_ && suggestions_; }
    void unwire();
    void wire();

    struct NamedFolder {
        QString path;
        QString name;
        CloudPlace place;
        bool operator==(const NamedFolder&) const = default;
    };
    struct PlaceProblem {
        QString path;
        QString problem;
        bool operator==(const PlaceProblem&) const = default;
    };
    void makeNeverSuggestFolders();
    void makePlaceWatchProblems();
    void setFullDiskAccess(bool granted);

    QPointer<AppController> controller_;
    QPointer<Preferences> preferences_;
    QPointer<FolderIndex> index_;
    QPointer<Suggestions> suggestions_;
    std::function<bool()> diskAccessProbe_;
    bool fullDiskAccess_ = false;
    ValueListModel<NamedFolder> neverSuggestFolders_;
    ValueListModel<PlaceProblem> placeWatchProblems_;
};

}  // namespace qv
