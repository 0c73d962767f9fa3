/*
 * Builds lookup maps once from a flat folder list and answers from them afterwards. The
 * constructor groups the folders by parent path and rolls each subtree's totals upward, so reading
 * a total is a single lookup. Both maps are keyed by the canonical form of a path, and every
 * lookup must convert its path the same way or it finds nothing. Sorting starts from the
 * alphabetical list and reorders it by those totals, while the ancestor trail works on the list it
 * is given and uses neither map.
 */
#include "places/FolderTree.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "places/FolderOrder.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {
namespace {

// An empty time means no filing is known, so the other side wins, and the result is empty only
// when both are.
std::optional<TimePoint> later(const std::optional<TimePoint>& a,
                               const std::optional<TimePoint>& b) {
    if (!a) return b;
    if (!b) return a;
    return std::max(*a, *b);
}

void add(FolderTree::Totals& into, const FolderTree::Totals& from) {
    into.filed += from.filed;
    into.documents += from.documents;
    into.lastFiledAt = later(into.lastFiledAt, from.lastFiledAt);
}

double sortKey(const FolderTree::Totals& totals, FolderSort by) {
    switch (by) {
        case FolderSort::mostFiled:
            return static_cast<double>(totals.filed);
        case FolderSort::recent:
            // A folder without a filing time gets 0, the clock's epoch, and so sorts behind those
            // filed after it.
            return totals.lastFiledAt
                       ? std::chrono::duration<double>(totals.lastFiledAt->time_since_epoch())
                             .count()
                       : 0.0;
        case FolderSort::documents:
            return static_cast<double>(totals.documents);
        case FolderSort::alphabetical:
            break;
    }
    return 0.0;
}

}  // namespace

namespace {

struct SortRow {
    std::string_view raw;
    std::string_view title;
};

// By the order's value.
constexpr std::array<SortRow, 4> sortRows{{
    {"alphabetical", "A to Z"},
    {"mostFiled", "Most filed"},
    {"recent", "Filed most recently"},
    {"documents", "Most documents"},
}};

}  // namespace

// The enum value is the index into `sortRows`: a new order needs its row at the matching position,
// and an entry in `allFolderSorts` for `fromRawValue` to find it.
std::string_view rawValue(FolderSort sort) {
    return sortRows[static_cast<std::size_t>(sort)].raw;
}

template <>
std::optional<FolderSort> fromRawValue<FolderSort>(std::string_view text) {
    for (const FolderSort sort : allFolderSorts) {
        if (rawValue(sort) == text) return sort;
    }
    return std::nullopt;
}

std::string_view title(FolderSort sort) {
    return sortRows[static_cast<std::size_t>(sort)].title;
}

FolderTree::FolderTree(FolderList folders) {
    for (const IndexedFolder& folder : folders) {
        byParent_[Text::canonical(parentPath(folder))].push_back(folder);
    }
    std::vector<const IndexedFolder*> deepestFirst;
    for (const IndexedFolder& folder : folders) deepestFirst.push_back(&folder);
    // Deeper folders must come first, because a folder hands its total up just once and it has to
    // be complete by then. With filings of 2 at depth 3, 1 at its parent and 0 above that, the
    // parent reaches 3 before it passes 3 on.
    std::stable_sort(
        deepestFirst.begin(), deepestFirst.end(),
        [](const IndexedFolder* a, const IndexedFolder* b) { return a->depth > b->depth; });
    for (const IndexedFolder* folder : deepestFirst) {
        const std::string key = Text::canonical(folder->path);
        Totals& own = totals_[key];
        add(own, Totals{folder->filedCount, folder->fileCount, folder->lastFiledAt});
        const std::string parentKey = Text::canonical(parentPath(*folder));
        // "/" is its own parent: passing its totals up would count them twice.
        if (parentKey == key) continue;
        const Totals subtree = own;
        // This also creates an entry for a parent that is not in the list, but the total goes no
        // higher from there, since only listed folders are visited.
        add(totals_[parentKey], subtree);
    }
}

std::string FolderTree::parentPath(const IndexedFolder& folder) {
    return Path::parent(folder.path);
}

// Paths are compared exactly here, not in canonical form. A gap ends the chain: for /a/b/c with
// only /a listed, the result is /a/b/c alone.
std::vector<IndexedFolder> FolderTree::trail(const IndexedFolder& open, FolderList folders) {
    std::unordered_map<std::string, const IndexedFolder*> byPath;
    for (const IndexedFolder& folder : folders) byPath.try_emplace(folder.path, &folder);
    std::vector<IndexedFolder> chain{open};
    std::unordered_set<std::string> seen{open.path};
    while (true) {
        const std::string parent = parentPath(chain.front());
        if (!seen.insert(parent).second) break;
        const auto found = byPath.find(parent);
        if (found == byPath.end()) break;
        chain.insert(chain.begin(), *found->second);
    }
    return chain;
}

// The reference points into the tree, or to a shared empty list when there is no match, so it must
// not be used after the tree is gone.
const std::vector<IndexedFolder>& FolderTree::children(std::string_view path) const {
    static const std::vector<IndexedFolder> none;
    const auto found = byParent_.find(Text::canonical(path));
    return found == byParent_.end() ? none : found->second;
}

bool FolderTree::hasChildren(const IndexedFolder& folder) const {
    return !children(folder.path).empty();
}

FolderTree::Totals FolderTree::totals(const IndexedFolder& folder) const {
    const auto found = totals_.find(Text::canonical(folder.path));
    return found == totals_.end() ? Totals{} : found->second;
}

bool FolderTree::isWorthShowing(const IndexedFolder& folder) const {
    const Totals t = totals(folder);
    return t.filed > 0 || t.documents > 0;
}

std::vector<IndexedFolder> FolderTree::sorted(const std::vector<IndexedFolder>& folders,
                                              FolderSort by) const {
    std::vector<IndexedFolder> ordered = FolderOrder::alphabetical(folders);
    if (by == FolderSort::alphabetical) return ordered;
    // The A-to-Z list is already in tie-break order, so a stable sort by key alone keeps it.
    std::vector<std::pair<double, IndexedFolder>> keyed;
    for (IndexedFolder& folder : ordered) {
        // The key is taken before the move, which may empty the path that `totals` looks up.
        const double key = sortKey(totals(folder), by);
        keyed.emplace_back(key, std::move(folder));
    }
    // Keys A 2, B 5, C 2 give B, A, C.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<IndexedFolder> out;
    for (auto& [key, folder] : keyed) out.push_back(std::move(folder));
    return out;
}

}  // namespace qv
