#pragma once
// The work-queue side of keeping the folder index: reading places into rows merged with what the
// database holds, storing them, removing rows of folders that are gone, storing learned terms, and
// the start-up check for stored folders that went missing. Every function runs on the
// application's work queue and blocks while it works.
//
// The stored profiles have one writer at a time: a read merges with the stored rows and stores
// its result while it holds the database's lock, and learned terms are added to the stored
// profile under the same lock, so neither can store a profile older than one the other stored.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/CloudRoot.h"
#include "model/FolderList.h"
#include "model/FolderRules.h"
#include "model/IndexedFolder.h"
#include "places/FolderIndexer.h"
#include "storage/Database.h"
#include "storage/Store.h"
#include "support/Clock.h"
#include "text/Embedder.h"

namespace qv::IndexWork {

// Limits of every read.
inline constexpr std::size_t folderCap = FolderRules::folderCap;
inline constexpr int placeFolderDepth = 6;
// A write of this many rows or more is a large one: the database's log is emptied after it.
inline constexpr std::size_t largeWrite = 1000;

// One read, with the settings taken on the main thread when it was asked for.
struct PlaceRead {
    std::vector<CloudRoot> places;
    int maxDepth = 6;
    std::unordered_map<std::string, std::vector<std::string>> scopes;
    std::optional<TimePoint> learningSince;
    // Remove the stored rows of each place that this read found gone.
    bool prune = true;
};

// One read of the folders of a place that changed on disk, and of what lies below them.
struct FolderRead {
    CloudRoot place;
    // Folders inside the place, none inside another.
    std::vector<std::string> folders;
    int maxDepth = 6;
    std::optional<TimePoint> learningSince;
    // The most rows the read may make: the folder cap less the folders the index holds outside
    // these folders.
    std::size_t budget = folderCap;
};

struct PlaceReadResult {
    // The rows of the read, merged with the stored rows; local places' own rows first.
    std::vector<IndexedFolder> rows;
    // The ids of the places read.
    std::unordered_set<std::string> readIDs;
    // The stored rows the read removed: folders it found gone. Rows it neither found nor removed
    // (below a folder it could not list, of a place the cap cut short or that could not be
    // listed, or stored by someone else while it read) stay as they are.
    std::unordered_set<std::string> removedIDs;
};

// Reads the places (progress through `onProgress`, on this thread), adds the own row of each
// local place whose folder could be listed, carries each row's learned terms, filing counts, last
// filing time and keywords over from its stored row (rows seen for the first time take their
// counts from the filing history since `learningSince`), stores the rows and, when asked, removes
// the stored rows of folders that are gone: of each place whose folder was listed and that the
// cap did not cut short, the rows stored when the read began that it did not find, except those
// below a folder it could not list. Database failures are logged (support/FailureLog.h) and
// otherwise ignored: a failed read counts as nothing stored, a failed store or removal leaves that
// step undone. Never throws.
PlaceReadResult readPlaces(const PlaceRead& read, const Embedder& embedder, Database& database,
                           Store& store, const FolderIndexer::OnProgress& onProgress);

// The same for the changed folders of one place: reads them and what lies below them, merges and
// stores the rows, and removes the stored rows below them that the read found gone (by the same
// rules). Costs in proportion to the folders read, not to the place or the index. Never throws.
PlaceReadResult readFolders(const FolderRead& read, const Embedder& embedder, Database& database,
                            Store& store);

// A place the folder cap cut short, and how many of its folders the index holds (none for a
// place the read never reached).
struct CapCut {
    std::string placeID;
    std::size_t indexed = 0;
    bool operator==(const CapCut&) const = default;
};

// The places of `enabled` that the folder cap cuts short, as the index `folders` holds them, in
// the order given: counting the folders below the places (depth 1 or more) place by place, the
// place at which the count reaches `cap` and every later one. None while the count stays below.
std::vector<CapCut> placesCutByCap(FolderList folders, const std::vector<CloudRoot>& enabled,
                                   std::size_t cap = folderCap);

// Adds `terms` as the newest learned group to the stored profile of the folder, embeds the new
// profile and stores it, reading and writing under the database's lock. Returns the stored
// folder, or nothing when no folder with that id is stored or the database fails.
std::optional<IndexedFolder> addLearnedTerms(const std::string& folderID, std::string_view terms,
                                             const Embedder& embedder, Database& database,
                                             Store& store);

// True when the folder has a vector of a length the embedder does not make (made by an earlier
// model, it compares as nothing with today's). A folder without a vector is not stale (its text
// held no word the model knows), nor is any folder without a model.
bool hasStaleVector(const IndexedFolder& folder, const Embedder& embedder);

// Embeds anew the stored profile of each folder of `folderIDs` that `hasStaleVector` and stores
// it. The profile is embedded outside the database's lock and stored
// under it only when the stored profile is still the one embedded; learned terms, counts, last
// filing time and keywords stay as stored. Returns the folders stored; nothing without a model or
// when the database fails. Never throws.
std::vector<IndexedFolder> renewVectors(const std::vector<std::string>& folderIDs,
                                        const Embedder& embedder, Database& database, Store& store);

// One stored folder for the missing-folder check: its path and its place's id.
struct StoredLocation {
    std::string path;
    std::string rootID;
};

// True at the first folder that is missing: nothing exists at its path while its place (whose id
// is its path) can be listed. Each place is listed at most once; folders of places that cannot
// be listed (an unplugged drive, a place id of "") never count.
bool anyFolderMissing(const std::vector<StoredLocation>& folders);

}  // namespace qv::IndexWork
