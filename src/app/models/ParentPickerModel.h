#pragma once
// The "Put it inside" part of the new-folder pane: the label of the chosen parent, a menu of the
// enabled places' top levels and of the folders the user is likely to want (NewFolderChoices),
// and a search of any folder by name whose hit, adopted into the index, becomes the parent.
//
// The pane that owns the picker tells it the chosen parent (`setParentID`) and hears its choices
// (`picked`); the picker holds nothing else but its search text. Its menu, label and matches
// follow the index's folders and places and the suggestions' results and search live.
//
// Thread rules: main thread only.

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "design/CloudPlace.h"
#include "models/FolderRowsModel.h"
#include "models/ValueListModel.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Suggestions.h"

namespace qv {


// Not final: QML's type registration derives from it even though it makes none itself.
class ParentPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The new-folder pane's model makes its picker.")
    Q_PROPERTY(QString parentID READ parentID NOTIFY menuChanged)
    Q_PROPERTY(QString label READ label NOTIFY menuChanged)
    Q_PROPERTY(qv::CloudPlace parentPlace READ parentPlace NOTIFY menuChanged)
    Q_PROPERTY(QAbstractItemModel* placeItems READ placeItems CONSTANT)
    Q_PROPERTY(QAbstractItemModel* folderItems READ folderItems CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(qv::FolderRowsModel* matches READ matches CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString searchPrompt READ searchPrompt CONSTANT)

public:
    static constexpr std::size_t mostMatches = 8;

    // One item of the menu: what choosing it makes the parent, and its title.
    struct Choice {
        QString choiceID;
        QString title;
        bool operator==(const Choice&) const = default;
    };

    explicit ParentPickerModel(QObject* parent = nullptr);

    // The index's folders and places, the suggestions' results and search, and filing's rules for
    // new folders; the picker follows them once all three are set.
    void setServices(FolderIndex* index, Suggestions* suggestions, Filing* filing);
    QString parentID() const { return parentID_; }
    // The chosen parent, as the pane has it.
    void setParentID(const QString& parentID);

    // The chosen folder's display path; a chosen place's name and ", top level"; else
    // "nowhere yet". An id naming both a folder and a place is the folder.
    QString label() const;
    // The cloud place the chosen parent lies in, for its icon.
    CloudPlace parentPlace() const;
    // The menu, as models whose rows have the roles choiceID and title, following the chosen
    // parent and the index's folders and places and the suggestions' results. The places: one
    // per enabled place, in order, titled "<name>, top level".
    QAbstractItemModel* placeItems() { return &placeItems_; }
    const std::vector<Choice>& placeChoices() const { return placeItems_.rows(); }
    // The folders: one per folder offered (NewFolderChoices::pickable, also offering the folders
    // of every result the Inbox shows), titled with its display path.
    QAbstractItemModel* folderItems() { return &folderItems_; }
    const std::vector<Choice>& folderChoices() const { return folderItems_.rows(); }
    QString query() const { return query_; }
    // Every change is handed to the suggestions' folder search as typed.
    void setQuery(const QString& query);
    // The best 8 folders for the query (none while it holds only spaces and tabs).
    FolderRowsModel* matches() { return &matches_; }
    static QString caption() { return QStringLiteral("Put it inside"); }
    static QString searchPrompt() { return QStringLiteral("Or find any folder to put it in"); }

    // A menu item's folder or place becomes the parent.
    Q_INVOKABLE void pick(const QString& id);
    // A match becomes the parent, adopted into the index first; a match gone from the disk
    // leaves the parent as it was. The search text empties either way.
    Q_INVOKABLE void pickMatch(const QString& folderID);

signals:
    void menuChanged();
    void queryChanged();
    // The user chose this parent.
    void picked(const QString& parentID);

private:
    bool ready() const { return index_ && suggestions_ && filing_; }
    // Searches the folders again for the query; the menu does not depend on it.
    void refreshMatches();
    // Makes the menu's items anew and tells the views the menu changed.
    void refreshMenu();

    QPointer<FolderIndex> index_;
    QPointer<Suggestions> suggestions_;
    QPointer<Filing> filing_;
    QString parentID_;
    QString query_;
    FolderRowsModel matches_;
    ValueListModel<Choice> placeItems_;
    ValueListModel<Choice> folderItems_;
};

}  // namespace qv
