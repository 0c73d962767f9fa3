#pragma once
// The folder browser's state, texts and actions; FolderBrowser.qml and its rows only lay them out.
//
// The user walks the indexed folder tree (the highest indexed folders of the enabled places, then
// the folders inside the open one) or types part of any folder's name; the list then holds the
// best matches among the indexed folders and the folders the suggestions' search found beyond
// the index (at most `mostMatches`). "File here" files the current document alone through
// filing. The list follows the index's folders and places and the suggestions and search results
// as they change, in place (FolderRowsModel).
//
// The open folder is a copy of the folder as it was opened: it is neither refreshed nor closed
// when the index changes, and a folder gone from the index or the disk stays open (filing into it
// is then reported by filing).
//
// Thread rules: main thread only.

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "design/CloudPlace.h"
#include "models/FolderRowsModel.h"
#include "models/ValueListModel.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Suggestions.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class FolderBrowserModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Filing* filing READ filing WRITE setFiling NOTIFY servicesChanged)
    Q_PROPERTY(qv::FolderIndex* folderIndex READ folderIndex WRITE setFolderIndex
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Suggestions* suggestions READ suggestions WRITE setSuggestions
                   NOTIFY servicesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY queryChanged)
    Q_PROPERTY(qv::FolderRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool hasOpenFolder READ hasOpenFolder NOTIFY openFolderChanged)
    Q_PROPERTY(QString openFolderID READ openFolderID NOTIFY openFolderChanged)
    Q_PROPERTY(QString openFolderPath READ openFolderPath NOTIFY openFolderChanged)
    Q_PROPERTY(QString openFolderTitle READ openFolderTitle NOTIFY openFolderChanged)
    Q_PROPERTY(qv::CloudPlace openFolderPlace READ openFolderPlace NOTIFY listChanged)
    Q_PROPERTY(QAbstractItemModel* crumbs READ crumbs CONSTANT)
    Q_PROPERTY(QString newFolderTitle READ newFolderTitle NOTIFY openFolderChanged)
    Q_PROPERTY(bool showsThisFolder READ showsThisFolder NOTIFY listChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY listChanged)
    Q_PROPERTY(QString insideCaption READ insideCaption NOTIFY listChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(QString searchPrompt READ searchPrompt CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)

public:
    static constexpr std::size_t mostMatches = 60;

    // One step of the breadcrumb; the last is the open folder.
    struct Crumb {
        QString folderID;
        QString name;
        bool isOpen = false;
        bool operator==(const Crumb&) const = default;
    };

    explicit FolderBrowserModel(QObject* parent = nullptr);

    // Folders and places are the index's, the search and the results the suggestions'; filing
    // files the current document.
    Filing* filing() const { return filing_; }
    void setFiling(Filing* filing);
    FolderIndex* folderIndex() const { return index_; }
    void setFolderIndex(FolderIndex* index);
    Suggestions* suggestions() const { return suggestions_; }
    void setSuggestions(Suggestions* suggestions);

    // The field's text. Every change is handed to the suggestions' folder search as typed.
    QString query() const { return query_; }
    void setQuery(const QString& query);
    // True while the query holds more than spaces and tabs.
    bool searching() const;

    FolderRowsModel* rows() { return &rows_; }
    const std::optional<IndexedFolder>& openFolder() const { return open_; }
    bool hasOpenFolder() const { return open_.has_value(); }
    QString openFolderID() const;
    QString openFolderPath() const;
    // The open folder's name, or its display path when it has none; empty at the top level.
    QString openFolderTitle() const;
    // The cloud place the open folder lies in, for its icon; not found at the top level.
    CloudPlace openFolderPlace() const;
    // The breadcrumb after "All folders": the open folder's indexed ancestors, highest first,
    // then the open folder; empty at the top level. The views read the roles folderID, name and
    // isOpen; the rows follow the open folder and the index.
    QAbstractItemModel* crumbs() { return &crumbs_; }
    const std::vector<Crumb>& crumbRows() const { return crumbs_.rows(); }
    // "New folder…" at the top level, "New folder in <title>" inside a folder.
    QString newFolderTitle() const;
    // The open folder's own row heads the list while a folder is open and nothing is searched.
    bool showsThisFolder() const;
    // While searching: "<n> folders match “<query as typed>”"; else empty.
    QString countLine() const;
    // "Inside <title>" over the rows of an open folder; empty when not shown.
    QString insideCaption() const;
    // With no row: "No folder by that name." when anything is typed, else "Nothing inside this
    // one."; empty while rows are listed.
    QString emptyText() const;
    static QString searchPrompt() { return QStringLiteral("Type a folder name to jump anywhere"); }
    static QString hint() { return QStringLiteral("Open a folder to look inside"); }

    // Where the browser opens when it comes on screen (only while no folder is open): the indexed
    // folder `startIn` names (in any place, also one switched off); else, with `nearGuess`, the
    // indexed folder holding the first of the suggestions' results; else the top level.
    Q_INVOKABLE void start(const QString& startIn, bool nearGuess);
    // A row's chevron: opens the index's own copy of the listed folder (a folder found beyond
    // the index is indexed first), or the row's copy when it is gone. The query stays.
    Q_INVOKABLE void openRow(const QString& folderID);
    // "All folders".
    Q_INVOKABLE void goToTop();
    // The crumb at row `index` of `crumbs`.
    Q_INVOKABLE void openCrumb(int index);
    // A row's "File here": the current document alone into the listed folder.
    Q_INVOKABLE void fileIntoRow(const QString& folderID);
    // The open folder's own "File here".
    Q_INVOKABLE void fileIntoOpenFolder();

signals:
    void servicesChanged();
    void queryChanged();
    void openFolderChanged();
    void listChanged();

private:
    friend struct ServiceWiring;
    bool ready() const { return filing_ && index_ && suggestions_; }
    void unwire();
    void wire();
    void setOpenFolder(std::optional<IndexedFolder> folder);
    void refresh();
    void refreshCrumbs();

    QPointer<Filing> filing_;
    QPointer<FolderIndex> index_;
    QPointer<Suggestions> suggestions_;
    QString query_;
    std::optional<IndexedFolder> open_;
    FolderRowsModel rows_;
    ValueListModel<Crumb> crumbs_;
};

}  // namespace qv
