/*
 * Cuts paths into their non-empty parts and compares such lists part by part, so /a/b is no prefix
 * of /a/bc.
 */
#include "places/PathComponents.h"

#include <algorithm>

namespace qv {

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.emplace_back(part);
        // Must come before the cut: npos + 1 wraps to 0, which would remove nothing and loop
        // forever.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

bool startsWithComponents(const std::vector<std::string>& components,
                          const std::vector<std::string>& prefix) {
    // The size test comes first because std::equal reads prefix.size() elements from components.
    return prefix.size() <= components.size() &&
           std::equal(prefix.begin(), prefix.end(), components.begin());
}

}  // namespace qv
