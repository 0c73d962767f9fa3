/*
 * Sorts folder lists by shown name and works small changes into an already sorted list without
 * sorting the whole again. sortsBefore is the one order behind both the full sorts and the merges,
 * so a merged list can serve as `sorted` in a later call. The two-list alphabetical and changed
 * pick out the folders to keep in their old order, then hand them with the new ones to mergedIn.
 * Folders are told apart by object address, not by identifier or path.
 */
#include "places/FolderOrder.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "support/Text.h"

namespace qv::FolderOrder {

bool precedes(std::string_view a, std::string_view b) {
    return Text::compareLocalized(a, b) < 0;
}

namespace {

bool sortsBefore(const IndexedFolder& a, const IndexedFolder& b) {
    const int byKey = Text::compareLocalized(a.shownName(), b.shownName());
    if (byKey != 0) return byKey < 0;
    return precedes(a.displayPath, b.displayPath);
}

}  // namespace

std::vector<IndexedFolder> alphabetical(std::vector<IndexedFolder> folders) {
    std::stable_sort(folders.begin(), folders.end(), sortsBefore);
    return folders;
}

SharedFolders alphabetical(SharedFolders folders) {
    std::stable_sort(
        folders.begin(), folders.end(),
        [](const SharedFolder& a, const SharedFolder& b) { return sortsBefore(*a, *b); });
    return folders;
}

namespace {

// `kept`, in alphabetical order, with `added` sorted in.
SharedFolders mergedIn(SharedFolders kept, SharedFolders added) {
    added = alphabetical(std::move(added));
    const auto before = [](const SharedFolder& a, const SharedFolder& b) {
        return sortsBefore(*a, *b);
    };
    SharedFolders merged;
    merged.reserve(kept.size() + added.size());
    auto from = kept.begin();
    for (SharedFolder& folder : added) {
        // The search starts at `from` because the elements before it have been moved out, and
        // because `added` is ascending no later place lies earlier. With A, C, E kept and B, D
        // added: A moves, B goes in, C moves, D goes in, and the last insert moves E. upper_bound
        // puts an added folder after kept ones that compare equal.
        const auto at = std::upper_bound(from, kept.end(), folder, before);
        merged.insert(merged.end(), std::make_move_iterator(from), std::make_move_iterator(at));
        merged.push_back(std::move(folder));
        from = at;
    }
    merged.insert(merged.end(), std::make_move_iterator(from), std::make_move_iterator(kept.end()));
    return merged;
}

}  // namespace

SharedFolders alphabetical(SharedFolders folders, const SharedFolders& sorted) {
    std::unordered_set<const IndexedFolder*> current;
    current.reserve(folders.size());
    for (const SharedFolder& folder : folders) current.insert(folder.get());
    SharedFolders kept;
    kept.reserve(folders.size());
    std::unordered_set<const IndexedFolder*> placed;
    for (const SharedFolder& folder : sorted) {
        // The insert makes a folder that stands twice in `sorted` be kept once.
        if (current.contains(folder.get()) && placed.insert(folder.get()).second)
            kept.push_back(folder);
    }
    SharedFolders added;
    for (SharedFolder& folder : folders) {
        if (!placed.contains(folder.get())) added.push_back(std::move(folder));
    }
    return mergedIn(std::move(kept), std::move(added));
}

SharedFolders changed(const SharedFolders& sorted,
                      const std::unordered_set<const IndexedFolder*>& gone, SharedFolders added) {
    SharedFolders kept;
    kept.reserve(sorted.size() + added.size());
    for (const SharedFolder& folder : sorted) {
        if (!gone.contains(folder.get())) kept.push_back(folder);
    }
    return mergedIn(std::move(kept), std::move(added));
}

}  // namespace qv::FolderOrder
