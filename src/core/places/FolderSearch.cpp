/*
 * Decides which folder paths may be offered as destinations, describes paths as rows, and builds
 * the result list of a typed search. isOffered applies the area rules to the path as a whole, then
 * tests its components one by one, asking isCodeProject about the parent of a "build" folder.
 * folder turns a path into a row with the help of displayPath; results merges such rows with the
 * known ones, ranks them by name and moves full matches up. Paths are compared by components, so
 * "/a/b" does not count as holding "/a/bc".
 */
#include "places/FolderSearch.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "places/FolderNameRanking.h"
#include "places/PathComponents.h"
#include "places/TextKeys.h"
#include "platform/FileChecks.h"
#include "platform/FileSystem.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::FolderSearch {
namespace {

const std::vector<std::string>& codeProjectMarkers() {
    static const std::vector<std::string> markers = {"Package.swift",  "package.json", "Makefile",
                                                     "CMakeLists.txt", "build.gradle", "Cargo.toml",
                                                     "pyproject.toml", "setup.py",     "go.mod"};
    return markers;
}

// For an empty `relative` this is home itself, so callers must test the layout entry for empty
// before they act on a match; otherwise their rule would take in everything in home.
std::vector<std::string> underHome(std::string_view home, std::string_view relative) {
    std::vector<std::string> parts = pathComponents(home);
    for (std::string& part : pathComponents(relative)) parts.push_back(std::move(part));
    return parts;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The rules for the platform's own areas, before any component is looked at: system folders,
// the drives folders, and the private library inside home with its cloud containers.
bool passesAreaRules(const std::vector<std::string>& parts, std::string_view path,
                     std::string_view home, const PlatformLayout& layout) {
    if (parts.empty()) return false;
    // With the volume root "/Volumes", "/Volumes/Disk" has 2 components and fails 2 > 1 + 1, while
    // "/Volumes/Disk/Photos" passes with 3. The answer is final here, so the home and library
    // rules below do not apply to drives.
    if (const std::string volumeRoot = layout.volumeRootHolding(path); !volumeRoot.empty()) {
        // The drive's own top folder is a place of its own, never a found folder.
        return parts.size() > pathComponents(volumeRoot).size() + 1;
    }
    if (layout.isVolumeRootOrAbove(path)) return false;
    // The user's own home is never a system folder, even where it lives below one
    // ("/var/home/u" on some systems).
    const std::vector<std::string> homeParts = pathComponents(home);
    const bool inHome = !homeParts.empty() && startsWithComponents(parts, homeParts);
    if (!inHome && contains(layout.refusedTopLevelNames, parts.front())) return false;

    // The two cloud areas are tested before the library, because one that lies inside the library
    // would otherwise be refused with it.
    if (const auto cloud = underHome(home, layout.cloudStorage);
        !layout.cloudStorage.empty() && startsWithComponents(parts, cloud)) {
        // A folder inside a mount; the mount's own folder is found as a place.
        return parts.size() >= cloud.size() + 2;
    }
    if (const auto mobile = underHome(home, layout.mobileDocuments);
        !layout.mobileDocuments.empty() && startsWithComponents(parts, mobile)) {
        // Cannot wrap, as `parts` starts with `mobile`. The iCloud Drive container needs one
        // folder in it (rest 2); another container needs "Documents" and a folder in that (rest
        // 3), and the size test comes first so that the index after it exists.
        const std::size_t rest = parts.size() - mobile.size();
        if (rest == 0) return false;
        if (parts[mobile.size()] == "com~apple~CloudDocs") return rest >= 2;
        return rest >= 3 && parts[mobile.size() + 1] == "Documents";
    }
    if (!layout.userLibrary.empty() &&
        startsWithComponents(parts, underHome(home, layout.userLibrary))) {
        return false;
    }
    return true;
}

// The text with its first user-perceived character upper-cased ("notes" -> "Notes").
std::string upperFirst(const std::string& value) {
    // The remainder is cut by the byte length of the old first character, not of the new one,
    // since upper-casing can change the length ("ß" gives "SS"). The root locale keeps the result
    // independent of the user's language.
    const std::string first = Text::graphemePrefix(value, 1);
    std::string upper;
    icu::UnicodeString::fromUTF8(first).toUpper(icu::Locale::getRoot()).toUTF8String(upper);
    return upper + value.substr(first.size());
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

const std::unordered_set<std::string>& skippedNames() {
    static const std::unordered_set<std::string> names = {
        "node_modules", "DerivedData",           "Pods",       "Carthage",     "__pycache__",
        "venv",         "Intermediates.noindex", "xcuserdata", "site-packages"};
    return names;
}

const std::vector<std::string>& skippedSuffixes() {
    static const std::vector<std::string> suffixes = {
        ".app",       ".framework",   ".bundle",        ".plugin",  ".kext",       ".xcassets",
        ".xcodeproj", ".xcworkspace", ".photoslibrary", ".library", ".noindex",    ".lproj",
        ".imageset",  ".appiconset",  ".colorset",      ".dsym",    ".playground", ".swiftpm",
        ".rtfd",      ".pages",       ".numbers",       ".key",     ".logicx",     ".band",
        ".fcpbundle", ".tvlibrary",   ".musiclibrary"};
    return suffixes;
}

// Components above the folder are tested as well, home's own included, so a folder anywhere below
// "node_modules" or a hidden folder is refused too. Skipped names must match in case, while
// endings and "build" are compared in lower case.
bool isOffered(std::string_view path, std::string_view home, bool canLook,
               const PlatformLayout& layout) {
    const std::vector<std::string> parts = pathComponents(path);
    if (!passesAreaRules(parts, path, home, layout)) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.starts_with('.')) return false;
        if (skippedNames().contains(part)) return false;
        const std::string lower = Text::lowercased(part);
        for (const std::string& suffix : skippedSuffixes()) {
            if (endsWith(lower, suffix)) return false;
        }
        if (lower == "build") {
            if (!canLook) return false;
            // For "/Users/u/App/build/out", `i` is 3 and the folder asked about is "/Users/u/App".
            // If that is no project, the loop goes on with "out".
            const std::vector<std::string> above(parts.begin(),
                                                 parts.begin() + static_cast<std::ptrdiff_t>(i));
            if (isCodeProject("/" + Text::joined(above, "/"))) return false;
        }
    }
    return true;
}

bool isCodeProject(std::string_view path) {
    for (const std::string& marker : codeProjectMarkers()) {
        if (FileChecks::exists(Path::appending(path, marker))) return true;
    }
    // The whole folder is listed only when no marker file was found. If the listing fails, the
    // folder counts as no project, and this rule then lets a "build" folder in it through.
    const auto entries = FileSystem::local()->list(std::string(path));
    if (!entries) return false;
    return std::any_of(entries->begin(), entries->end(), [](const DirectoryEntry& entry) {
        return endsWith(entry.name, ".xcodeproj") || endsWith(entry.name, ".xcworkspace");
    });
}

std::vector<std::string> words(std::string_view query) {
    return TextKeys::splitAt(query,
                             [](UChar32 scalar) { return scalar >= 0 && u_isUWhiteSpace(scalar); });
}

bool nameMatches(std::string_view name, const std::vector<std::string>& queryWords) {
    // all_of is true for an empty list, so without this test a blank query would match every name.
    if (queryWords.empty()) return false;
    return std::all_of(queryWords.begin(), queryWords.end(), [&](const std::string& word) {
        return Text::containsIgnoringCaseAndDiacritics(name, word);
    });
}

// Built from the path text alone, without touching the disk or asking isOffered; FolderSpotlight
// does that first. The path doubles as the identifier, which results compares with the known ones.
IndexedFolder folder(std::string_view path, std::string_view home, const PlatformLayout& layout) {
    IndexedFolder row;
    row.id = std::string(path);
    row.path = std::string(path);
    row.name = Path::lastComponent(path);
    row.displayPath = displayPath(path, home, layout);
    row.depth = 1;
    return row;
}

std::string displayPath(std::string_view path, std::string_view home,
                        const PlatformLayout& layout) {
    std::vector<std::string> parts = pathComponents(path);
    const std::vector<std::string> homeParts = pathComponents(home);
    if (startsWithComponents(parts, homeParts)) {
        std::vector<std::string> rest(parts.begin() + static_cast<std::ptrdiff_t>(homeParts.size()),
                                      parts.end());
        const auto cloud = pathComponents(layout.cloudStorage);
        const auto mobile = pathComponents(layout.mobileDocuments);
        const auto tail = [&rest](std::size_t from) {
            return from >= rest.size()
                       ? std::vector<std::string>{}
                       : std::vector<std::string>(rest.begin() + static_cast<std::ptrdiff_t>(from),
                                                  rest.end());
        };
        std::vector<std::string> shown;
        if (!cloud.empty() && rest.size() > cloud.size() && startsWithComponents(rest, cloud)) {
            const std::string& mount = rest[cloud.size()];
            // Splits the mount's name at dashes and drops empty pieces, so that the first piece is
            // taken as the provider: "GoogleDrive-work" gives "GoogleDrive", shown as "Google
            // Drive". A name of dashes alone gives no piece and is shown whole.
            const std::vector<std::string> pieces = [&mount] {
                std::vector<std::string> out;
                std::string_view rem(mount);
                while (!rem.empty()) {
                    const auto dash = rem.find('-');
                    if (dash != 0) out.emplace_back(rem.substr(0, dash));
                    if (dash == std::string_view::npos) break;
                    rem.remove_prefix(dash + 1);
                }
                return out;
            }();
            shown.push_back(cloudName(pieces.empty() ? mount : pieces.front()));
            for (std::string& part : tail(cloud.size() + 1)) shown.push_back(std::move(part));
            rest = std::move(shown);
        } else if (!mobile.empty() && rest.size() > mobile.size() &&
                   startsWithComponents(rest, mobile)) {
            const std::string& container = rest[mobile.size()];
            shown.emplace_back("iCloud Drive");
            if (container == "com~apple~CloudDocs") {
                for (std::string& part : tail(mobile.size() + 1)) shown.push_back(std::move(part));
            } else {
                // The app is the text after the last "~": "iCloud~com~example~notes" gives
                // "notes", shown as "Notes". A container name ending in "~" leaves nothing and is
                // used whole. The tail then skips the container and the component after it, which
                // is "Documents" in the paths that passesAreaRules lets through.
                const auto tilde = container.rfind('~');
                std::string app =
                    tilde == std::string::npos ? container : container.substr(tilde + 1);
                if (app.empty()) app = container;
                shown.push_back(upperFirst(app));
                for (std::string& part : tail(mobile.size() + 2)) shown.push_back(std::move(part));
            }
            rest = std::move(shown);
        }
        return Text::joined(rest, " / ");
    }
    for (const std::string& root : layout.volumeRoots) {
        const std::vector<std::string> rootParts = pathComponents(root);
        if (!rootParts.empty() && startsWithComponents(parts, rootParts)) {
            parts.erase(parts.begin(),
                        parts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()));
            // Stops after one root, since a second match would be tested on the shortened path and
            // could drop a real folder. "/Volumes/Disk/Photos" becomes "Disk / Photos".
            break;
        }
    }
    return Text::joined(parts, " / ");
}

std::string cloudName(std::string_view provider) {
    const std::string lower = Text::lowercased(provider);
    if (lower == "googledrive") return "Google Drive";
    if (lower == "dropbox") return "Dropbox";
    if (lower == "onedrive") return "OneDrive";
    if (lower == "box") return "Box";
    return std::string(provider);
}

std::vector<IndexedFolder> results(std::string_view query, FolderList known,
                                   const std::vector<IndexedFolder>& found, std::size_t limit) {
    // Points into `known` and `found`, so both must stay unchanged until the ranking is done. A
    // found folder whose canonical identifier is already known is left out, so the known row wins.
    std::vector<const IndexedFolder*> pool;
    pool.reserve(known.size() + found.size());
    std::unordered_set<std::string> knownIDs;
    for (const IndexedFolder& folder : known) {
        pool.push_back(&folder);
        knownIDs.insert(Text::canonical(folder.id));
    }
    for (const IndexedFolder& folder : found) {
        if (!knownIDs.contains(Text::canonical(folder.id))) pool.push_back(&folder);
    }
    const std::string trimmed(Text::trimmedBlanks(query));
    // More folders are ranked than are shown, 60 for a limit of 10, so that names holding every
    // word can move up from lower ranks past folders that match in another way.
    const std::vector<IndexedFolder> ranked = WhereItGoes::search(trimmed, pool, limit * 6);
    const std::vector<std::string> queryWords = words(trimmed);

    std::vector<IndexedFolder> hits;
    std::unordered_set<std::string> hitIDs;
    for (const IndexedFolder& folder : ranked) {
        if (nameMatches(folder.shownName(), queryWords)) {
            hits.push_back(folder);
            hitIDs.insert(Text::canonical(folder.id));
        }
    }
    if (hits.size() > limit) hits.resize(limit);
    const std::size_t left = limit - hits.size();
    // With limit 10 and 7 full matches, 3 places are left and at most 2 others follow, 9 rows in
    // all. 9 matches leave room for 1 other, 10 for none; with no full match the others may fill
    // all 10.
    const std::size_t othersWanted = (!hits.empty() && left > 1) ? 2 : left;
    std::size_t othersTaken = 0;
    for (const IndexedFolder& folder : ranked) {
        if (othersTaken >= othersWanted) break;
        if (hitIDs.contains(Text::canonical(folder.id))) continue;
        hits.push_back(folder);
        ++othersTaken;
    }
    return hits;
}

}  // namespace qv::FolderSearch
