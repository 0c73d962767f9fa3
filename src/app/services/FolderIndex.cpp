// The folder index in memory and how it is kept in step with the disk and the database: reading
// all, some or one new place on the work queue, the start-up check for missing folders, learned
// terms, and warming the ranker once the index is loaded.

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "services/FolderIndex.h"
#include "controller/IndexWork.h"
#include "controller/RowRoles.h"
#include "places/FolderOrder.h"
#include "support/Path.h"

namespace qv {

FolderIndex::FolderIndex(EngineServices services, Preferences& preferences,
                         Environment environment, WorkQueue& work, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      preferences_(preferences),
      environment_(std::move(environment)),
      work_(work),
      rootsModel_(RowRoles::places()),
      foldersAZModel_(RowRoles::folders()) {}

FolderIndex::~FolderIndex() = default;

void FolderIndex::start() {
    started_ = true;
    refreshRoots();
    watchDrives();
}

const IndexedFolder* FolderIndex::folder(const std::string& id) const {
    const auto found = std::find_if(folders_.begin(), folders_.end(),
                                    [&](const IndexedFolder& folder) { return folder.id == id; });
    return found == folders_.end() ? nullptr : &*found;
}

void FolderIndex::setFolders(std::vector<IndexedFolder> folders) {
    folders_ = std::move(folders);
    ++foldersRevision_;
    refreshFolderLists();
    refreshCutByCap();
    emit foldersChanged();
}

void FolderIndex::updateFolder(const std::string& id,
                                 const std::function<void(IndexedFolder&)>& change) {
    bool found = false;
    updateFolders([&](IndexedFolder& folder) {
        if (found || folder.id != id) return false;
        change(folder);
        found = true;
        return true;
    });
}

void FolderIndex::updateFolders(const std::function<bool(IndexedFolder&)>& change) {
    bool changed = false;
    for (IndexedFolder& folder : folders_) changed = change(folder) || changed;
    if (!changed) return;
    ++foldersRevision_;
    refreshFolderLists();
    emit foldersChanged();
}

void FolderIndex::appendFolder(IndexedFolder folder) {
    folders_.push_back(std::move(folder));
    ++foldersRevision_;
    refreshFolderLists();
    refreshCutByCap();
    emit foldersChanged();
}

void FolderIndex::refreshCutByCap() {
    std::unordered_set<std::string> cut = IndexWork::placesCutByCap(folders_, enabledRoots());
    if (cut == cutByCap_) return;
    cutByCap_ = std::move(cut);
    emit placesWatchingChanged();
}

std::shared_ptr<const std::vector<IndexedFolder>> FolderIndex::foldersSnapshot() {
    if (!foldersSnapshot_.folders || foldersSnapshot_.revision != foldersRevision_)
        foldersSnapshot_ = {foldersRevision_,
                            std::make_shared<const std::vector<IndexedFolder>>(folders_)};
    return foldersSnapshot_.folders;
}

void FolderIndex::refreshFolderLists() {
    // Sorting twenty thousand names by the user's collation takes a noticeable moment.
    folderListSort_.renew(0);
    runInBackground(
        [active = activeFolders()]() mutable { return FolderOrder::alphabetical(std::move(active)); },
        [this, ticket = folderListSort_.ticket()](std::vector<IndexedFolder> sorted) {
            if (folderListSort_.holds(ticket)) foldersAZModel_.reset(std::move(sorted));
        });
}

std::vector<IndexedFolder> FolderIndex::activeFolders() const {
    const std::unordered_set<std::string> enabled = enabledRootIDs();
    std::vector<IndexedFolder> active;
    for (const IndexedFolder& folder : folders_) {
        if (enabled.contains(folder.rootID)) active.push_back(folder);
    }
    return active;
}

void FolderIndex::setIndexState(IndexState state) {
    if (indexState_ == state) return;
    indexState_ = std::move(state);
    emit indexStateChanged();
}

void FolderIndex::reindex() {
    std::vector<CloudRoot> enabled = enabledRoots();
    if (enabled.empty()) {
        setIndexState({IndexStateKind::empty, {}, 0});
        return;
    }
    setIndexState({IndexStateKind::indexing, enabled.front().displayName, 0});
    readPlaces(std::move(enabled), true);
}

void FolderIndex::reindexPlaces(const std::unordered_set<std::string>& placeIDs) {
    std::vector<CloudRoot> places = enabledRoots();
    std::erase_if(places, [&](const CloudRoot& place) { return !placeIDs.contains(place.id); });
    if (!places.empty()) readPlaces(std::move(places), false);
}

IndexWork::PlaceRead FolderIndex::placeRead(std::vector<CloudRoot> places) const {
    IndexWork::PlaceRead read;
    read.places = std::move(places);
    read.maxDepth = static_cast<int>(settings().get(Settings::maxIndexDepth));
    for (auto& [placeID, paths] : settings().get(Settings::cloudScopes)) read.scopes.emplace(placeID, paths);
    read.learningSince = settings().get(Settings::learningSince);
    return read;
}

FolderIndexer::OnProgress FolderIndex::progressReporter() {
    return [this](const FolderIndexer::Progress& progress) {
        work_.toOwner([this, progress] {
            setIndexState({IndexStateKind::indexing, progress.rootName, progress.foldersFound});
        });
    };
}

void FolderIndex::readPlaces(std::vector<CloudRoot> places, bool showProgress) {
    work_.run(
        [read = placeRead(std::move(places)),
         onProgress = showProgress ? progressReporter() : FolderIndexer::OnProgress(),
         services = services_] {
            return IndexWork::readPlaces(read, *services.embedder, *services.database,
                                         *services.store, onProgress);
        },
        [this, showProgress](IndexWork::PlaceReadResult result) {
            // Rows the read neither found nor removed (below a folder it could not list, of a
            // place it could not read whole, made while it ran) stay where they are.
            std::unordered_set<std::string> found;
            for (const IndexedFolder& row : result.rows) found.insert(row.id);
            std::vector<IndexedFolder> merged;
            for (const IndexedFolder& folder : folders_) {
                if (!found.contains(folder.id) && !result.removedIDs.contains(folder.id))
                    merged.push_back(folder);
            }
            merged.insert(merged.end(), std::make_move_iterator(result.rows.begin()),
                          std::make_move_iterator(result.rows.end()));
            setFolders(std::move(merged));
            finishRead(showProgress);
        });
}

void FolderIndex::rereadFolders(const std::string& placeID,
                                  const std::set<std::string>& folders) {
    const std::vector<CloudRoot> enabled = enabledRoots();
    const auto place = std::find_if(enabled.begin(), enabled.end(),
                                    [&](const CloudRoot& root) { return root.id == placeID; });
    if (place == enabled.end() || folders.empty()) return;
    if (folders.contains(place->path)) {
        readPlaces({*place}, false);
        return;
    }
    IndexWork::FolderRead read;
    read.place = *place;
    read.folders.assign(folders.begin(), folders.end());
    read.maxDepth = static_cast<int>(settings().get(Settings::maxIndexDepth));
    read.learningSince = settings().get(Settings::learningSince);
    // The index holds at most the cap: the folders read now share what the folders held outside
    // them leave of it.
    const std::unordered_set<std::string> enabledIDs = enabledRootIDs();
    std::size_t heldOutside = 0;
    for (const IndexedFolder& folder : folders_) {
        if (folder.depth < 1 || !enabledIDs.contains(folder.rootID)) continue;
        const bool inside = std::any_of(folders.begin(), folders.end(), [&](const std::string& f) {
            return Path::isInside(folder.path, f);
        });
        if (!inside) ++heldOutside;
    }
    read.budget = IndexWork::folderCap - std::min(heldOutside, IndexWork::folderCap);
    work_.run(
        [read = std::move(read), services = services_] {
            return IndexWork::readFolders(read, *services.embedder, *services.database,
                                          *services.store);
        },
        [this](IndexWork::PlaceReadResult result) { applyFolderRead(std::move(result)); });
}

void FolderIndex::applyFolderRead(IndexWork::PlaceReadResult result) {
    std::unordered_map<std::string, const IndexedFolder*> byID;
    for (const IndexedFolder& row : result.rows) byID.try_emplace(row.id, &row);
    std::unordered_set<std::string> placed;
    bool changed = false;
    std::vector<IndexedFolder> merged;
    merged.reserve(folders_.size() + result.rows.size());
    for (const IndexedFolder& folder : folders_) {
        if (result.removedIDs.contains(folder.id)) {
            changed = true;
            continue;
        }
        const auto read = byID.find(folder.id);
        if (read == byID.end() || !placed.insert(folder.id).second) {
            merged.push_back(folder);
            continue;
        }
        changed = changed || !(*read->second == folder);
        merged.push_back(*read->second);
    }
    for (IndexedFolder& row : result.rows) {
        if (!placed.insert(row.id).second) continue;
        merged.push_back(std::move(row));
        changed = true;
    }
    if (!changed) return;
    setFolders(std::move(merged));
    finishRead(false);
}

void FolderIndex::finishRead(bool showedProgress) {
    if (showedProgress || indexState_.kind != IndexStateKind::indexing) {
        const auto count = static_cast<std::int64_t>(folders_.size());
        setIndexState(count == 0 ? IndexState{IndexStateKind::empty, {}, 0}
                                 : IndexState{IndexStateKind::ready, {}, count});
    }
    emit indexRead();
}

void FolderIndex::indexRoot(const CloudRoot& place) {
    setIndexState({IndexStateKind::indexing, place.displayName, 0});
    IndexWork::PlaceRead read = placeRead({place});
    read.prune = false;
    work_.run(
        [read = std::move(read), onProgress = progressReporter(), services = services_] {
            return IndexWork::readPlaces(read, *services.embedder, *services.database,
                                         *services.store, onProgress);
        },
        [this](IndexWork::PlaceReadResult result) {
            std::unordered_set<std::string> known;
            for (const IndexedFolder& folder : folders_) known.insert(folder.id);
            std::vector<IndexedFolder> grown = folders_;
            for (IndexedFolder& row : result.rows) {
                if (!known.contains(row.id)) grown.push_back(std::move(row));
            }
            setFolders(std::move(grown));
            setIndexState({IndexStateKind::ready, {}, static_cast<std::int64_t>(folders_.size())});
            emit indexRead();
        });
}

void FolderIndex::reindexIfFoldersWentMissing(const std::vector<IndexedFolder>& stored) {
    std::vector<IndexWork::StoredLocation> locations;
    locations.reserve(stored.size());
    for (const IndexedFolder& folder : stored) locations.push_back({folder.path, folder.rootID});
    work_.run([locations = std::move(locations)] { return IndexWork::anyFolderMissing(locations); },
               [this](bool missing) {
                   if (missing) reindex();
               });
}

void FolderIndex::renewStaleVectors() {
    std::vector<std::string> stale;
    for (const IndexedFolder& folder : folders_) {
        if (IndexWork::hasStaleVector(folder, *services_.embedder)) stale.push_back(folder.id);
    }
    renewVectors(std::move(stale));
}

void FolderIndex::renewVectors(std::vector<std::string> folderIDs) {
    // About a tenth of a second of embedding each.
    constexpr std::size_t batchSize = 256;
    if (folderIDs.empty()) return;
    const auto split =
        folderIDs.begin() + static_cast<std::ptrdiff_t>(std::min(batchSize, folderIDs.size()));
    std::vector<std::string> batch(std::make_move_iterator(folderIDs.begin()),
                                   std::make_move_iterator(split));
    folderIDs.erase(folderIDs.begin(), split);
    work_.run(
        [batch = std::move(batch), services = services_] {
            return IndexWork::renewVectors(batch, *services.embedder, *services.database,
                                           *services.store);
        },
        [this, rest = std::move(folderIDs)](std::vector<IndexedFolder> renewed) {
            std::unordered_map<std::string, IndexedFolder> byID;
            for (IndexedFolder& folder : renewed) byID.try_emplace(folder.id, std::move(folder));
            updateFolders([&](IndexedFolder& folder) {
                const auto found = byID.find(folder.id);
                if (found == byID.end() || found->second.profile != folder.profile) return false;
                folder.embedding = found->second.embedding;
                return true;
            });
            renewVectors(rest);
        });
}

void FolderIndex::storeLearnedTerms(const std::string& folderID, const std::string& terms) {
    storeLearnedTerms(folderID, [terms]() -> std::optional<std::string> { return terms; });
}

void FolderIndex::storeLearnedTerms(const std::string& folderID,
                                      std::function<std::optional<std::string>()> terms) {
    work_.run(
        [folderID, terms = std::move(terms),
         services = services_]() -> std::optional<IndexedFolder> {
            const std::optional<std::string> learned = terms();
            if (!learned) return std::nullopt;
            return IndexWork::addLearnedTerms(folderID, *learned, *services.embedder,
                                              *services.database, *services.store);
        },
        [this](std::optional<IndexedFolder> stored) {
            if (!stored) return;
            updateFolder(stored->id, [&](IndexedFolder& folder) {
                folder.profile = std::move(stored->profile);
                folder.embedding = std::move(stored->embedding);
            });
        });
}

void FolderIndex::warmRanker() {
    work_.run(
        [engine = services_.engine, among = activeFolders()] {
            engine->warm(among);
            return true;
        },
        [this](bool) { emit rankerWarmed(); });
}

}  // namespace qv
