#include "models/DropIntake.h"

#include <QMimeDatabase>

#include "services/PathText.h"

namespace qv::dropIntake {

QString preferredExtension(const QString& mimeType) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    const QString suffix = type.isValid() ? type.preferredSuffix() : QString();
    return suffix.isEmpty() ? QStringLiteral("dat") : suffix;
}

Plan plan(const QList<QUrl>& urls, const QStringList& formats) {
    Plan result;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) result.files.push_back(toPath(url.toLocalFile()));
    }
    if (!result.files.empty()) return result;
    for (const char* type : {"application/pdf", "image/png", "image/jpeg", "image/tiff"}) {
        const QString format = QString::fromLatin1(type);
        if (formats.contains(format)) {
            result.dataFormat = format;
            result.extension = preferredExtension(format);
            break;
        }
    }
    return result;
}

}  // namespace qv::dropIntake
