#pragma once
// One state of the folder index, never changed once made: the indexed folders in index order and
// an id → position index kept with them. A change of the index makes a new snapshot that shares
// every folder it leaves unchanged with the one before (and, when no folder comes or goes, the id
// index too), so the index is held once however many snapshots, orders and candidate lists refer
// to it; a ranking over an older snapshot stays valid while it holds that snapshot.
//
// Threads: immutable once made, so it is read from any thread; it is made on any thread.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/FolderList.h"
#include "model/IndexedFolder.h"

namespace qv {

class FolderIndexSnapshot final {
public:
    using Shared = std::shared_ptr<const FolderIndexSnapshot>;

    // The snapshot of `folders` in that order; of folders that share an id, the first is found.
    static Shared of(SharedFolders folders);
    static Shared of(std::vector<IndexedFolder> folders);
    static Shared none();

    // This snapshot with the folder at each position replaced by the folder given for it, which
    // has the same id; the id index is shared.
    using Replacement = std::pair<std::size_t, IndexedFolder>;
    Shared replacing(std::vector<Replacement> replacements) const;

    const SharedFolders& shared() const { return folders_; }
    FolderList list() const { return folders_; }
    // Passed where a list of folders is asked for, it is viewed, not copied.
    operator FolderList() const { return list(); }  // NOLINT(google-explicit-constructor)
    std::size_t size() const { return folders_.size(); }
    bool empty() const { return folders_.empty(); }
    const IndexedFolder& operator[](std::size_t position) const { return *folders_[position]; }
    FolderList::Iterator begin() const { return list().begin(); }
    FolderList::Iterator end() const { return list().end(); }

    // The folder with that id, or none; found through the id index, not by a scan.
    const IndexedFolder* find(const std::string& id) const;
    std::optional<std::size_t> position(const std::string& id) const;
    // Owning copies of every folder, for callers that change them and set them back whole.
    std::vector<IndexedFolder> copies() const;
    // Stands for which folders the snapshot holds, by id and position: the snapshots `replacing`
    // makes from one another have the same one. Held weakly, it keeps nothing alive.
    std::weak_ptr<const void> idsKey() const { return positions_; }

private:
    using Positions = std::unordered_map<std::string, std::size_t>;

    FolderIndexSnapshot(SharedFolders folders, std::shared_ptr<const Positions> positions)
        : folders_(std::move(folders)), positions_(std::move(positions)) {}

    SharedFolders folders_;
    std::shared_ptr<const Positions> positions_;
};

}  // namespace qv
