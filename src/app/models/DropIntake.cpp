/*
 * Decides from a drop's addresses and format names alone, without reading its data, whether to
 * queue files, save one piece of data or do nothing, which is an empty Plan.
 */
#include "models/DropIntake.h"

#include <QMimeDatabase>

namespace qv::dropIntake {

QString preferredExtension(const QString& mimeType) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    const QString suffix = type.isValid() ? type.preferredSuffix() : QString();
    // Covers both a type the database does not know and a known one without a suffix.
    return suffix.isEmpty() ? QStringLiteral("dat") : suffix;
}

Plan plan(const QList<QUrl>& urls, const QStringList& formats) {
    Plan result;
    for (const QUrl& url : urls) {
        // The path's own bytes: a name that is not UTF-8 stays percent-encoded in the address.
        if (url.isLocalFile())
            result.files.push_back(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                    .toStdString());
    }
    if (!result.files.empty()) return result;
    // This order decides, not that of `formats`: with PNG offered before PDF, the PDF is taken.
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
