#pragma once
// A flat list of indexed folders arranged by parent path, with filing totals rolled up over every
// folder's subtree, and four orders for folder lists.
//
// A FolderTree is an immutable value built once from a list; it is valid for that list only.
// Safe to read from any thread. Nothing fails. Each folder is expected once in the list.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/FolderList.h"
#include "model/IndexedFolder.h"
#include "model/RawValue.h"
#include "support/Clock.h"

namespace qv {

enum class FolderSort { alphabetical, mostFiled, recent, documents };

// Every order, in menu order.
inline constexpr std::array<FolderSort, 4> allFolderSorts{
    FolderSort::alphabetical, FolderSort::mostFiled, FolderSort::recent, FolderSort::documents};
// The stored name of the order ("mostFiled").
std::string_view rawValue(FolderSort sort);
template <>
std::optional<FolderSort> fromRawValue<FolderSort>(std::string_view text);
// The title shown for the order ("Most filed").
std::string_view title(FolderSort sort);

class FolderTree final {
public:
    struct Totals {
        std::int64_t filed = 0;                // filings into the folder and everything below it
        std::int64_t documents = 0;            // documents in the folder and everything below it
        std::optional<TimePoint> lastFiledAt;  // latest filing anywhere in the subtree
        bool operator==(const Totals&) const = default;
    };

    explicit FolderTree(FolderList folders);

    // The folder's path without its last component; "/" is its own parent.
    static std::string parentPath(const IndexedFolder& folder);

    // The chain of folders from the highest listed ancestor down to `open`: starting from `open`
    // alone, the first folder of `folders` whose path is exactly the parent path of the chain's
    // first folder is put in front, as long as there is one. The walk ends when a parent path
    // comes round again, so a folder at "/" (its own parent) ends it instead of looping.
    static std::vector<IndexedFolder> trail(const IndexedFolder& open, FolderList folders);

    // The folders whose parent path is `path`, in the order of the input list.
    const std::vector<IndexedFolder>& children(std::string_view path) const;
    bool hasChildren(const IndexedFolder& folder) const;
    // The rolled-up totals of the folder's path; defaults when the tree has none.
    Totals totals(const IndexedFolder& folder) const;
    // True when anything was ever filed or any document lies in the folder's subtree.
    bool isWorthShowing(const IndexedFolder& folder) const;
    // The folders in the given order: A to Z, or by the order's total (largest first) with
    // ties in A-to-Z order.
    std::vector<IndexedFolder> sorted(const std::vector<IndexedFolder>& folders,
                                      FolderSort by) const;

private:
    std::unordered_map<std::string, std::vector<IndexedFolder>> byParent_;
    std::unordered_map<std::string, Totals> totals_;
};

}  // namespace qv
