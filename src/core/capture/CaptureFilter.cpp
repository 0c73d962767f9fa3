/*
 * Decides from the path alone whether a caught file is set aside, by asking a fixed series of
 * questions in which the first that applies settles the answer.
 */
#include "capture/CaptureFilter.h"

#include <array>
#include <regex>

#include "model/Bundles.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::CaptureFilter {

namespace {

constexpr std::string_view insideBundleReason = "Part of an app package";
constexpr std::string_view signatureImageReason = "Looks like an email signature image";

constexpr std::array<std::string_view, 8> inlineImageExtensions = {"png", "jpg", "jpeg", "gif",
                                                                   "bmp", "tif", "tiff", "webp"};

}  // namespace

std::optional<std::string> skipReason(std::string_view path, bool handedOver,
                                      std::string_view inbox) {
    // Asked first so that neither handing a file over nor its place in the inbox overrides it.
    if (Bundles::isInsideBundle(path)) return std::string(insideBundleReason);
    if (handedOver) return std::nullopt;
    // Both sides are standardized so that different spellings of one folder compare equal.
    if (Path::standardized(Path::parent(path)) == Path::standardized(inbox)) return std::nullopt;
    if (isInlineImage(path)) return std::string(signatureImageReason);
    return std::nullopt;
}

bool isInlineImage(std::string_view path) {
    const std::string ext = Text::lowercased(Path::extension(path));
    bool listed = false;
    for (std::string_view candidate : inlineImageExtensions) listed = listed || candidate == ext;
    if (!listed) return false;
    // Static, so the pattern is compiled once. "image001.png" and "image2 (1).png" match;
    // "image.png" has no digits and does not.
    static const std::regex pattern(R"(^image\d+( ?\(\d+\))?\.\w+$)");
    const std::string name = Text::lowercased(Path::lastComponent(path));
    return std::regex_search(name, pattern);
}

}  // namespace qv::CaptureFilter
