/*
 * Takes path text apart and rebuilds it by cutting views at slashes and dots, then copying out the
 * result. The component helpers first drop trailing slashes, so "/a/b/" and "/a/b" split alike,
 * and the extension helpers build on them. Names that must fit the byte limit go through one
 * joining function, which reserves room for the ending before it cuts the stem.
 */
#include "support/Path.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv::Path {

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

std::string lastComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (path == "/") return "/";
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string parent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    // Repeated slashes before the last component go too: "/a//b" gives "/a", and "//b" gives "/".
    return std::string(withoutTrailingSlashes(path.substr(0, slash)));
}

std::string extension(std::string_view path) {
    const std::string name = lastComponent(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot + 1);
}

std::string removingExtension(std::string_view path) {
    const std::string ext = extension(path);
    std::string_view trimmed = withoutTrailingSlashes(path);
    if (ext.empty()) return std::string(trimmed);
    // Both calls drop the same trailing slashes, so the text ends in the extension and its dot:
    // "/a/b.txt/" loses 4 bytes and gives "/a/b".
    trimmed.remove_suffix(ext.size() + 1);
    return std::string(trimmed);
}

namespace {

// `text` cut to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string_view cutAtCharacter(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // A continuation byte (10xxxxxx) never starts a character.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// "stem" + `suffix` + ".ext" (no dot without an extension), the stem cut so that the whole fits
// in `maxNameBytes`; with an extension too long for that, the whole name is cut instead.
std::string joinedToFit(std::string_view name, std::string_view suffix, bool keepExtension) {
    std::string ext = keepExtension ? extension(name) : std::string();
    // At least one byte must remain for the stem. With the suffix " 2", an extension of 251 bytes
    // is kept and one of 252 is not.
    if (!ext.empty() && ext.size() + 1 + suffix.size() >= maxNameBytes) ext.clear();
    const std::string stem = ext.empty() ? std::string(name) : removingExtension(name);
    const std::size_t tail = suffix.size() + (ext.empty() ? 0 : ext.size() + 1);
    // For "Invoice.pdf" and " 2" the tail is 2 + 4 = 6 bytes, leaving the stem up to 249. The
    // minimum keeps the unsigned subtraction from wrapping when the tail exceeds the limit.
    std::string out(cutAtCharacter(stem, maxNameBytes - std::min(tail, maxNameBytes)));
    out += suffix;
    if (!ext.empty()) out += "." + ext;
    return std::string(cutAtCharacter(out, maxNameBytes));
}

}  // namespace

std::string fitted(std::string_view name, bool keepExtension) {
    if (name.size() <= maxNameBytes) return std::string(name);
    return joinedToFit(name, {}, keepExtension);
}

std::string numbered(std::string_view name, long long counter, bool keepExtension) {
    return joinedToFit(name, " " + std::to_string(counter), keepExtension);
}

std::string appending(std::string_view directory, std::string_view name) {
    std::string out(withoutTrailingSlashes(directory));
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    // The root keeps its slash, so "/" and "a" give "/a", not "//a".
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string standardized(std::string_view path) {
    std::string expanded;
    if (path == "~" || path.starts_with("~/")) {
        // The slash after "~" stays as the separator. A form such as "~name" is not expanded and
        // counts as a relative path.
        expanded = homeDirectory() + std::string(path.substr(1));
    } else {
        expanded = std::string(path);
    }
    const bool absolute = !expanded.empty() && expanded.front() == '/';
    // These views point into the expanded text, which must stay unchanged until the result is
    // built.
    std::vector<std::string_view> parts;
    std::string_view rest(expanded);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." cancels the named part before it. With none left, an absolute path stays at
            // the root and a relative one keeps the "..": "/../a" gives "/a", "a/../../b" gives
            // "../b".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    // A relative path that cancels out, such as "a/..", becomes ".", as does empty text.
    return out.empty() && !absolute ? "." : out;
}

bool isInside(std::string_view path, std::string_view ancestor) {
    if (path == ancestor) return true;
    // The root already ends in the slash that the general test looks for after the ancestor.
    if (ancestor == "/") return path.starts_with('/');
    // The slash test keeps "/ab" from counting as inside "/a".
    return path.size() > ancestor.size() && path.starts_with(ancestor) &&
           path[ancestor.size()] == '/';
}

std::string homeDirectory() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

}  // namespace qv::Path
