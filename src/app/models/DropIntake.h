#pragma once
// What a drop on the main window hands to the controller. Dropped files win: each local file is
// queued on its own, handed over, and any data offered beside them is left alone. Without files,
// the first of PDF, PNG, JPEG and TIFF data offered is saved and queued under the type's
// preferred file-name extension ("dat" when the type database has none). Anything else (other
// image data, text, remote links) is accepted and ignored.
//
// Thread rules: none (pure functions over the type database, which is safe from any thread).

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

namespace qv::dropIntake {

struct Plan {
    std::vector<std::string> files;  // raw paths, in the order dropped
    QString dataFormat;              // the MIME type whose data to take; empty for none
    QString extension;               // for that data
    bool operator==(const Plan&) const = default;
};

Plan plan(const QList<QUrl>& urls, const QStringList& formats);

// The preferred file-name extension of a MIME type, "dat" when it has none.
QString preferredExtension(const QString& mimeType);

}  // namespace qv::dropIntake
