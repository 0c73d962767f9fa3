#include "places/FolderPaths.h"

#include <unicode/uchar.h>

#include "places/PathComponents.h"
#include "places/TextKeys.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::FolderPaths {
namespace {

constexpr std::string_view forbidden = ":\\?%*|\"<>";

// The piece without forbidden characters and without control characters: a NUL would cut the
// name short at the system call, and line breaks or escapes make names no one can read or type.
std::string cleaned(std::string_view piece) {
    std::string out;
    TextKeys::forEachScalar(piece, [&out](UChar32 scalar, std::string_view character) {
        if (scalar >= 0 && u_charType(scalar) == U_CONTROL_CHAR) return;
        if (character.size() == 1 && forbidden.find(character.front()) != std::string_view::npos) {
            return;
        }
        out.append(character);
    });
    return out;
}

}  // namespace

std::string sanitizedRelativePath(std::string_view typed) {
    std::string out;
    for (const std::string& piece : pathComponents(typed)) {
        const std::string name(Text::trimmedBlanks(cleaned(piece)));
        if (name.empty() || name == "." || name == "..") continue;
        if (!out.empty()) out += '/';
        out += name;
    }
    return out;
}

std::vector<std::string> levels(std::string_view relative, std::string_view base) {
    std::vector<std::string> out;
    std::string current(base);
    for (const std::string& piece : pathComponents(relative)) {
        current = Path::appending(current, piece);
        out.push_back(current);
    }
    return out;
}

std::optional<CloudRoot> root(std::string_view containing, const std::vector<CloudRoot>& among) {
    std::optional<CloudRoot> best;
    for (const CloudRoot& place : among) {
        const std::string prefix = place.path + "/";
        if (!containing.starts_with(prefix)) continue;
        if (!best || place.path.size() > best->path.size()) best = place;
    }
    return best;
}

}  // namespace qv::FolderPaths
