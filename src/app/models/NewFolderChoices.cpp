/*
 * Works out name ideas from a file name and picks the folders to offer as parent. Both functions
 * gather candidates, order them and cut at a limit; the parents are then listed in the order of a
 * second list, so their ranking decides only which are in.
 */
#include "models/NewFolderChoices.h"

#include <algorithm>

#include "places/FolderSearch.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::NewFolderChoices {
namespace {

// Strings, not characters: in UTF-8 the two dashes take three bytes each. None begins another, so
// their order does not matter.
constexpr std::string_view separators[] = {"\u2014", "-", "\u2013", "_"};

std::vector<std::string> splitAtSeparators(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto separator =
            std::find_if(std::begin(separators), std::end(separators),
                         [&](std::string_view s) { return text.substr(at).starts_with(s); });
        if (separator == std::end(separators)) {
            // A step of one byte may land inside a character, but no separator matches there, as
            // none starts with a continuation byte.
            ++at;
            continue;
        }
        parts.emplace_back(text.substr(start, at - start));
        at += separator->size();
        start = at;
    }
    // The rest after the last separator, so there is at least one part. Neighbouring separators
    // give empty parts, which the caller's length test drops.
    parts.emplace_back(text.substr(start));
    return parts;
}

}  // namespace

// "2024-03_Invoice Acme.pdf" splits into "2024", "03" and "Invoice Acme"; "03" is too short, which
// leaves "2024", "Invoice Acme" and "2024-03_Invoice Acme".
std::vector<std::string> suggestedNames(std::string_view fileName) {
    const std::string base = Path::removingExtension(fileName);
    if (base.empty()) return {};
    std::vector<std::string> names;
    for (const std::string& part : splitAtSeparators(base)) {
        std::string name(Text::trimmedBlanks(part));
        if (Text::graphemeCount(name) > 2) names.push_back(std::move(name));
    }
    names.push_back(base);
    std::vector<std::string> unique;
    for (std::string& name : names) {
        if (std::find(unique.begin(), unique.end(), name) == unique.end())
            unique.push_back(std::move(name));
    }
    std::stable_sort(unique.begin(), unique.end(), [](const std::string& a, const std::string& b) {
        return Text::graphemeCount(a) < Text::graphemeCount(b);
    });
    // Cut after sorting, so the longest go: with four different parts kept, the whole name drops
    // out.
    if (unique.size() > mostNames) unique.resize(mostNames);
    return unique;
}

std::vector<IndexedFolder> pickable(FolderList folders,
                                    const std::unordered_set<std::string>& alsoOffer,
                                    const std::string& chosenParentID, FolderList foldersAZ) {
    struct Candidate {
        const IndexedFolder* folder;
        std::string name;  // canonical form: plain code-point order compares it
    };
    std::vector<Candidate> candidates;
    for (const IndexedFolder& folder : folders) {
        if (folder.filedCount >= 1 || alsoOffer.contains(folder.id))
            candidates.push_back({&folder, Text::nfc(folder.name)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (a.folder->filedCount != b.folder->filedCount)
                             return a.folder->filedCount > b.folder->filedCount;
                         return b.name < a.name;
                     });
    std::unordered_set<std::string> offered;
    for (std::size_t i = 0; i < candidates.size() && i < mostParents; ++i)
        offered.insert(candidates[i].folder->id);
    // Added after the cut, so up to 21 ids can be offered; an id that is no folder's adds nothing.
    if (std::any_of(folders.begin(), folders.end(),
                    [&](const IndexedFolder& folder) { return folder.id == chosenParentID; }))
        offered.insert(chosenParentID);
    std::vector<IndexedFolder> listed;
    // An offered folder that `foldersAZ` lacks is not listed.
    for (const IndexedFolder& folder : foldersAZ) {
        if (offered.contains(folder.id)) listed.push_back(folder);
    }
    return listed;
}

}  // namespace qv::NewFolderChoices
