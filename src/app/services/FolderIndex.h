#pragma once
// The folder index as the application keeps it: the places it covers (found, enabled, unplugged),
// the indexed folders in memory (one immutable snapshot, swapped whole on every change, that the
// A–Z list, the ranker's candidates and the work queue share rather than copy) with their A–Z
// list, the index's progress, and how the index is
// kept in step with the disk and the database (the place watcher with its debounce, drives coming
// and going, reading all, some or one new place, the start-up check for missing folders, stale
// vectors, learned terms, and warming the ranker once the index is loaded). It knows no QML
// beyond its uncreatable type: state and lists are plain C++ with change signals.
//
// Its implementation is split in two: FolderIndex.cpp (the folders and their reads) and
// FolderIndexPlaces.cpp (the places, the place watcher and the drives).
//
// Threads: every member is called on the main thread. Loading the stored index and reads run on
// the shared serial work queue (so a learned term is stored after any read asked for before it,
// and every read after the load); short steps (sorting the A–Z list, starting the place watcher)
// on the shared pool, counted by `isSettled`. The main thread only swaps snapshots in. Results come
// back as queued calls and are dropped when this index is gone.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/CloudRoot.h"
#include "model/FolderList.h"
#include "model/IndexedFolder.h"
#include "places/IndexWork.h"
#include "places/PlacesWatcher.h"
#include "places/PlatformLayout.h"
#include "places/UserFolders.h"
#include "platform/Mounts.h"
#include "platform/Scheduler.h"
#include "services/Desktop.h"
#include "services/EngineServices.h"
#include "services/FolderIndexSnapshot.h"
#include "services/Freshness.h"
#include "services/Preferences.h"
#include "services/SharedPool.h"
#include "services/WorkQueue.h"

namespace qv {

class FolderIndex final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the folder index at start-up.")

public:
    // Progress of the folder index: a place being read (its name and the folders found in it so
    // far), ready (with the number of folders), nothing done yet, or no enabled place.
    enum class IndexStateKind { indexing, ready, idle, empty };
    Q_ENUM(IndexStateKind)

    struct IndexState {
        IndexStateKind kind = IndexStateKind::idle;
        std::string placeName;  // indexing only
        std::int64_t count = 0;  // indexing: folders found; ready: folders indexed
        bool operator==(const IndexState&) const = default;
    };

    // How long the place watcher's reports gather before the folders they name are read again.
    static constexpr std::chrono::milliseconds placesDebounceDelay{2000};

    // What the index is given besides the engine services and the shared work queue.
    struct Environment {
        UserFolders folders;
        // Runs on the main thread; the place watcher's debounce.
        Scheduler& scheduler;
        const MountTable& mounts;
        PlatformLayout layout;
        DriveMonitor& drives;
    };

    // Builds the index over the engine services and the preferences; starts nothing (see
    // `start`). `preferences` and `work` must outlive it; `work` is stopped before it goes.
    FolderIndex(EngineServices services, Preferences& preferences, Environment environment,
                WorkQueue& work, QObject* parent = nullptr);
    ~FolderIndex() override;

    // What loading the stored index gave: the folders, or why they could not be read (then none).
    struct StoredLoad {
        FolderIndexSnapshot::Shared folders;
        std::optional<std::string> error;
    };

    // Loads the stored index on the work queue, ahead of any read, then finds the places and
    // follows the drives; from now on places that appear are read. Once the stored folders are
    // in, `loaded` is called with what the load gave, then `indexLoaded` is emitted. Right after
    // the load, on the work queue, the on-device ranker goes over the stored folders of the
    // enabled places once; `rankerWarmed` follows.
    void start(std::function<void(const StoredLoad&)> loaded = {});
    // True once the stored index is in (see `start`); until then the index holds no folder.
    bool isLoaded() const { return loaded_; }
    // True when none of its steps on the shared pool is under way or undelivered.
    bool isSettled() const { return poolTasks_.idle(); }

    // --- Places (FolderIndexPlaces.cpp) ---

    // The places found, in their order; `placesChanged` follows every change.
    const std::vector<CloudRoot>& roots() const { return roots_; }
    // Replaces the places; a changed sequence restarts the place watcher.
    void setRoots(std::vector<CloudRoot> roots);
    // The stored local places whose drive is not mounted.
    const std::vector<CloudRoot>& unpluggedPlaces() const { return unplugged_; }
    std::vector<CloudRoot> enabledRoots() const;
    std::unordered_set<std::string> enabledRootIDs() const;
    // Finds the places anew; once started, places that appeared are read. `placesRefreshed`
    // follows.
    void refreshRoots();
    // Forgets the places that are not mounted (starting over).
    void forgetUnplugged() { unplugged_.clear(); }
    void restartPlacesWatcher();
    // Adds Documents and Desktop as local places (those not stored yet) and reads them into the
    // index.
    void addStartingPlaces();
    // The place watcher's report of folders of places that changed on disk: once no report came
    // for the debounce delay, those folders of the enabled places are read again (a place whose
    // own folder is reported, whole), without progress.
    void noteChangesOnDisk(const PlacesWatcher::Changes& changes);
    // The running place watcher; it is started off the main thread (a place on a slow mount can
    // take a while to answer), so it appears a moment after the places change.
    const PlacesWatcher* placesWatcher() const { return placesWatcher_.get(); }
    // The folders of the place `placeID` that the running place watcher could not watch; empty
    // when all are, while its watches are still being set up, and for a place not watched.
    // `placesWatchingChanged` follows every change.
    WatchGaps placeWatchGaps(const std::string& placeID) const;
    // The enabled places the folder cap cuts short, in the places' order, each with the number of
    // its folders the index holds (those nearest the top of the place; none for a place the cap
    // was used up before). `placesWatchingChanged` follows every change.
    const std::vector<IndexWork::CapCut>& capCuts() const { return capCuts_; }
    bool placeCutByCap(const std::string& placeID) const;
    // A local place at `path` (its trailing slashes dropped), named by its last component.
    static CloudRoot placeAt(const std::string& path, CloudProviderKind kind);

    // --- Folders (FolderIndex.cpp) ---

    // The index as it stands; valid until the next change (hold `snapshot()` to keep it).
    const FolderIndexSnapshot& folders() const { return *snapshot_; }
    // The index as it stands, to share: with the work queue, or to rank over while it changes.
    FolderIndexSnapshot::Shared snapshot() const { return snapshot_; }
    void setFolders(std::vector<IndexedFolder> folders);
    void setSnapshot(FolderIndexSnapshot::Shared folders);
    // The indexed folder with that id, or none.
    const IndexedFolder* folder(const std::string& id) const { return snapshot_->find(id); }
    // Changes the indexed folder with that id in memory (nothing when it is not indexed).
    void updateFolder(const std::string& id, const std::function<void(IndexedFolder&)>& change);
    void appendFolder(IndexedFolder folder);
    // Counts every change of the folders, so that what is made from them is remade only then.
    std::uint64_t foldersRevision() const { return foldersRevision_; }
    // The active folders in alphabetical order; sorted off the main thread, so it follows a change
    // of the folders or places a moment later, told by `foldersAZChanged`.
    const SharedFolders& foldersAZ() const { return foldersAZ_; }
    // The folders of `folders` whose place is among `enabled`, in index order; shared, not copied.
    static SharedFolders activeAmong(const FolderIndexSnapshot& folders,
                                     const std::unordered_set<std::string>& enabled);
    SharedFolders activeFolders() const { return activeAmong(*snapshot_, enabledRootIDs()); }
    const IndexState& indexState() const { return indexState_; }
    void setIndexState(IndexState state);
    // Reads every enabled place again, showing progress; no enabled place: the state is empty.
    void reindex();
    void reindexPlaces(const std::unordered_set<std::string>& placeIDs);
    // Reads again the given folders of the enabled place (and what lies below them), without
    // progress; the place's own folder among them reads the whole place.
    void rereadFolders(const std::string& placeID, const std::set<std::string>& folders);
    // Reads one place, keeping what the index holds already, showing progress.
    void indexRoot(const CloudRoot& place);
    // Reads every place again, on the work queue, when a stored folder is gone from disk.
    void reindexIfFoldersWentMissing(FolderIndexSnapshot::Shared stored);
    // Embeds anew, on the work queue, the folders whose vector was made by another model
    // (IndexWork::hasStaleVector), a batch at a time so that other work goes on
    // between batches; stores and publishes each batch (IndexWork::renewVectors).
    void renewStaleVectors();
    // Adds `terms` to the learned part of the folder's profile: stored on the work queue (after
    // any read of the index asked for before), then published. Learning from a filing ends here.
    void storeLearnedTerms(const std::string& folderID, const std::string& terms);
    // The same with the terms worked out by `terms` on the work queue, in the same step as they
    // are stored; none stores nothing.
    void storeLearnedTerms(const std::string& folderID,
                           std::function<std::optional<std::string>()> terms);

signals:
    void foldersChanged();
    // The places were replaced (also by the same ones).
    void placesChanged();
    // The A–Z list was sorted anew.
    void foldersAZChanged();
    void indexStateChanged();
    void placesWatchingChanged();
    // A read's rows were taken into the index: what is ranked over it is ranked again.
    void indexRead();
    // The places were found anew.
    void placesRefreshed();
    // The folder index is loaded and the on-device ranker has gone over it once.
    void rankerWarmed();
    // The stored index is in (see `start`).
    void indexLoaded();

private:
    // Runs `job()` on the shared pool, then `deliver(result)` on the main thread; counted by
    // `isSettled`.
    template <typename Job, typename Deliver>
    void runInBackground(Job job, Deliver deliver) {
        poolTasks_.run(this, std::move(job), std::move(deliver));
    }

    Preferences& settings() const { return preferences_; }
    std::vector<CloudRoot> allRoots() const;
    std::vector<CloudRoot> customCloudRootObjects() const;
    std::vector<CloudRoot> localRoots() const;
    std::vector<CloudRoot> unpluggedRoots() const;
    void watchDrives();
    // The folders whose mounts concern the places: every place's folder, stored or found, and the
    // folder cloud places are found in.
    std::vector<std::string> placeFolders() const;
    // Keeps what the current place watcher reported of a place's unwatched folders.
    void notePlaceWatchGaps(const std::string& placeID, WatchGaps gaps);

    // What one change did to the folders: the folders it took out (removed, or replaced by a
    // changed copy) and the folders it put in.
    struct FolderChange {
        std::unordered_set<const IndexedFolder*> gone;
        SharedFolders added;
    };
    // Sorts the A–Z list again for the current folders and places; with the change that made the
    // current folders from those the list shows, only that change is sorted in.
    void refreshFolderLists(std::optional<FolderChange> change = std::nullopt);
    // Takes in a new state of the folders; `placesMayChange` when folders came or went; `change`
    // when it is known what made `folders` from the state before.
    void publish(FolderIndexSnapshot::Shared folders, bool placesMayChange,
                 std::optional<FolderChange> change = std::nullopt);
    // Publishes the current folders with those replacements, as a known change.
    void publishReplacing(std::vector<FolderIndexSnapshot::Replacement> replacements);
    // Replaces the folders of the same id as `renewed` whose profile is still the one
    // `renewed` was made from, in one change.
    void takeRenewedVectors(std::vector<IndexedFolder> renewed);
    // A read of `places` with the settings it uses, taken now.
    IndexWork::PlaceRead placeRead(std::vector<CloudRoot> places) const;
    // Reports a read's progress as the index state, from the work queue.
    FolderIndexer::OnProgress progressReporter();
    void readPlaces(std::vector<CloudRoot> places, bool showProgress);
    // A read of some folders merged into the folders it was asked over (`base`), on the work
    // queue: the rows it removed go, its rows replace those of the same id where they stand and
    // the new ones are appended. `folders` is none when nothing differs.
    struct MergedRead {
        FolderIndexSnapshot::Shared base;
        FolderIndexSnapshot::Shared folders;
        FolderChange change;
    };
    static MergedRead mergeFolderRead(FolderIndexSnapshot::Shared base, const SharedFolders& rows,
                                      const std::unordered_set<std::string>& removedIDs);
    // A read of some folders as it comes back from the work queue.
    struct FolderReadDone {
        SharedFolders rows;
        std::unordered_set<std::string> removedIDs;
        MergedRead merged;
    };
    // Takes a read's rows into the index: its merge when the index did not change meanwhile, else
    // the rows merged again into the current folders. Nothing changes when nothing differs.
    void applyFolderRead(FolderReadDone done);
    // After a read's rows were taken in: the index state tells the folders' number (unless a
    // read that shows progress is under way and will tell it), and `indexRead` follows.
    void finishRead(bool showedProgress);
    // Recomputes which places the folder cap cuts short; tells when that changed.
    void refreshCutByCap();
    void renewVectors(std::vector<std::string> folderIDs);

    EngineServices services_;
    Preferences& preferences_;
    Environment environment_;
    WorkQueue& work_;
    PoolTasks poolTasks_;
    bool started_ = false;

    std::vector<CloudRoot> roots_;
    std::vector<CloudRoot> unplugged_;
    std::shared_ptr<PlacesWatcher> placesWatcher_;
    Freshness<int> placesWatcherStart_;
    std::unordered_map<std::string, WatchGaps> placeWatchGaps_;  // of the current place watcher
    std::vector<IndexWork::CapCut> capCuts_;
    PlacesWatcher::Changes pendingPlaceChanges_;
    std::vector<MountEntry> mounts_;  // the mount table as the drive monitor last left it
    std::optional<Scheduler::TaskID> placesDebounce_;

    FolderIndexSnapshot::Shared snapshot_ = FolderIndexSnapshot::none();
    std::uint64_t foldersRevision_ = 0;  // counts every change of `snapshot_`
    bool loaded_ = false;
    SharedFolders foldersAZ_;
    std::uint64_t foldersAZRevision_ = 0;  // the `foldersRevision_` `foldersAZ_` shows
    std::unordered_set<std::string> sortedPlaces_;  // the enabled places `foldersAZ_` holds
    Freshness<int> folderListSort_;
    IndexState indexState_;
};

}  // namespace qv
