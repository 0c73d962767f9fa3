/*
 * Turns the cloud root matching a path into a value QML can read.
 */
#include "design/CloudPlace.h"

namespace qv {

CloudPlace CloudPlace::of(std::string_view path, const std::vector<CloudRoot>& places) {
    const auto place = CloudRoot::cloud(path, places);
    if (!place) return {};
    const std::string_view kind = rawValue(place->kind);
    // The length is passed because a string_view need not be null-terminated.
    return {true, QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size())),
            QString::fromStdString(place->path)};
}

}  // namespace qv
