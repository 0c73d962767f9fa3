#include "capture/CaptureFilter.h"

#include <array>
#include <regex>
#include <vector>

#include "support/PathString.h"
#include "support/Text.h"

namespace qv::CaptureFilter {

namespace {

constexpr std::string_view insideBundleReason = "Part of an app package";
constexpr std::string_view signatureImageReason = "Looks like an email signature image";

constexpr std::array<std::string_view, 8> inlineImageExtensions = {"png", "jpg", "jpeg", "gif",
                                                                   "bmp", "tif", "tiff", "webp"};

// The components of a path in order; a leading "/" is its own component, as the root.
std::vector<std::string_view> components(std::string_view path) {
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
    const std::string ext = path::extension(component);
    return !ext.empty() && bundleExtensions().contains(text::lowercased(ext));
}

}  // namespace

const std::unordered_set<std::string>& bundleExtensions() {
    static const std::unordered_set<std::string> extensions = {
        "app",         "framework",  "bundle",   "plugin", "appex", "xpc",  "kext",
        "qlgenerator", "mdimporter", "prefpane", "wdgt",   "pkg",   "mpkg", "dmg"};
    return extensions;
}

std::optional<std::string> skipReason(std::string_view path, bool handedOver,
                                      std::string_view inbox) {
    if (isInsideBundle(path)) return std::string(insideBundleReason);
    if (handedOver) return std::nullopt;
    if (path::standardized(path::parent(path)) == path::standardized(inbox)) return std::nullopt;
    if (isInlineImage(path)) return std::string(signatureImageReason);
    return std::nullopt;
}

bool isInsideBundle(std::string_view path) {
    std::vector<std::string_view> parts = components(path);
    if (parts.empty()) return false;
    parts.pop_back();
    for (std::string_view part : parts) {
        if (part != "/" && hasBundleExtension(part)) return true;
    }
    return false;
}

bool isBundle(std::string_view path) {
    return hasBundleExtension(path::lastComponent(path));
}

bool isInlineImage(std::string_view path) {
    const std::string ext = text::lowercased(path::extension(path));
    bool listed = false;
    for (std::string_view candidate : inlineImageExtensions) listed = listed || candidate == ext;
    if (!listed) return false;
    static const std::regex pattern(R"(^image\d+( ?\(\d+\))?\.\w+$)");
    const std::string name = text::lowercased(path::lastComponent(path));
    return std::regex_search(name, pattern);
}

}  // namespace qv::CaptureFilter
