/*
 * Searches the disk for folders whose names match typed text and turns the hits into provisional
 * rows. scan makes search words of the query and gives FolderWalk the places' paths, the limits
 * and a callback that judges a folder by its name. Each folder the walk returns goes through
 * foundFolder, which uses componentsBelow for the path shown to the user.
 */
#include "places/LiveScan.h"

#include "places/FolderSearch.h"
#include "places/FolderWalk.h"
#include "places/PathComponents.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::LiveScan {

std::vector<std::string> componentsBelow(const std::string& path, const CloudRoot& place) {
    // The cut is by length alone, so path must begin with the place's path; std::min keeps substr
    // from throwing when path is shorter. With the place /home/ann/Docs, /home/ann/Docs/Tax/2024
    // leaves Tax and 2024.
    return pathComponents(std::string_view(path).substr(std::min(path.size(), place.path.size())));
}

IndexedFolder foundFolder(const std::string& path, const CloudRoot& place, int depth) {
    IndexedFolder folder;
    folder.id = path;
    folder.rootID = place.id;
    folder.path = path;
    folder.name = Path::lastComponent(path);
    const std::vector<std::string> below = componentsBelow(path, place);
    folder.displayPath = below.empty() ? folder.name : Text::joined(below, " / ");
    folder.depth = depth;
    return folder;
}

std::vector<IndexedFolder> scan(std::string_view query, const std::vector<CloudRoot>& places,
                                const std::unordered_set<std::string>& exclude,
                                const Clock& clock) {
    const std::vector<std::string> words = FolderSearch::words(Text::lowercased(query));
    std::vector<std::string> roots;
    roots.reserve(places.size());
    for (const CloudRoot& place : places) roots.push_back(place.path);
    const auto found = FolderWalk::walk(roots, {mostFound, mostListed, deepestListed, timeLimit},
                                        clock, [&](const std::string& path, std::string_view name) {
                                            // An excluded match is entered, not taken, so matches
                                            // below it can still be found.
                                            return FolderSearch::nameMatches(name, words) &&
                                                           !exclude.contains(path)
                                                       ? FolderWalk::Step::take
                                                       : FolderWalk::Step::enter;
                                        });
    std::vector<IndexedFolder> folders;
    folders.reserve(found.size());
    // root indexes places as well, because roots was filled from it in the same order with none
    // skipped.
    for (const FolderWalk::Found& folder : found)
        folders.push_back(foundFolder(folder.path, places[folder.root], folder.depth));
    return folders;
}

}  // namespace qv::LiveScan
