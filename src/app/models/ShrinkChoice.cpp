#include "models/ShrinkChoice.h"

#include <QVariantMap>

#include <algorithm>

namespace qv::ShrinkChoice {

int shownValue(bool reduceSize, int targetMB) {
    if (!reduceSize) return 0;
    if (std::find(sizes.begin(), sizes.end(), targetMB) != sizes.end()) return targetMB;
    return sizes.back();
}

QString label(int value) {
    if (value <= 0) return QStringLiteral("Off");
    return QStringLiteral("Under %1 MB").arg(value);
}

QVariantList entries() {
    QVariantList list{QVariantMap{{QStringLiteral("value"), 0}, {QStringLiteral("label"), label(0)}}};
    for (const int size : sizes)
        list.append(QVariantMap{{QStringLiteral("value"), size}, {QStringLiteral("label"), label(size)}});
    return list;
}

}  // namespace qv::ShrinkChoice
