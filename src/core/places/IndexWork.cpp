#include "places/IndexWork.h"

#include <algorithm>
#include <exception>

#include "model/LearnedTerms.h"
#include "platform/FileChecks.h"
#include "platform/FileSystem.h"
#include "support/FailureLog.h"
#include "support/Path.h"

namespace qv::IndexWork {
namespace {

// The stored rows by id (the first wins when an id repeats); empty when the read fails.
std::unordered_map<std::string, IndexedFolder> storedRows(Store& store) {
    std::unordered_map<std::string, IndexedFolder> byID;
    try {
        for (IndexedFolder& folder : store.allFolders()) byID.try_emplace(folder.id, std::move(folder));
    } catch (const std::exception& error) {
        logFailure("Couldn't read the stored folders to merge a read with them", error);
        byID.clear();
    }
    return byID;
}

// The stored rows of the given rows' ids; those that cannot be read count as not stored.
std::unordered_map<std::string, IndexedFolder> storedRows(Store& store,
                                                          const std::vector<IndexedFolder>& rows) {
    std::unordered_map<std::string, IndexedFolder> byID;
    for (const IndexedFolder& row : rows) {
        try {
            if (std::optional<IndexedFolder> stored = store.folder(row.id))
                byID.try_emplace(row.id, std::move(*stored));
        } catch (const std::exception& error) {
            // As not stored: the row keeps what the read made.
            logFailure("Couldn't read a stored folder to merge a read with it", error);
        }
    }
    return byID;
}

std::unordered_map<std::string, Store::FolderHistory> history(Store& store,
                                                              std::optional<TimePoint> since) {
    try {
        return store.filingHistory(since);
    } catch (const std::exception& error) {
        logFailure("Couldn't read the filing history for the counts of new folders", error);
        return {};
    }
}

// The ids of the place's stored rows, below `inside` when given; none when the read fails.
std::unordered_set<std::string> storedIDs(Store& store, const std::string& placeID,
                                          const std::string& inside = {}) {
    try {
        std::vector<std::string> ids = store.folderIDs(placeID, inside);
        return {std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end())};
    } catch (const std::exception& error) {
        logFailure("Couldn't read which folders of a place are stored; none is removed", error);
        return {};
    }
}

// A read row made consistent with what is known of the folder already.
void merge(IndexedFolder& row, const std::unordered_map<std::string, IndexedFolder>& stored,
           const std::unordered_map<std::string, Store::FolderHistory>& filings,
           const Embedder& embedder) {
    if (const auto found = stored.find(row.id); found != stored.end()) {
        const IndexedFolder& old = found->second;
        row.lastFiledAt = old.lastFiledAt;
        row.filedCount = old.filedCount;
        row.keywords = old.keywords;
        std::string carried = LearnedTerms::carry(old.profile, row.profile);
        if (carried != row.profile) {
            row.embedding = embedder.embed(carried);
            row.profile = std::move(carried);
        }
    } else if (const auto filed = filings.find(row.id); filed != filings.end()) {
        row.filedCount = filed->second.count;
        row.lastFiledAt = filed->second.last;
    }
}

// The stored rows of a place found gone: those stored when the read began (`before`) that it did
// not find, except below a folder it could not list. None when the read cannot tell: the place's
// folder could not be listed, or the cap cut it short.
std::vector<std::string> goneRows(const std::unordered_set<std::string>& before,
                                  const std::vector<IndexedFolder>& rows,
                                  const FolderIndexer::PlaceReport& report) {
    if (!report.listed || report.cutByCap) return {};
    std::unordered_set<std::string> found;
    for (const IndexedFolder& row : rows) {
        if (row.rootID == report.rootID) found.insert(row.id);
    }
    std::vector<std::string> gone;
    for (const std::string& id : before) {
        if (found.contains(id)) continue;
        const bool belowUnread =
            std::any_of(report.unreadFolders.begin(), report.unreadFolders.end(),
                        [&](const std::string& folder) { return Path::isInside(id, folder); });
        if (!belowUnread) gone.push_back(id);
    }
    return gone;
}

// Removes the rows found gone; the ids removed (none when the database fails).
std::unordered_set<std::string> removeRows(Store& store, const std::vector<std::string>& gone) {
    try {
        store.removeFolders(gone);
        return {gone.begin(), gone.end()};
    } catch (const std::exception& error) {
        logFailure("Couldn't remove the stored folders found gone; the next read removes them",
                   error);
        return {};
    }
}

// Stores the merged rows; the in-memory index is updated all the same when it fails, and the next
// read stores them again.
void storeRows(Store& store, const std::vector<IndexedFolder>& rows) {
    try {
        store.upsertFolders(rows);
    } catch (const std::exception& error) {
        logFailure("Couldn't store the folders read; the next read stores them", error);
    }
}

}  // namespace

PlaceReadResult readPlaces(const PlaceRead& read, const Embedder& embedder, Database& database,
                           Store& store, const FolderIndexer::OnProgress& onProgress) {
    // What was stored before the walk: a row stored while it runs (a folder made meanwhile) is
    // not the walk's to remove.
    std::unordered_map<std::string, std::unordered_set<std::string>> before;
    if (read.prune) {
        for (const CloudRoot& place : read.places) before[place.id] = storedIDs(store, place.id);
    }

    const FolderIndexer indexer(embedder, read.maxDepth, FolderIndexer::sampleSize, folderCap);
    FolderIndexer::Result walked = indexer.index(read.places, read.scopes, onProgress);

    PlaceReadResult result;
    for (const CloudRoot& place : read.places) result.readIDs.insert(place.id);

    // Own rows of local places lead, the last local place first. A place whose folder could not
    // be listed gets none.
    const FolderIndexer placeIndexer(embedder, placeFolderDepth, FolderIndexer::sampleSize,
                                     folderCap);
    std::vector<IndexedFolder> rows;
    for (std::size_t i = read.places.size(); i-- > 0;) {
        const CloudRoot& place = read.places[i];
        if (place.kind == CloudProviderKind::local && walked.places[i].listed)
            rows.push_back(placeIndexer.placeFolder(place));
    }
    rows.insert(rows.end(), std::make_move_iterator(walked.folders.begin()),
                std::make_move_iterator(walked.folders.end()));

    {
        const auto lock = database.lock();
        const auto stored = storedRows(store);
        const auto filings = history(store, read.learningSince);
        for (IndexedFolder& row : rows) merge(row, stored, filings, embedder);
        storeRows(store, rows);
        if (read.prune) {
            std::vector<std::string> gone;
            for (const FolderIndexer::PlaceReport& report : walked.places) {
                const std::vector<std::string> ofPlace =
                    goneRows(before[report.rootID], rows, report);
                gone.insert(gone.end(), ofPlace.begin(), ofPlace.end());
            }
            result.removedIDs = removeRows(store, gone);
        }
        if (rows.size() + result.removedIDs.size() >= largeWrite) database.checkpoint();
    }
    result.rows = std::move(rows);
    return result;
}

PlaceReadResult readFolders(const FolderRead& read, const Embedder& embedder, Database& database,
                            Store& store) {
    std::unordered_set<std::string> before;
    for (const std::string& folder : read.folders)
        before.merge(storedIDs(store, read.place.id, folder));

    const FolderIndexer indexer(embedder, read.maxDepth, FolderIndexer::sampleSize, folderCap);
    FolderIndexer::Result walked = indexer.indexFolders(read.place, read.folders, read.budget);

    PlaceReadResult result;
    result.readIDs.insert(read.place.id);
    std::vector<IndexedFolder> rows = std::move(walked.folders);
    {
        const auto lock = database.lock();
        const auto stored = storedRows(store, rows);
        const auto filings = history(store, read.learningSince);
        for (IndexedFolder& row : rows) merge(row, stored, filings, embedder);
        storeRows(store, rows);
        result.removedIDs = removeRows(store, goneRows(before, rows, walked.places.front()));
        if (rows.size() + result.removedIDs.size() >= largeWrite) database.checkpoint();
    }
    result.rows = std::move(rows);
    return result;
}

std::vector<CapCut> placesCutByCap(FolderList folders, const std::vector<CloudRoot>& enabled,
                                   std::size_t cap) {
    std::unordered_map<std::string, std::size_t> below;
    for (const IndexedFolder& folder : folders) {
        if (folder.depth >= 1) ++below[folder.rootID];
    }
    std::vector<CapCut> cut;
    std::size_t counted = 0;
    for (const CloudRoot& place : enabled) {
        const auto found = below.find(place.id);
        const std::size_t held = found != below.end() ? found->second : 0;
        counted += held;
        if (counted >= cap) cut.push_back(CapCut{place.id, held});
    }
    return cut;
}

std::optional<IndexedFolder> addLearnedTerms(const std::string& folderID, std::string_view terms,
                                             const Embedder& embedder, Database& database,
                                             Store& store) {
    try {
        const auto lock = database.lock();
        std::optional<IndexedFolder> folder = store.folder(folderID);
        if (!folder) return std::nullopt;
        folder->profile = LearnedTerms::adding(terms, folder->profile);
        folder->embedding = embedder.embed(folder->profile);
        store.upsertFolder(*folder);
        return folder;
    } catch (const std::exception& error) {
        logFailure("Couldn't store the words a filing taught a folder", error);
        return std::nullopt;
    }
}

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
            if (!folder || !hasStaleVector(*folder, embedder)) continue;
            folder->embedding = embedder.embed(folder->profile);
            embedded.push_back(std::move(*folder));
        }
        // Another thread may have stored the folder meanwhile: only its vector is replaced, and
        // only while its profile is still the one embedded.
        const auto lock = database.lock();
        std::vector<IndexedFolder> renewed;
        for (IndexedFolder& folder : embedded) {
            std::optional<IndexedFolder> stored = store.folder(folder.id);
            if (!stored || stored->profile != folder.profile) continue;
            stored->embedding = std::move(folder.embedding);
            renewed.push_back(std::move(*stored));
        }
        store.upsertFolders(renewed);
        return renewed;
    } catch (const std::exception& error) {
        logFailure("Couldn't renew the meaning of stored folders", error);
        return {};
    }
}

bool anyFolderMissing(const std::vector<StoredLocation>& folders) {
    std::unordered_map<std::string, bool> listable;
    for (const StoredLocation& folder : folders) {
        auto [entry, isNew] = listable.try_emplace(folder.rootID, false);
        if (isNew) entry->second = !folder.rootID.empty() && FileSystem::local()->canList(folder.rootID);
        if (entry->second && !FileChecks::exists(folder.path)) return true;
    }
    return false;
}

}  // namespace qv::IndexWork
