#include "models/PlaceList.h"

#include <QVariantMap>

#include "controller/PathText.h"

namespace qv {

QVariantList placeList(const std::vector<CloudRoot>& places) {
    QVariantList rows;
    for (const CloudRoot& place : places) {
        const std::string_view kind = rawValue(place.kind);
        rows.append(QVariantMap{
            {QStringLiteral("kind"),
             QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size()))},
            {QStringLiteral("path"), toQString(place.path)}});
    }
    return rows;
}

}  // namespace qv
