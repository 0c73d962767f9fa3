#pragma once
// The folders a pane lists, as rows for its views: each folder with whether it is among the
// suggestions, whether indexed folders lie inside it and the cloud place it lies in (for its
// icon), and the texts its row shows.
//
// `update` changes the rows in place: rows that left are removed, rows that moved are moved,
// new rows are inserted and changed rows announce their change, so a list drawn from the model
// keeps its scroll position and its rows (with their hover state) while search results arrive.
// The model is never reset.
//
// Thread rules: main thread.

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "design/CloudPlace.h"
#include "model/IndexedFolder.h"

namespace qv {

struct FolderListRow {
    IndexedFolder folder;
    bool suggested = false;
    bool hasChildren = false;
    CloudPlace place;
    bool operator==(const FolderListRow&) const = default;
};

// Not final: QML's type registration derives from it even though it makes none itself.
class FolderRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panes make their lists.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        folderIDRole = Qt::UserRole,
        pathRole,
        titleRole,
        nameRole,
        displayPathRole,
        subtitleRole,
        suggestedRole,
        hasChildrenRole,
        openTipRole,
        placeRole,
    };

    explicit FolderRowsModel(QObject* parent = nullptr);

    const std::vector<FolderListRow>& rows() const { return rows_; }
    int count() const { return static_cast<int>(rows_.size()); }
    // Makes the rows `next` (a folder listed twice is kept at its first place only), changing
    // only what differs.
    void update(std::vector<FolderListRow> next);
    // The listed folder with that id; null when none is listed.
    const IndexedFolder* folder(const QString& folderID) const;

    // Under the title: "<n> documents" and "you filed here <n>×" joined by " · ", whichever
    // count is at least 1; the display path when neither is.
    static QString subtitle(const IndexedFolder& folder);
    // The chevron's tooltip: "Open <name>", and " to make a folder inside it" when nothing is
    // inside.
    static QString openTip(const IndexedFolder& folder, bool hasChildren);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<FolderListRow> rows_;
};

}  // namespace qv
