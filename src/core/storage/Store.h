#pragma once
// Every SQL statement of the application: the folder index, the filing history, the words of each
// filing, what was suggested for each filing, the filings under way that a shrunk copy stands in
// for, what each zip has had unpacked, and the two resets. Turns the model values into rows
// and back with fixed encodings:
// - times are REAL seconds since 1970-01-01 UTC, with fractions;
// - a vector is a blob of little-endian 32-bit floats without header; an absent vector is NULL,
//   and NULL or a zero-length blob reads back as absent (an empty vector is written as a
//   zero-length blob, so it too reads back absent);
// - keywords are one text joined by "\n"; a filing's word set is one text, sorted by code point
//   and joined by single spaces; a filing action is "filed" or "undone" (any other text reads as
//   filed); a Boolean is 1 or 0.
//
// Errors: every operation passes the database's DBError on unchanged, unless it says otherwise.
// Thread safety: any thread. Single operations are ordered by the database's lock; the
// transactions (`appendEvent`, `upsertFolders`, `removeFolders`, `forgetLearned`) hold that lock
// from BEGIN to COMMIT or ROLLBACK, so no statement of another thread lands inside them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/FilingEvent.h"
#include "model/IndexedFolder.h"
#include "storage/Database.h"
#include "support/Clock.h"

namespace qv {

class Store final {
public:
    // Filings into one folder: how many, and the time of the latest.
    struct FolderHistory {
        std::int64_t count = 0;
        TimePoint last;
        bool operator==(const FolderHistory&) const = default;
    };

    // One filing that taught something, as stored: the destination folder, the file's name before
    // it was filed, and the document's words when a word text was stored for it (a stored empty
    // text counts as none).
    struct FilingWords {
        std::string folderID;
        std::string sourceName;
        std::optional<std::set<std::string>> words;
        bool operator==(const FilingWords&) const = default;
    };

    // Over the sure guesses of stored filings: how many named the folder the document went to
    // (`right`) and how many there are (`sure`).
    struct GuessRecord {
        std::int64_t right = 0;
        std::int64_t sure = 0;
        bool operator==(const GuessRecord&) const = default;
    };

    // A shrunk copy filed in place of the caught file: noted before the copy is moved and cleared
    // once the original is in the trash, so that a start after a crash in between can finish
    // the step (the copy was filed: the original goes to the trash) or drop it (it was not).
    struct StandIn {
        std::string copy;            // where the copy lay before it was filed
        std::string original;        // the caught file
        std::string recordedOrigin;  // what the filing records as the file's origin
        TimePoint notedAt;
        bool operator==(const StandIn&) const = default;
    };

    // The store over `db`, whose schema holds the store's tables of work under way too (the
    // filings a shrunk copy stands in for, the unpackings of zips).
    explicit Store(std::shared_ptr<Database> db);

    // The database file's path: $XDG_DATA_HOME (else ~/.local/share), then "Quorvantel", then
    // "index.sqlite". Creates the "Quorvantel" folder with any missing parents; a failure to
    // create it is ignored (opening the database there then fails). Never throws.
    static std::string defaultDatabaseURL();

    // --- Filing history ---

    // Stores the event, and with it (in one transaction) the identity of the item it moved
    // when given; an event whose id is already stored replaces that row (and its identity).
    void appendEvent(const FilingEvent& event,
                     const std::optional<ItemIdentity>& moved = std::nullopt);
    // True when an event with the id is stored.
    bool hasEvent(const std::string& eventID);
    // The identity stored with the event; absent for an event stored without one (histories
    // written before identities were kept, put-backs) and for an unknown id.
    std::optional<ItemIdentity> movedItem(const std::string& eventID);
    // Counts one filing into the folder at the given time. An unknown folder id changes nothing.
    void recordFiling(const std::string& folderID, TimePoint at);
    // The newest `limit` events, newest first; of events at the same moment, the later recorded.
    std::vector<FilingEvent> recentEvents(std::int64_t limit);
    // The number of stored events with the action.
    std::int64_t eventCount(FilingAction action);
    // Per destination folder, the filed events at or after `since` (all when absent): their
    // count and the latest time. Put-backs are not subtracted.
    std::unordered_map<std::string, FolderHistory> filingHistory(std::optional<TimePoint> since);

    // True when a filing of an item recorded as coming from `originalPath` is stored at or
    // after `since`.
    bool hasFilingFrom(const std::string& originalPath, TimePoint since);

    // --- Filings under way ---

    // Notes the step (replacing a note for the same copy).
    void noteStandIn(const StandIn& standIn);
    // Every note left, oldest first.
    std::vector<StandIn> standIns();
    // Removes the note of the copy.
    void clearStandIn(const std::string& copy);

    // --- Zips unpacked in parts ---

    // Records that the zip at `zip`, as `stamp` tells its version, is being unpacked through the
    // work folder `workFolder`, whose items are filed from there; notes of the zip with another
    // stamp are removed.
    void noteUnpacking(const std::string& zip, const std::string& stamp,
                       const std::string& workFolder);
    // The names of the items filed from the work folders noted for the zip with that stamp.
    std::set<std::string> unpackedItems(const std::string& zip, const std::string& stamp);
    // Removes every note of the zip.
    void forgetUnpacking(const std::string& zip);

    // --- Folder index ---

    // Inserts the folder, or updates a stored one's indexed columns (root id, path, name,
    // display path, depth, file count, profile, vector); a stored folder keeps its last-filed
    // time, filing count and keywords whatever the given value holds.
    void upsertFolder(const IndexedFolder& folder);
    // `upsertFolder` for each folder in one transaction: all are stored or none. On a failure
    // the transaction is rolled back and the failure is thrown.
    void upsertFolders(const std::vector<IndexedFolder>& folders);
    // Replaces the folder's keywords.
    void setKeywords(const std::vector<std::string>& keywords, const std::string& folderID);
    // Every stored folder, in the table's scan order.
    std::vector<IndexedFolder> allFolders();
    // The same folders in the same order, each handed to `take` as it is read (outside the
    // database's lock), for a caller that keeps them in a form of its own: the whole list is
    // never held twice. Throws as `allFolders` does, after handing over the folders read before.
    void eachFolder(const std::function<void(IndexedFolder)>& take);
    // The stored folder with the id, or absent.
    std::optional<IndexedFolder> folder(const std::string& id);
    // Deletes the stored folders of place `rootID` whose ids are not in `keep`, one by one and
    // outside a transaction: a failing delete throws and leaves the earlier deletes done.
    // Folders of other places are never touched.
    void pruneFoldersNotIn(const std::unordered_set<std::string>& keep, const std::string& rootID);
    // The ids of the stored folders of place `rootID`; with `inside`, only of those whose path is
    // `inside` or lies below it (plain string comparison).
    std::vector<std::string> folderIDs(const std::string& rootID, const std::string& inside = {});
    // Deletes the stored folders with these ids, in one transaction: all or none. On a failure
    // the transaction is rolled back and the failure is thrown.
    void removeFolders(const std::vector<std::string>& ids);
    // Splits a stored keywords text at line feeds, trims the white space within a line
    // (Text::trimmedBlanks: tabs and every kind of space) from each piece and drops empty pieces;
    // order and repeats are kept. Never throws.
    static std::vector<std::string> decodeKeywords(std::string_view text);

    // --- Learning ---

    // Stores the word set of a filing (replacing an earlier one for the event).
    void recordFilingWords(const std::string& eventID, const std::set<std::string>& words);
    // Every filing at or after `since` (all when absent) that no later put-back of the same file
    // name from the same folder undid, with its stored words. Which words stand in for a filing
    // without any is the keyword rules' choice (KeywordProposals::filings).
    std::vector<FilingWords> filingWords(std::optional<TimePoint> since);
    // Records which folder was suggested first for the filing, and whether it was judged sure.
    void recordGuess(const std::string& eventID, const std::string& folderID, bool sure);
    // (0, 0) on an empty database.
    GuessRecord guessRecord();

    // --- Resets ---

    // One transaction: clears every stored folder's keywords, filing count and last-filed time,
    // upserts the given (already reset) folders, and empties the guesses and filing words. The
    // filing history stays. On a failure nothing of it remains and the failure is thrown.
    void forgetLearned(const std::vector<IndexedFolder>& folders);
    // Empties every table but the notes of filings under way, each delete committed on its own;
    // a failure leaves the earlier deletes done.
    void clearEverything();

private:
    // Runs `body` between BEGIN and COMMIT under the database's lock; rolls back and rethrows
    // when the body or the COMMIT fails.
    template <typename Body>
    void inTransaction(Body&& body);

    std::shared_ptr<Database> db_;
};

}  // namespace qv
