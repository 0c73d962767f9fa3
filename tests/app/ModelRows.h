#pragma once
// Reading a list model's rows by role name, as the views read them, for tests.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qv::TestSupport {

// The value of the role with that name in the row; invalid for an unknown role or row.
inline QVariant roleValue(const QAbstractItemModel& model, int row, const QByteArray& role) {
    const int key = model.roleNames().key(role, -1);
    if (key < 0) return {};
    return model.data(model.index(row, 0), key);
}

// Every role of the row by name.
inline QVariantMap rowValues(const QAbstractItemModel& model, int row) {
    QVariantMap values;
    const QHash<int, QByteArray> roles = model.roleNames();
    for (auto role = roles.begin(); role != roles.end(); ++role)
        values.insert(QString::fromUtf8(role.value()), model.data(model.index(row, 0), role.key()));
    return values;
}

// The role's values in row order, as texts.
inline QStringList roleTexts(const QAbstractItemModel& model, const QByteArray& role) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(roleValue(model, row, role).toString());
    return texts;
}

}  // namespace qv::TestSupport
