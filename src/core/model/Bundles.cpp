/*
 * Decides from the spelling of a path whether it names a package or lies inside one, by looking up
 * lower-cased extensions in one fixed set.
 */
#include "model/Bundles.h"

#include <vector>

#include "support/Path.h"
#include "support/Text.h"

namespace qv::Bundles {
namespace {

// The components of a path in order; a leading "/" is its own component, as the root.
std::vector<std::string_view> components(std::string_view path) {
    // The parts are views into `path`, which must outlive them. Repeated and trailing slashes add
    // nothing: "/a//b/" gives "/", "a", "b".
    std::vector<std::string_view> result;
    if (path.starts_with('/')) result.emplace_back(path.substr(0, 1));
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) result.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

bool hasBundleExtension(std::string_view component) {
    const std::string ext = Path::extension(component);
    // The set holds lower-case forms only, so "App" must be lowered before the lookup.
    return !ext.empty() && extensions().contains(Text::lowercased(ext));
}

}  // namespace

const std::unordered_set<std::string>& extensions() {
    static const std::unordered_set<std::string> all = {
        "app",         "framework",  "bundle",   "plugin", "appex", "xpc",  "kext",
        "qlgenerator", "mdimporter", "prefpane", "wdgt",   "pkg",   "mpkg", "dmg"};
    return all;
}

bool isBundle(std::string_view path) {
    return hasBundleExtension(Path::lastComponent(path));
}

bool isInsideBundle(std::string_view path) {
    std::vector<std::string_view> parts = components(path);
    if (parts.empty()) return false;
    // The item itself doesn't count: "/x/A.app" is not inside a package, "/x/A.app/b" is.
    parts.pop_back();
    for (std::string_view part : parts) {
        if (part != "/" && hasBundleExtension(part)) return true;
    }
    return false;
}

}  // namespace qv::Bundles
