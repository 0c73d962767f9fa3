/*
 * Keeps a flat list of folders and turns it into a new one by removing, inserting, moving and
 * changing single rows, not by a reset, so a view can keep the items of rows that stay. It takes
 * two passes: the first drops rows no longer wanted, the second walks the new order and settles
 * one position after another. The folder's id is a row's identity throughout. The texts a view
 * reads are worked out from the row each time they are asked for.
 */
#include "models/FolderRowsModel.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "bridge/PathText.h"
#include "support/Counted.h"

namespace qv {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

FolderRowsModel::FolderRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void FolderRowsModel::update(std::vector<FolderListRow> next) {
    std::unordered_set<std::string> wanted;
    // Fills `wanted` and drops repeats in one go: A, B, A becomes A, B, the first one staying. A
    // repeat left in would be inserted as a second row with the same id, and ids would no longer
    // tell rows apart.
    std::erase_if(next, [&](const FolderListRow& row) { return !wanted.insert(row.folder.id).second; });
    const int before = count();

    // Rows that left, from the back, in runs.
    for (int end = count(); end > 0;) {
        if (wanted.contains(rows_[static_cast<std::size_t>(end - 1)].folder.id)) {
            --end;
            continue;
        }
        // Widens the run towards the front. With rows A, B, C, D and only A and D wanted, D is
        // kept, then B and C leave together as rows 1 to 2. Going from the back keeps the
        // positions still to be visited unchanged.
        int first = end - 1;
        while (first > 0 && !wanted.contains(rows_[static_cast<std::size_t>(first - 1)].folder.id))
            --first;
        beginRemoveRows({}, first, end - 1);
        rows_.erase(rows_.begin() + first, rows_.begin() + end);
        endRemoveRows();
        end = first;
    }

    // Every row left is wanted; walk the wanted order, moving, inserting or changing in place.
    for (std::size_t at = 0; at < next.size(); ++at) {
        // Everything before this position already matches `next`, and the steps below keep it so.
        const int row = static_cast<int>(at);
        FolderListRow& wantedRow = next[at];
        if (at < rows_.size() && rows_[at].folder.id == wantedRow.folder.id) {
            // A row that is equal in every field sends no signal, so the view has nothing to
            // redraw for it.
            if (!(rows_[at] == wantedRow)) {
                rows_[at] = std::move(wantedRow);
                emit dataChanged(index(row), index(row));
            }
            continue;
        }
        // Searching from here on is enough, since the earlier positions are settled and hold other
        // ids.
        const auto later = std::find_if(rows_.begin() + static_cast<std::ptrdiff_t>(at), rows_.end(),
                                        [&](const FolderListRow& r) {
                                            return r.folder.id == wantedRow.folder.id;
                                        });
        if (later == rows_.end()) {
            beginInsertRows({}, row, row);
            rows_.insert(rows_.begin() + row, std::move(wantedRow));
            endInsertRows();
            continue;
        }
        const int from = static_cast<int>(std::distance(rows_.begin(), later));
        // The row at this position has another id, so `from` is greater than `row` and the move
        // always goes up. For a move up the destination is simply the new position; a move down
        // would have to name the row after it.
        beginMoveRows({}, from, from, {}, row);
        // Shifts the rows in between down by one: with A, B, C, D, moving row 3 to row 1 gives A,
        // D, B, C.
        std::rotate(rows_.begin() + row, later, later + 1);
        endMoveRows();
        // A move carries the old contents along, so changed fields are announced separately, once
        // the row stands at its new index.
        if (!(rows_[at] == wantedRow)) {
            rows_[at] = std::move(wantedRow);
            emit dataChanged(index(row), index(row));
        }
    }
    // Compares only the totals: one folder leaving while another arrives sends no countChanged.
    if (count() != before) emit countChanged();
}

const IndexedFolder* FolderRowsModel::folder(const QString& folderID) const {
    const std::string id = toPath(folderID);
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [&](const FolderListRow& row) { return row.folder.id == id; });
    // The pointer leads into the rows and holds only until the next update; null means no row has
    // this id.
    return found == rows_.end() ? nullptr : &found->folder;
}

QString FolderRowsModel::subtitle(const IndexedFolder& folder) {
    QStringList parts;
    if (folder.fileCount >= 1) {
        parts.append(
            QString::fromStdString(Counted::phrase(folder.fileCount, "document", "documents")));
    }
    if (folder.filedCount >= 1)
        parts.append(QStringLiteral("you filed here %1\u00D7").arg(folder.filedCount));
    // The path stands in only when both counts are below one. With no documents and three filings
    // the text is just "you filed here 3×", without a separator.
    return parts.isEmpty() ? text(folder.displayPath) : parts.join(QStringLiteral(" \u00B7 "));
}

QString FolderRowsModel::openTip(const IndexedFolder& folder, bool hasChildren) {
    const QString open = QStringLiteral("Open ") + text(folder.name);
    return hasChildren ? open : open + QStringLiteral(" to make a folder inside it");
}

int FolderRowsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a row has no children of its own, whatever `hasChildren` says about its
    // folder.
    return parent.isValid() ? 0 : count();
}

QVariant FolderRowsModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes and those of another model before the row number is used as an
    // offset into the rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FolderListRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case folderIDRole:
            return toQString(row.folder.id);
        case pathRole:
            return toQString(row.folder.path);
        case titleRole:
            return text(row.folder.shownName());
        case nameRole:
            return text(row.folder.name);
        case displayPathRole:
            return text(row.folder.displayPath);
        case subtitleRole:
            return subtitle(row.folder);
        case suggestedRole:
            return row.suggested;
        case hasChildrenRole:
            return row.hasChildren;
        case openTipRole:
            return openTip(row.folder, row.hasChildren);
        case placeRole:
            return QVariant::fromValue(row.place);
        default:
            return {};
    }
}

QHash<int, QByteArray> FolderRowsModel::roleNames() const {
    // Each role answered in data() has its name here; a new one needs both entries, or QML cannot
    // read it by name.
    return {{folderIDRole, "folderID"},   {pathRole, "path"},
            {titleRole, "title"},         {nameRole, "name"},
            {displayPathRole, "displayPath"}, {subtitleRole, "subtitle"},
            {suggestedRole, "suggested"}, {hasChildrenRole, "hasChildren"},
            {openTipRole, "openTip"},     {placeRole, "place"}};
}

}  // namespace qv
