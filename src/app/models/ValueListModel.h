#pragma once
// A list the views show, holding plain values: a view model keeps the rows of a list it shows (the
// Set-aside list, the palette's rows, the filter pills) in one and replaces them whole; each
// value's fields reach the views through the named roles the view model gives it. Main thread
// only.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

template <typename Row>
class ValueListModel final : public QAbstractListModel {
public:
    // A role's name as the views use it, and how it reads a row.
    struct Role {
        QByteArray name;
        std::function<QVariant(const Row&)> read;
    };

    explicit ValueListModel(std::vector<Role> roles, QObject* parent = nullptr)
        : QAbstractListModel(parent), roles_(std::move(roles)) {}

    const std::vector<Row>& rows() const { return rows_; }

    // Replaces every row; views are told the model was reset.
    void reset(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    // Replaces every row, for rows that compare equal: the same rows change nothing (views keep
    // their items, also while they are being made); as many rows as before are changed in place
    // (so an item may change the rows from its own handler); other counts reset the model.
    void update(std::vector<Row> rows) {
        if (rows == rows_) return;
        if (rows.size() != rows_.size() || rows_.empty()) {
            reset(std::move(rows));
            return;
        }
        rows_ = std::move(rows);
        emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    }

    // Replaces every row, keeping the views' items: the rows both lists have are changed in place
    // (those equal to the row before them change nothing), and the rest are inserted or removed
    // at the end; no reset. For rows that compare equal.
    void replaceKeepingItems(std::vector<Row> rows) {
        if (rows == rows_) return;
        const std::size_t kept = std::min(rows.size(), rows_.size());
        std::optional<std::size_t> firstChanged;
        std::size_t lastChanged = 0;
        for (std::size_t at = 0; at < kept; ++at) {
            if (rows_[at] == rows[at]) continue;
            rows_[at] = std::move(rows[at]);
            if (!firstChanged) firstChanged = at;
            lastChanged = at;
        }
        if (firstChanged) {
            emit dataChanged(index(static_cast<int>(*firstChanged)),
                             index(static_cast<int>(lastChanged)));
        }
        if (rows_.size() > kept) {
            beginRemoveRows({}, static_cast<int>(kept), static_cast<int>(rows_.size()) - 1);
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.end());
            endRemoveRows();
        } else if (rows.size() > kept) {
            beginInsertRows({}, static_cast<int>(kept), static_cast<int>(rows.size()) - 1);
            rows_.insert(rows_.end(),
                         std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(kept)),
                         std::make_move_iterator(rows.end()));
            endInsertRows();
        }
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int column = role - Qt::UserRole;
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
            column < 0 || column >= static_cast<int>(roles_.size()))
            return {};
        return roles_[static_cast<std::size_t>(column)].read(
            rows_[static_cast<std::size_t>(index.row())]);
    }

    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        for (std::size_t i = 0; i < roles_.size(); ++i)
            names.insert(Qt::UserRole + static_cast<int>(i), roles_[i].name);
        return names;
    }

private:
    std::vector<Role> roles_;
    std::vector<Row> rows_;
};

}  // namespace qv
