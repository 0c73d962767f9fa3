#pragma once
// The cloud place a folder lies in, as the folder's icon shows it: the place's kind (a raw value
// of its provider kind) and its path. `found` is false for a folder in a local place or in none,
// whose icon is a plain folder. Pure value; any thread.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string_view>
#include <vector>

#include "model/CloudRoot.h"

namespace qv {

struct CloudPlace {
    Q_GADGET
    QML_VALUE_TYPE(cloudPlace)
    Q_PROPERTY(bool found MEMBER found CONSTANT)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString path MEMBER path CONSTANT)

public:
    // The first place of `places` that is not local and holds `path` (CloudRoot::cloud).
    static CloudPlace of(std::string_view path, const std::vector<CloudRoot>& places);

    bool found = false;
    QString kind;
    QString path;

    bool operator==(const CloudPlace&) const = default;
};

}  // namespace qv
