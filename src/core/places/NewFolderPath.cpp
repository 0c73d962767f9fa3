/*
 * Checks a typed folder path part by part and returns either a relative path or the message to
 * show. checked splits the text at slashes, drops blank parts from the end, then cleans the rest
 * through FolderPaths and joins them again. The first bad part ends the check.
 */
#include "places/NewFolderPath.h"

#include <vector>

#include "places/FolderPaths.h"
#include "places/FolderSearch.h"
#include "support/Text.h"

namespace qv::NewFolderPath {

Checked checked(std::string_view typed) {
    const std::string trimmed(Text::trimmedBlanks(typed));
    if (trimmed.starts_with('/'))
        return {{}, "Type a folder name, not a path from the top of the disk."};
    std::vector<std::string> parts;
    // Tax//2024/ gives Tax, an empty part, 2024 and an empty part. The last one is dropped below,
    // while the one in the middle stays so that it is refused.
    for (std::size_t start = 0;;) {
        const std::size_t slash = trimmed.find('/', start);
        parts.push_back(trimmed.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    while (!parts.empty() && Text::trimmedBlanks(parts.back()).empty()) parts.pop_back();
    if (parts.empty()) return {{}, "Enter a folder name."};

    std::vector<std::string> names;
    for (const std::string& part : parts) {
        const std::string bare(Text::trimmedBlanks(part));
        // Tested on the trimmed text before cleaning, so dots with blanks around them are refused
        // too.
        if (bare == "." || bare == "..") return {{}, "A folder can't be named \".\" or \"..\"."};
        std::string name = FolderPaths::sanitizedRelativePath(part);
        if (name.empty()) {
            return {{},
                    parts.size() == 1 ? "Enter a folder name."
                                      : "Each folder in the path needs a name."};
        }
        names.push_back(std::move(name));
    }
    return {Text::joined(names, "/"), std::nullopt};
}

std::string unknownDriveProblem() {
    return "Couldn't resolve the drive for that folder.";
}

}  // namespace qv::NewFolderPath
