#pragma once
// A list the views show, holding plain values: the services keep their lists (the queue, the
// Set-aside list, the places, the folders) in these and replace them whole; each value's fields
// reach the views through named roles. Main thread only.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <functional>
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
