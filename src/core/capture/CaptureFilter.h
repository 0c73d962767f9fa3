#pragma once
// Decides whether a newly caught file is worth filing or is set aside at once with a short reason
// shown to the user. Two kinds of file are turned away: files inside an application or other
// package folder, and images named the way e-mail clients name inline signature images
// ("image001.png"). What counts as a package is model/Bundles.h.
//
// The filter looks at path strings only and never touches the file system. Pure functions, safe
// from any thread; nothing fails and nothing throws.

#include <optional>
#include <string>
#include <string_view>

namespace qv::CaptureFilter {

// The reason to set `path` aside, or nothing when it should be filed:
// "Part of an app package" when a folder on its path is a package (handed over or not);
// otherwise nothing when `handedOver` (the user gave the file directly) or when the file lies
// directly in `inbox`; otherwise "Looks like an email signature image" for an inline-image name.
std::optional<std::string> skipReason(std::string_view path, bool handedOver,
                                      std::string_view inbox);

// True when the lower-cased extension is an inline-image one (png, jpg, jpeg, gif, bmp, tif,
// tiff, webp) and the lower-cased file name is "image", digits, optionally " (n)" or "(n)", a dot
// and an extension.
bool isInlineImage(std::string_view path);

}  // namespace qv::CaptureFilter
