/*
 * Builds snapshots from a list of shared folders plus a map from id to position, and answers
 * lookups through that map. Both `of` overloads end in the same constructor, while `replacing`
 * skips rebuilding the map and hands on the existing one, which is right only while ids stay at
 * their positions.
 */
#include "services/FolderIndexSnapshot.h"

namespace qv {

FolderIndexSnapshot::Shared FolderIndexSnapshot::of(SharedFolders folders) {
    auto positions = std::make_shared<Positions>();
    positions->reserve(folders.size());
    // `try_emplace` leaves an existing entry alone: with ids a, b, a the map holds a at 0 and b at
    // 1.
    for (std::size_t i = 0; i < folders.size(); ++i) positions->try_emplace(folders[i]->id, i);
    return Shared(new FolderIndexSnapshot(std::move(folders), std::move(positions)));
}

FolderIndexSnapshot::Shared FolderIndexSnapshot::of(std::vector<IndexedFolder> folders) {
    SharedFolders shared;
    shared.reserve(folders.size());
    for (IndexedFolder& folder : folders)
        shared.push_back(std::make_shared<const IndexedFolder>(std::move(folder)));
    return of(std::move(shared));
}

FolderIndexSnapshot::Shared FolderIndexSnapshot::none() {
    static const Shared none = of(SharedFolders{});
    return none;
}

FolderIndexSnapshot::Shared FolderIndexSnapshot::replacing(
    std::vector<Replacement> replacements) const {
    // Copies the pointers, not the folders. `at` throws on a position outside the list, before a
    // new snapshot exists.
    SharedFolders folders = folders_;
    for (auto& [position, folder] : replacements)
        folders.at(position) = std::make_shared<const IndexedFolder>(std::move(folder));
    return Shared(new FolderIndexSnapshot(std::move(folders), positions_));
}

const IndexedFolder* FolderIndexSnapshot::find(const std::string& id) const {
    const std::optional<std::size_t> at = position(id);
    return at ? folders_[*at].get() : nullptr;
}

std::optional<std::size_t> FolderIndexSnapshot::position(const std::string& id) const {
    const auto found = positions_->find(id);
    if (found == positions_->end()) return std::nullopt;
    return found->second;
}

std::vector<IndexedFolder> FolderIndexSnapshot::copies() const {
    std::vector<IndexedFolder> copied;
    copied.reserve(folders_.size());
    for (const SharedFolder& folder : folders_) copied.push_back(*folder);
    return copied;
}

}  // namespace qv
