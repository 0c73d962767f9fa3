/*
 * Reads folders from disk into rows, merges them with what the store already knows, and keeps
 * their profiles and vectors up to date. `readPlaces` walks the places first and takes the
 * database lock only to merge, store and prune. The functions that write to the store hold that
 * lock while they compare or change stored rows, so that another thread's changes are not
 * overwritten. Store errors are caught here: the caller gets the rows that were read, or an empty
 * result, instead of an exception.
 */
#include "controller/IndexWork.h"

#include <algorithm>
#include <exception>

#include "platform/FileChecks.h"
#include "platform/FileSystem.h"
#include "model/LearnedTerms.h"

namespace qv::IndexWork {
namespace {

// The stored rows by id (the first wins when an id repeats); empty when the read fails.
std::unordered_map<std::string, IndexedFolder> storedRows(Store& store) {
    std::unordered_map<std::string, IndexedFolder> byID;
    try {
        for (IndexedFolder& folder : store.allFolders()) byID.try_emplace(folder.id, std::move(folder));
    } catch (const std::exception&) {
        // Rows gathered before the failure are dropped, so the merge works with all stored rows or
        // with none.
        byID.clear();
    }
    return byID;
}

std::unordered_map<std::string, Store::FolderHistory> history(Store& store,
                                                              std::optional<TimePoint> since) {
    try {
        return store.filingHistory(since);
    } catch (const std::exception&) {
        // Without a history, folders that are not stored yet simply start with no past filings.
        return {};
    }
}

// A read row made consistent with what is known of the folder already.
void merge(IndexedFolder& row, const std::unordered_map<std::string, IndexedFolder>& stored,
           const std::unordered_map<std::string, Store::FolderHistory>& filings,
           const Embedder& embedder) {
    // The walk knows nothing of filings or learned terms, so storing its row as it is would wipe
    // them. For a stored folder they are carried over from the old row.
    if (const auto found = stored.find(row.id); found != stored.end()) {
        const IndexedFolder& old = found->second;
        row.lastFiledAt = old.lastFiledAt;
        row.filedCount = old.filedCount;
        row.keywords = old.keywords;
        std::string carried = LearnedTerms::carry(old.profile, row.profile);
        // Embedding again is needed only when carried terms changed the text; otherwise the vector
        // made during the walk still fits the profile.
        if (carried != row.profile) {
            // The text is embedded before it is moved into the row, because the move empties it.
            row.embedding = embedder.embed(carried);
            row.profile = std::move(carried);
        }
    } else if (const auto filed = filings.find(row.id); filed != filings.end()) {
        // A folder with no stored row, but with filings in the history, gets its count and last
        // date back from there.
        row.filedCount = filed->second.count;
        row.lastFiledAt = filed->second.last;
    }
}

}  // namespace

PlaceReadResult readPlaces(const PlaceRead& read, const Embedder& embedder, Database& database,
                           Store& store, const FolderIndexer::OnProgress& onProgress) {
    const FolderIndexer indexer(embedder, read.maxDepth, FolderIndexer::sampleSize, folderCap);
    // The slow walk runs before the lock is taken, so other users of the database do not wait for
    // it.
    FolderIndexer::Result walked = indexer.index(read.places, read.scopes, onProgress);

    PlaceReadResult result;
    for (const CloudRoot& place : read.places) {
        result.readIDs.insert(place.id);
        // Incomplete places are reported to the caller, and below they get no row of their own and
        // are not pruned.
        if (!walked.isComplete(place.id)) result.incompleteIDs.insert(place.id);
    }

    // Own rows of local places lead, the last local place first. A place that could not be read
    // completely gets none: its folder may not even have been listed.
    const FolderIndexer placeIndexer(embedder, placeFolderDepth, FolderIndexer::sampleSize,
                                     folderCap);
    std::vector<IndexedFolder> rows;
    // With local places A, B and C, of which B is incomplete, the own rows are C then A, followed
    // by everything the walk found.
    for (auto place = read.places.rbegin(); place != read.places.rend(); ++place) {
        if (place->kind == CloudProviderKind::local && !result.incompleteIDs.contains(place->id))
            rows.push_back(placeIndexer.placeFolder(*place));
    }
    rows.insert(rows.end(), std::make_move_iterator(walked.folders.begin()),
                std::make_move_iterator(walked.folders.end()));

    {
        // Held from reading the old rows to storing the merged ones. A filing counted in between
        // would otherwise be overwritten with the older count.
        const auto lock = database.lock();
        const auto stored = storedRows(store);
        const auto filings = history(store, read.learningSince);
        for (IndexedFolder& row : rows) merge(row, stored, filings, embedder);

        try {
            store.upsertFolders(rows);
        } catch (const std::exception&) {
            // The in-memory index is updated all the same; the next read stores again.
        }
        if (read.prune) {
            std::unordered_map<std::string, std::unordered_set<std::string>> idsByPlace;
            // `rows` includes the places' own rows, so these count as present and survive the
            // pruning.
            for (const IndexedFolder& row : rows) idsByPlace[row.rootID].insert(row.id);
            for (const CloudRoot& place : read.places) {
                // Folders that an incomplete walk did not reach may still exist; pruning by its
                // list would delete their rows and what was learned.
                if (result.incompleteIDs.contains(place.id)) continue;
                try {
                    // A completely read place without rows gets an empty set from `operator[]`, so
                    // none of its stored rows is kept.
                    store.pruneFoldersNotIn(idsByPlace[place.id], place.id);
                } catch (const std::exception&) {
                    // The next place is pruned all the same.
                }
            }
        }
    }
    // The merged rows are returned even when storing them failed.
    result.rows = std::move(rows);
    return result;
}

// Returns the row as stored, or none when the folder is unknown or the store fails. The lock
// covers both reading and writing, so terms added by two threads at once are both kept.
std::optional<IndexedFolder> addLearnedTerms(const std::string& folderID, std::string_view terms,
                                             const Embedder& embedder, Database& database,
                                             Store& store) {
    try {
        const auto lock = database.lock();
        std::optional<IndexedFolder> folder = store.folder(folderID);
        if (!folder) return std::nullopt;
        folder->profile = LearnedTerms::adding(terms, folder->profile);
        // Made from the new profile, so it has to follow the line above; text and vector must
        // always match.
        folder->embedding = embedder.embed(folder->profile);
        store.upsertFolder(*folder);
        return folder;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Judged by length alone: a stored vector of 512 numbers is stale when the embedder makes 384. A
// folder without a vector is not stale, and nothing is while the embedder is unavailable.
bool hasStaleVector(const IndexedFolder& folder, const Embedder& embedder) {
    return embedder.isAvailable() && folder.embedding &&
           !embedder.makesVectorsOfLength(folder.embedding->size());
}

std::vector<IndexedFolder> renewVectors(const std::vector<std::string>& folderIDs,
                                        const Embedder& embedder, Database& database,
                                        Store& store) {
    try {
        std::vector<IndexedFolder> embedded;
        for (const std::string& id : folderIDs) {
            std::optional<IndexedFolder> folder = store.folder(id);
            // Ids no longer stored and vectors that already fit are skipped, so calling this again
            // costs little.
            if (!folder || !hasStaleVector(*folder, embedder)) continue;
            // Embedding is slow, so it happens before the lock is taken; the second loop then
            // checks what changed in the meantime.
            folder->embedding = embedder.embed(folder->profile);
            embedded.push_back(std::move(*folder));
        }
        // Another thread may have stored the folder meanwhile: only its vector is replaced, and
        // only while its profile is still the one embedded.
        const auto lock = database.lock();
        std::vector<IndexedFolder> renewed;
        for (IndexedFolder& folder : embedded) {
            std::optional<IndexedFolder> stored = store.folder(folder.id);
            // A profile changed meanwhile would not match the vector made from the old text, so
            // that folder is left as it is.
            if (!stored || stored->profile != folder.profile) continue;
            // The vector goes into the freshly read row, which keeps filing counts that were
            // updated during the embedding.
            stored->embedding = std::move(folder.embedding);
            renewed.push_back(std::move(*stored));
        }
        store.upsertFolders(renewed);
        return renewed;
    } catch (const std::exception&) {
        return {};
    }
}

// True as soon as one folder is gone from a place that can itself be listed.
bool anyFolderMissing(const std::vector<StoredLocation>& folders) {
    std::unordered_map<std::string, bool> listable;
    for (const StoredLocation& folder : folders) {
        auto [entry, isNew] = listable.try_emplace(folder.rootID, false);
        // Each place is tried once and the answer kept for its other folders. When a place cannot
        // be listed, as with a drive that is not connected, its folders do not count as missing.
        if (isNew) entry->second = !folder.rootID.empty() && FileSystem::local()->canList(folder.rootID);
        if (entry->second && !FileChecks::exists(folder.path)) return true;
    }
    return false;
}

}  // namespace qv::IndexWork
