#include "model/FolderRules.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "model/Bundles.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::FolderRules {
namespace {

// Lower-case names of folders that hold tools' data, never documents.
bool isNoise(std::string_view name) {
    static const std::unordered_set<std::string> noise{
        ".git",    ".svn",         "node_modules", "__pycache__",    ".trash", ".tmp",
        "library", "$recycle.bin", ".ds_store",    ".dropbox.cache", ".cache"};
    return noise.contains(Text::lowercased(name));
}

// Calls `visit` with each non-empty component of `relative` in order; stops at a false answer.
template <typename Visit>
bool eachComponent(std::string_view relative, Visit visit) {
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (end > start && !visit(relative.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

// The text of `path` below `place` (without the separating "/"); none when it does not lie
// inside it.
std::optional<std::string_view> below(std::string_view path, std::string_view place) {
    place = Path::withoutTrailingSlashes(place);
    if (!Path::isInside(path, place)) return std::nullopt;
    if (path.size() == place.size()) return std::string_view();
    return place == "/" ? path.substr(1) : path.substr(place.size() + 1);
}

}  // namespace

bool entersFolder(std::string_view name) {
    return !name.empty() && !name.starts_with('.') && !isNoise(name) && !Bundles::isBundle(name);
}

int depthBelow(std::string_view path, std::string_view place) {
    const std::optional<std::string_view> relative = below(path, place);
    if (!relative) return -1;
    int depth = 0;
    eachComponent(*relative, [&](std::string_view) {
        ++depth;
        return true;
    });
    return depth;
}

bool holdsFolder(std::string_view path, std::string_view place, int maxDepth) {
    const std::optional<std::string_view> relative = below(path, place);
    if (!relative || relative->empty()) return false;
    int depth = 0;
    const bool entered = eachComponent(*relative, [&](std::string_view name) {
        ++depth;
        return entersFolder(name);
    });
    return entered && depth <= maxDepth;
}

}  // namespace qv::FolderRules
