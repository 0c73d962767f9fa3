#pragma once
// Paths between the engine (raw bytes in std::string) and Qt (QString for the views). File names
// on Linux are bytes; the system's file-name encoding maps them both ways, so a path that comes
// back from a view names the same file.

#include <QFile>
#include <QString>

#include <string>

namespace qv {

inline QString toQString(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string toPath(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

}  // namespace qv
