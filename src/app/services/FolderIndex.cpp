// The folder index in memory and how it is kept in step with the disk and the database: reading
// all, some or one new place on the work queue, the start-up check for missing folders, learned
// terms, and warming the ranker once the index is loaded.

#include "services/FolderIndex.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "places/FolderOrder.h"
#include "places/IndexWork.h"
#include "support/Path.h"

namespace qv {
namespace {

// The folders of enabled places that `base` holds outside `folders` (places' own rows aside).
std::size_t heldOutside(const FolderIndexSnapshot& base, const std::set<std::string>& folders,
                        const std::unordered_set<std::string>& enabledIDs) {
    // The paths in `folders` may lie within one another. A held folder still counts once at most,
    // since the test asks whether it lies inside at least one of them.
    std::size_t held = 0;
    for (const IndexedFolder& folder : base) {
        // Rows of places that are not enabled are left out, so they take nothing from the budget
        // worked out in `rereadFolders`.
        if (folder.depth < 1 || !enabledIDs.contains(folder.rootID)) continue;
        const bool inside = std::any_of(folders.begin(), folders.end(), [&](const std::string& f) {
            return Path::isInside(folder.path, f);
        });
        if (!inside) ++held;
    }
    return held;
}

}  // namespace

FolderIndex::FolderIndex(EngineServices services, Preferences& preferences, Environment environment,
                         WorkQueue& work, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      preferences_(preferences),
      environment_(std::move(environment)),
      work_(work) {}

FolderIndex::~FolderIndex() = default;

void FolderIndex::start(std::function<void(const StoredLoad&)> loaded) {
    // Set before `refreshRoots` below, which reads newly appeared places only once the index is
    // started.
    started_ = true;
    // First on the work queue, so that every read asked for from now on merges into the stored
    // folders rather than being replaced by them. The load keeps what it read for the warm-up
    // right behind it on the same queue, which thereby never waits for the main thread.
    auto stored = std::make_shared<FolderIndexSnapshot::Shared>(FolderIndexSnapshot::none());
    // The job works on a copy of the services and on `stored`, not on members, because it runs off
    // the main thread. Members change in the delivery step that follows it.
    work_.run(
        [services = services_, stored]() -> StoredLoad {
            try {
                // Folders gather in a local list and reach `stored` only when every one was read.
                // If the store throws halfway, `stored` stays the empty snapshot, so the warm-up
                // goes over no folders instead of a part of them.
                SharedFolders folders;
                services.store->eachFolder([&](IndexedFolder folder) {
                    folders.push_back(std::make_shared<const IndexedFolder>(std::move(folder)));
                });
                *stored = FolderIndexSnapshot::of(std::move(folders));
                return {*stored, std::nullopt};
            } catch (const std::exception& error) {
                return {FolderIndexSnapshot::none(), std::string(error.what())};
            }
        },
        [this, loaded = std::move(loaded)](const StoredLoad& load) {
            // Folders taken in before the load (made by the user meanwhile) stay.
            if (!snapshot_->empty()) {
                // Stored folders come first and keep their order, and folders already in memory
                // follow if the load lacks their id. For an id found in both, the stored one wins:
                // stored A, B with B, C in memory gives A, B, C with the stored B.
                SharedFolders merged = load.folders->shared();
                for (const SharedFolder& folder : snapshot_->shared()) {
                    if (!load.folders->find(folder->id)) merged.push_back(folder);
                }
                setSnapshot(FolderIndexSnapshot::of(std::move(merged)));
            } else {
                setSnapshot(load.folders);
            }
            // `foldersChanged` has already gone out from `setSnapshot` while `isLoaded` was still
            // false. The callback and the `indexLoaded` handlers run after this line and see it
            // true.
            loaded_ = true;
            if (loaded) loaded(load);
            emit indexLoaded();
        });
    // This must come after the load was queued: the reads it asks for then line up behind the load
    // and merge into the stored folders.
    refreshRoots();
    watchDrives();
    // The enabled ids are copied here, on the main thread, after the places were refreshed. Places
    // switched on or off later do not alter which folders this warm-up covers.
    work_.run(
        [engine = services_.engine, stored, enabled = enabledRootIDs()] {
            engine->warm(activeAmong(**stored, enabled));
            return true;
        },
        [this](bool) { emit rankerWarmed(); });
}

void FolderIndex::setFolders(std::vector<IndexedFolder> folders) {
    setSnapshot(FolderIndexSnapshot::of(std::move(folders)));
}

// Says nothing of what changed, so the A–Z list is worked out from all active folders. Callers
// that know the difference use `publish` with a change.
void FolderIndex::setSnapshot(FolderIndexSnapshot::Shared folders) {
    publish(std::move(folders), true);
}

void FolderIndex::publish(FolderIndexSnapshot::Shared folders, bool placesMayChange,
                          std::optional<FolderChange> change) {
    // The snapshot goes in first because the steps below read it. By the time `foldersChanged` is
    // emitted, the snapshot, the revision and the cap cuts agree, while `foldersAZ_` may still
    // show earlier folders until its sort is delivered.
    snapshot_ = std::move(folders);
    // The A–Z list is brought along by the change alone when it shows the folders just before it.
    if (foldersAZRevision_ != foldersRevision_) change.reset();
    ++foldersRevision_;
    refreshFolderLists(std::move(change));
    if (placesMayChange) refreshCutByCap();
    emit foldersChanged();
}

// Published as a change that leaves the places alone, so the cap cuts are not worked out again.
// `change` must therefore not move the folder to another place, nor alter its id, by which the
// folder is found.
void FolderIndex::updateFolder(const std::string& id,
                                 const std::function<void(IndexedFolder&)>& change) {
    const std::optional<std::size_t> position = snapshot_->position(id);
    if (!position) return;
    // Works on a copy, since the folder itself is shared with older snapshots and with jobs on
    // other threads that may be reading it.
    IndexedFolder changed = (*snapshot_)[*position];
    change(changed);
    std::vector<FolderIndexSnapshot::Replacement> replacements;
    replacements.emplace_back(*position, std::move(changed));
    publishReplacing(std::move(replacements));
}

// Both the addresses of the outgoing folders and the positions are noted before the list is moved
// into `replacing`. The new folders are then looked up at the same positions, which relies on a
// replacement keeping every folder where it stands. A position beyond the end throws from `at`.
void FolderIndex::publishReplacing(std::vector<FolderIndexSnapshot::Replacement> replacements) {
    FolderChange change;
    std::vector<std::size_t> positions;
    for (const auto& [position, folder] : replacements) {
        change.gone.insert(snapshot_->shared().at(position).get());
        positions.push_back(position);
    }
    FolderIndexSnapshot::Shared replaced = snapshot_->replacing(std::move(replacements));
    for (const std::size_t position : positions) change.added.push_back(replaced->shared()[position]);
    publish(std::move(replaced), false, std::move(change));
}

void FolderIndex::takeRenewedVectors(std::vector<IndexedFolder> renewed) {
    std::vector<FolderIndexSnapshot::Replacement> replacements;
    for (IndexedFolder& folder : renewed) {
        const std::optional<std::size_t> position = snapshot_->position(folder.id);
        // A vector belongs to the profile it was made from. If the folder has gone, or its profile
        // changed while the batch ran (by learned terms, for instance), the late vector is dropped
        // so that it never stands beside a different text.
        if (!position || (*snapshot_)[*position].profile != folder.profile) continue;
        IndexedFolder changed = (*snapshot_)[*position];
        // Only the vector is taken over. The other fields come from the folder as it is now, so
        // changes made to them in the meantime survive.
        changed.embedding = std::move(folder.embedding);
        replacements.emplace_back(*position, std::move(changed));
    }
    if (!replacements.empty()) publishReplacing(std::move(replacements));
}

void FolderIndex::appendFolder(IndexedFolder folder) {
    // Copies the list of pointers, not the folders, and the new snapshot shares them with the old
    // one.
    SharedFolders grown = snapshot_->shared();
    grown.push_back(std::make_shared<const IndexedFolder>(std::move(folder)));
    setSnapshot(FolderIndexSnapshot::of(std::move(grown)));
}

// The result depends on both the folders and the enabled places, so it has to be worked out again
// when either changes. The signal goes out only if the outcome differs.
void FolderIndex::refreshCutByCap() {
    std::vector<IndexWork::CapCut> cut = IndexWork::placesCutByCap(snapshot_->list(), enabledRoots());
    if (cut == capCuts_) return;
    capCuts_ = std::move(cut);
    emit placesWatchingChanged();
}

bool FolderIndex::placeCutByCap(const std::string& placeID) const {
    return std::any_of(capCuts_.begin(), capCuts_.end(),
                       [&](const IndexWork::CapCut& cut) { return cut.placeID == placeID; });
}

void FolderIndex::refreshFolderLists(std::optional<FolderChange> change) {
    // Sorting twenty thousand names by the user's collation takes a noticeable moment.
    folderListSort_.renew(0);
    // The order as it stands is reused while the same places are enabled: only the folders that
    // came or changed are sorted in, found from the change when it is known.
    std::unordered_set<std::string> enabled = enabledRootIDs();
    SharedFolders earlier;
    if (enabled == sortedPlaces_) {
        earlier = foldersAZ_;
    } else {
        // The list was made for other places, so a change of the folders alone cannot bring it up
        // to date. `earlier` stays empty too, which leads to a full sort.
        change.reset();
    }
    if (change) {
        // The list holds folders of enabled places only. The full sort ensures this through
        // `activeAmong`, which the shorter way by the change does not pass through.
        std::erase_if(change->added,
                      [&](const SharedFolder& folder) { return !enabled.contains(folder->rootID); });
    }
    runInBackground(
        [folders = snapshot_, enabled, earlier = std::move(earlier), change = std::move(change)] {
            // There are three ways, cheapest first: apply the known change to the earlier order,
            // sort all active folders with the earlier order as help, or sort them from nothing.
            if (change) return FolderOrder::changed(earlier, change->gone, change->added);
            SharedFolders active = activeAmong(*folders, enabled);
            return earlier.empty() ? FolderOrder::alphabetical(std::move(active))
                                   : FolderOrder::alphabetical(std::move(active), earlier);
        },
        [this, enabled, ticket = folderListSort_.ticket(),
         revision = foldersRevision_](SharedFolders sorted) {
            if (!folderListSort_.holds(ticket)) return;
            // These three are set together, since the first two describe the third: the next
            // `refreshFolderLists` decides by the places whether to reuse the order, and the next
            // `publish` decides by the revision whether its change applies.
            sortedPlaces_ = std::move(enabled);
            foldersAZRevision_ = revision;
            foldersAZ_ = std::move(sorted);
            emit foldersAZChanged();
        });
}

SharedFolders FolderIndex::activeAmong(const FolderIndexSnapshot& folders,
                                       const std::unordered_set<std::string>& enabled) {
    SharedFolders active;
    active.reserve(folders.size());
    for (const SharedFolder& folder : folders.shared()) {
        if (enabled.contains(folder->rootID)) active.push_back(folder);
    }
    return active;
}

void FolderIndex::setIndexState(IndexState state) {
    // Compares kind, place name and count, so a progress report that found more folders still
    // emits, while a repeated one does not.
    if (indexState_ == state) return;
    indexState_ = std::move(state);
    emit indexStateChanged();
}

void FolderIndex::reindex() {
    std::vector<CloudRoot> enabled = enabledRoots();
    if (enabled.empty()) {
        // No read is queued here, so the folders in memory stay as they are and `indexRead` is not
        // emitted.
        setIndexState({IndexStateKind::empty, {}, 0});
        return;
    }
    // Names the first place at once, until the read's own progress reports replace it.
    setIndexState({IndexStateKind::indexing, enabled.front().displayName, 0});
    readPlaces(std::move(enabled), true);
}

void FolderIndex::reindexPlaces(const std::unordered_set<std::string>& placeIDs) {
    std::vector<CloudRoot> places = enabledRoots();
    // Ids of places that are unknown or not enabled drop out. If none is left, no read is queued
    // and no signal follows.
    std::erase_if(places, [&](const CloudRoot& place) { return !placeIDs.contains(place.id); });
    if (!places.empty()) readPlaces(std::move(places), false);
}

// Copies the settings on the main thread when the read is asked for. A setting changed while the
// read waits on the queue takes effect with the next one.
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
        // The reporter is called on the work queue, while the index state belongs to the main
        // thread. The progress is captured by value because the reference may not outlast the
        // call.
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
            // The ids are collected before the rows are moved from below. The merge uses the
            // snapshot at delivery, not the one at the time of asking. With A, B, C held, B and D
            // read and C removed, the result is A, B, D, with the rows read at the end.
            for (const IndexedFolder& row : result.rows) found.insert(row.id);
            SharedFolders merged;
            merged.reserve(snapshot_->size() + result.rows.size());
            for (const SharedFolder& folder : snapshot_->shared()) {
                if (!found.contains(folder->id) && !result.removedIDs.contains(folder->id))
                    merged.push_back(folder);
            }
            for (IndexedFolder& row : result.rows)
                merged.push_back(std::make_shared<const IndexedFolder>(std::move(row)));
            setSnapshot(FolderIndexSnapshot::of(std::move(merged)));
            finishRead(showProgress);
        });
}

void FolderIndex::rereadFolders(const std::string& placeID,
                                  const std::set<std::string>& folders) {
    const std::vector<CloudRoot> enabled = enabledRoots();
    const auto place = std::find_if(enabled.begin(), enabled.end(),
                                    [&](const CloudRoot& root) { return root.id == placeID; });
    if (place == enabled.end() || folders.empty()) return;
    // The place's own folder covers all the others, so the whole place is read and the remaining
    // paths need no separate read.
    if (folders.contains(place->path)) {
        readPlaces({*place}, false);
        return;
    }
    IndexWork::FolderRead read;
    read.place = *place;
    read.folders.assign(folders.begin(), folders.end());
    read.maxDepth = static_cast<int>(settings().get(Settings::maxIndexDepth));
    read.learningSince = settings().get(Settings::learningSince);
    // The count of what the index holds and the merge run on the work queue, over the folders of
    // now; the main thread only swaps the result in.
    work_.run(
        [read = std::move(read), folders, enabledIDs = enabledRootIDs(), base = snapshot_,
         services = services_]() mutable {
            // The index holds at most the cap: the folders read now share what the folders held
            // outside them leave of it.
            const std::size_t outside = heldOutside(*base, folders, enabledIDs);
            // The minimum keeps the unsigned subtraction from wrapping round when more is held
            // than the cap. Were the cap 100, 30 folders outside would leave 70, and 130 outside
            // would leave 0.
            read.budget = IndexWork::folderCap - std::min(outside, IndexWork::folderCap);
            IndexWork::PlaceReadResult result = IndexWork::readFolders(
                read, *services.embedder, *services.database, *services.store);
            FolderReadDone done;
            done.rows.reserve(result.rows.size());
            for (IndexedFolder& row : result.rows)
                done.rows.push_back(std::make_shared<const IndexedFolder>(std::move(row)));
            done.removedIDs = std::move(result.removedIDs);
            // The rows and removed ids stay in `done` beside the merge, because `applyFolderRead`
            // needs them again if the index changed meanwhile. The rows are shared pointers, so a
            // second merge copies no folder.
            done.merged = mergeFolderRead(std::move(base), done.rows, done.removedIDs);
            return done;
        },
        [this](FolderReadDone done) { applyFolderRead(std::move(done)); });
}

FolderIndex::MergedRead FolderIndex::mergeFolderRead(
    FolderIndexSnapshot::Shared base, const SharedFolders& rows,
    const std::unordered_set<std::string>& removedIDs) {
    // The keys are views into the ids of `rows`, and the values point at its elements, so `rows`
    // must stay unchanged during the merge. If an id occurs twice among the rows, the first one
    // counts.
    std::unordered_map<std::string_view, const SharedFolder*> byID;
    for (const SharedFolder& row : rows) byID.try_emplace(row->id, &row);
    std::unordered_set<std::string_view> placed;
    FolderChange change;
    SharedFolders merged;
    merged.reserve(base->size() + rows.size());
    for (const SharedFolder& folder : base->shared()) {
        // Removal is checked first. An id both removed and read loses its old place and comes in
        // again at the end, through the loop over the rows.
        if (removedIDs.contains(folder->id)) {
            change.gone.insert(folder.get());
            continue;
        }
        const auto read = byID.find(folder->id);
        // `placed` notes the ids whose row has been dealt with, so that the last loop does not
        // append them again. A second folder of the same id in `base` is kept as it is.
        if (read == byID.end() || !placed.insert(folder->id).second) {
            merged.push_back(folder);
            continue;
        }
        // An unchanged folder stays shared with the snapshots that hold it.
        if (**read->second == *folder) {
            merged.push_back(folder);
            continue;
        }
        // For example, base A, B, C with rows B' (changed) and D, and C removed, gives A, B', D.
        // `gone` then holds the old B and C, and `added` holds B' and D.
        change.gone.insert(folder.get());
        merged.push_back(*read->second);
        change.added.push_back(merged.back());
    }
    for (const SharedFolder& row : rows) {
        if (!placed.insert(row->id).second) continue;
        merged.push_back(row);
        change.added.push_back(row);
    }
    // A null `folders` tells `applyFolderRead` that there is nothing to publish, which saves
    // building a snapshot equal to the base.
    if (change.gone.empty() && change.added.empty()) return {std::move(base), nullptr, {}};
    return {std::move(base), FolderIndexSnapshot::of(std::move(merged)), std::move(change)};
}

void FolderIndex::applyFolderRead(FolderReadDone done) {
    // Compares the snapshots by address: another one means that something was published since the
    // read was asked for. Publishing the old merge would undo that, and its change would start
    // from the wrong folders, so the merge is made again here, on the main thread.
    if (done.merged.base != snapshot_)
        done.merged = mergeFolderRead(snapshot_, done.rows, done.removedIDs);
    // Without a difference, neither `foldersChanged` nor `indexRead` goes out, so reports about
    // folders that turn out the same cause no new sorting or ranking.
    if (!done.merged.folders) return;
    publish(std::move(done.merged.folders), true, std::move(done.merged.change));
    finishRead(false);
}

void FolderIndex::finishRead(bool showedProgress) {
    if (showedProgress || indexState_.kind != IndexStateKind::indexing) {
        // Counts the whole snapshot, including folders of places that are not enabled.
        const auto count = static_cast<std::int64_t>(snapshot_->size());
        setIndexState(count == 0 ? IndexState{IndexStateKind::empty, {}, 0}
                                 : IndexState{IndexStateKind::ready, {}, count});
    }
    emit indexRead();
}

void FolderIndex::indexRoot(const CloudRoot& place) {
    setIndexState({IndexStateKind::indexing, place.displayName, 0});
    IndexWork::PlaceRead read = placeRead({place});
    // This read is meant to add folders only, and its delivery step accordingly does not look at
    // `removedIDs`.
    read.prune = false;
    work_.run(
        [read = std::move(read), onProgress = progressReporter(), services = services_] {
            return IndexWork::readPlaces(read, *services.embedder, *services.database,
                                         *services.store, onProgress);
        },
        [this](IndexWork::PlaceReadResult result) {
            SharedFolders grown = snapshot_->shared();
            for (IndexedFolder& row : result.rows) {
                // Unlike in `readPlaces`, a folder already indexed keeps its version in memory,
                // and the row just read for it is dropped.
                if (!snapshot_->find(row.id))
                    grown.push_back(std::make_shared<const IndexedFolder>(std::move(row)));
            }
            setSnapshot(FolderIndexSnapshot::of(std::move(grown)));
            setIndexState(
                {IndexStateKind::ready, {}, static_cast<std::int64_t>(snapshot_->size())});
            emit indexRead();
        });
}

void FolderIndex::reindexIfFoldersWentMissing(FolderIndexSnapshot::Shared stored) {
    work_.run(
        [stored = std::move(stored)] {
            // The paths are gathered inside the job, so neither this walk nor the look at the disk
            // holds up the main thread.
            std::vector<IndexWork::StoredLocation> locations;
            locations.reserve(stored->size());
            for (const IndexedFolder& folder : *stored)
                locations.push_back({folder.path, folder.rootID});
            return IndexWork::anyFolderMissing(locations);
        },
        [this](bool missing) {
            // Back on the main thread, `reindex` takes the places enabled at this moment, not
            // those enabled when the check was asked for.
            if (missing) reindex();
        });
}

void FolderIndex::renewStaleVectors() {
    std::vector<std::string> stale;
    for (const IndexedFolder& folder : *snapshot_) {
        if (IndexWork::hasStaleVector(folder, *services_.embedder)) stale.push_back(folder.id);
    }
    renewVectors(std::move(stale));
}

// Handles the first batch and calls itself with the rest once that batch is delivered. 600 ids run
// as 256, 256 and 88, and the call with an empty list ends the chain. Work queued during a batch
// thus gets its turn before the next one.
void FolderIndex::renewVectors(std::vector<std::string> folderIDs) {
    // About a tenth of a second of embedding each.
    constexpr std::size_t batchSize = 256;
    if (folderIDs.empty()) return;
    const auto split =
        folderIDs.begin() + static_cast<std::ptrdiff_t>(std::min(batchSize, folderIDs.size()));
    // The ids are moved out before the erase, which removes the emptied strings and makes `split`
    // invalid.
    std::vector<std::string> batch(std::make_move_iterator(folderIDs.begin()),
                                   std::make_move_iterator(split));
    folderIDs.erase(folderIDs.begin(), split);
    work_.run(
        [batch = std::move(batch), services = services_] {
            return IndexWork::renewVectors(batch, *services.embedder, *services.database,
                                           *services.store);
        },
        [this, rest = std::move(folderIDs)](std::vector<IndexedFolder> renewed) {
            // The finished batch is published before the next is queued, so the vectors renewed so
            // far are in use while the rest wait.
            takeRenewedVectors(std::move(renewed));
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
            // `terms` runs on the work queue, so it must not touch anything that belongs to the
            // main thread.
            const std::optional<std::string> learned = terms();
            if (!learned) return std::nullopt;
            return IndexWork::addLearnedTerms(folderID, *learned, *services.embedder,
                                              *services.database, *services.store);
        },
        [this](std::optional<IndexedFolder> stored) {
            if (!stored) return;
            // Takes over only the profile and the vector made with it, leaving the other fields as
            // they are in memory. If the folder left the index in the meantime, `updateFolder`
            // does nothing.
            updateFolder(stored->id, [&](IndexedFolder& folder) {
                folder.profile = std::move(stored->profile);
                folder.embedding = std::move(stored->embedding);
            });
        });
}

}  // namespace qv
