/*
 * Runs the store's SQL through one shared Database: model values are encoded into positional
 * parameters, and small reader functions copy result rows back into model values. Folder writes
 * share `folderValues` and one upsert statement, and folder reads share one column list and
 * `readFolder`, so each pair has to agree on column order. The words, guesses and moved-item
 * identities are tied to events by event id, while unpacked items are found by matching the
 * original path of events against noted work folders. Work that has to land as a unit goes through
 * `inTransaction`, which keeps the database's lock for the whole span.
 */
#include "storage/Store.h"

#include <bit>
#include <cstring>
#include <functional>
#include <span>
#include <iterator>
#include <string>

#include "platform/FileSystem.h"
#include "storage/EpochSeconds.h"
#include "support/Path.h"
#include "support/ProductNames.h"
#include "support/Text.h"
#include "support/XdgFolders.h"

namespace qv {
namespace {

using Value = Database::Value;
using Row = Database::Row;

// The columns `readFolder` reads, then the row's rowid (column 12), which it does not.
constexpr const char* folderColumns =
    "SELECT id,root_id,path,name,display_path,depth,file_count,profile,embedding,last_filed_at,"
    "filed_count,keywords,rowid FROM folders";
// Counted from zero, like the indexes in `readFolder`. A column added to the list ahead of rowid
// moves this number too, and `eachFolder` would otherwise page by the wrong value.
constexpr int folderRowID = 12;

// Inserts a folder, or updates the indexed columns of a stored one; the filing count, last-filed
// time and keywords of a stored folder stay as they are.
constexpr const char* upsertFolderStatement =
    "INSERT INTO folders\n"
    "  (id, root_id, path, name, display_path, depth, file_count, profile, embedding, "
    "last_filed_at, filed_count, keywords)\n"
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "  root_id=excluded.root_id, path=excluded.path, name=excluded.name,\n"
    "  display_path=excluded.display_path, depth=excluded.depth,\n"
    "  file_count=excluded.file_count, profile=excluded.profile,\n"
    "  embedding=excluded.embedding";

// Absent and empty stay distinct on the way out: an absent vector gives NULL, an empty one a
// zero-length blob. The size guard keeps memcpy away from the null pointer an empty vector may
// return from data().
Value encodeVector(const std::optional<std::vector<float>>& vector) {
    if (!vector) return Value();
    Database::Blob bytes(vector->size() * sizeof(float));
    if (!bytes.empty()) std::memcpy(bytes.data(), vector->data(), bytes.size());
    // The stored order is little-endian on every machine, so a big-endian host reverses each group
    // of four bytes: 1.0f, there 3F 80 00 00, is stored as 00 00 80 3F.
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t at = 0; at < bytes.size(); at += 4) {
            std::swap(bytes[at], bytes[at + 3]);
            std::swap(bytes[at + 1], bytes[at + 2]);
        }
    }
    return Value(std::move(bytes));
}

// Copies the bytes out instead of viewing them as floats, since a blob's address need not be
// aligned for float and its memory belongs to the row. Bytes left over after the last whole float
// are dropped: 10 bytes give two floats.
std::optional<std::vector<float>> decodeVector(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    std::vector<float> vector(bytes.size() / sizeof(float));
    if (!vector.empty()) std::memcpy(vector.data(), bytes.data(), vector.size() * sizeof(float));
    if constexpr (std::endian::native == std::endian::big) {
        auto* swapped = reinterpret_cast<std::uint8_t*>(vector.data());
        for (std::size_t at = 0; at + 3 < vector.size() * sizeof(float); at += 4) {
            std::swap(swapped[at], swapped[at + 3]);
            std::swap(swapped[at + 1], swapped[at + 2]);
        }
    }
    return vector;
}

std::string encodeKeywords(const std::vector<std::string>& keywords) {
    return Text::joined(keywords, "\n");
}

// The reverse of `splitAtSpaces`, provided no word contains a space, as such a word would come
// back as several. An empty set gives an empty text, which `filingWords` reports as no words at
// all.
std::string encodeWords(const std::set<std::string>& words) {
    // A std::set of UTF-8 strings is already in code-point order.
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

// Each round takes the piece up to the next space or the end of the text, and empty pieces are
// skipped. For "a  b" the pieces are [0,1), the empty [2,2) and [3,4), giving "a" and "b"; start
// then becomes 5, past the size of 4, and the loop ends.
std::set<std::string> splitAtSpaces(std::string_view text) {
    std::set<std::string> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) words.emplace(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The same text is written to the action column and bound in the queries that filter on it, so a
// changed raw value would no longer match the rows already stored.
std::string actionText(FilingAction action) {
    return std::string(rawValue(action));
}

// The twelve values of `upsertFolderStatement`, in column order.
std::vector<Value> folderValues(const IndexedFolder& folder) {
    // Left as the default value, this is stored as NULL, the form `readFolder` turns back into an
    // absent time.
    Value lastFiled;
    if (folder.lastFiledAt) lastFiled = Value(EpochSeconds::fromTime(*folder.lastFiledAt));
    // Binding is by position, so the order here has to follow the column list of the statement.
    // The last three values take effect just when the row is new, because the conflict branch does
    // not assign them.
    return {folder.id,        folder.rootID,      folder.path,
            folder.name,      folder.displayPath, folder.depth,
            folder.fileCount, folder.profile,     encodeVector(folder.embedding),
            lastFiled,        folder.filedCount,  encodeKeywords(folder.keywords)};
}

// The indexes follow the order of `folderColumns`, so the two have to change together. Both the
// paged read and the lookup by id come through here.
IndexedFolder readFolder(const Row& row) {
    IndexedFolder folder;
    folder.id = row.text(0);
    folder.rootID = row.text(1);
    folder.path = row.text(2);
    folder.name = row.text(3);
    folder.displayPath = row.text(4);
    folder.depth = row.integer(5);
    folder.fileCount = row.integer(6);
    folder.profile = row.text(7);
    folder.embedding = decodeVector(row.blobView(8));
    if (const auto time = row.optDouble(9)) folder.lastFiledAt = EpochSeconds::toTime(*time);
    folder.filedCount = row.integer(10);
    folder.keywords = Store::decodeKeywords(row.text(11));
    return folder;
}

FilingEvent readEvent(const Row& row) {
    FilingEvent event;
    event.id = row.text(0);
    event.timestamp = EpochSeconds::toTime(row.doubleValue(1));
    event.sourceName = row.text(2);
    event.destinationFolderID = row.text(3);
    event.destinationPath = row.text(4);
    event.movedToPath = row.text(5);
    event.originalPath = row.text(6);
    // The fallback applies to reading alone: a row with an unknown action text is returned as
    // filed, yet the queries that compare the stored text with "filed" do not count it.
    event.action = fromRawValue<FilingAction>(row.text(7)).value_or(FilingAction::filed);
    return event;
}

// Lets one SQL text serve both cases: without a limit the queries compare ts >= 0.0, which admits
// events from 1970-01-01 UTC onwards.
double sinceTime(const std::optional<TimePoint>& since) {
    return since ? EpochSeconds::fromTime(*since) : 0.0;
}

}  // namespace

Store::Store(std::shared_ptr<Database> db) : db_(std::move(db)) {}

std::string Store::defaultDatabaseURL() {
    const std::string folder = Path::appending(XdgFolders::dataHome(), ProductNames::onDisk);
    FileSystem::local()->makeFolders(folder);
    return Path::appending(folder, "index.sqlite");
}

// Calls must not be nested, since SQLite refuses a BEGIN inside an open transaction. The body runs
// its statements on the thread that already holds the lock, so that lock has to admit its holder
// again.
template <typename Body>
void Store::inTransaction(Body&& body) {
    // Held from BEGIN to COMMIT or ROLLBACK: another thread's statement inside this span would
    // become part of the transaction or make its BEGIN fail.
    const auto held = db_->lock();
    // Stays outside the try block: when BEGIN itself fails, this call has opened no transaction
    // and there is nothing to roll back.
    db_->exec("BEGIN");
    try {
        body();
        // Inside the try block because a failed COMMIT can leave the transaction open; without the
        // rollback the next BEGIN on this connection would fail.
        db_->exec("COMMIT");
    } catch (...) {
        try {
            db_->exec("ROLLBACK");
        } catch (const Database::DBError&) {
            // The failure that caused the rollback is the one to report.
        }
        // Rethrows the exception of the outer handler, whatever its type, since the one from a
        // failed ROLLBACK has already been handled by then.
        throw;
    }
}

// --- Filing history ---

void Store::appendEvent(const FilingEvent& event, const std::optional<ItemIdentity>& moved) {
    inTransaction([&] {
        db_->run(
            "INSERT OR REPLACE INTO events\n"
            "  (id, ts, source_name, dest_folder_id, dest_path, moved_to_path, original_path, "
            "action)\n"
            "VALUES (?,?,?,?,?,?,?,?)",
            {event.id, EpochSeconds::fromTime(event.timestamp), event.sourceName,
             event.destinationFolderID, event.destinationPath, event.movedToPath,
             event.originalPath, actionText(event.action)});
        // Runs even when no identity is given: an event that replaces an earlier one with the same
        // id must not inherit the identity stored for it.
        db_->run("DELETE FROM filed_items WHERE event_id=?", {event.id});
        if (moved) {
            // SQLite integers are signed: the two numbers are kept as their bit patterns.
            db_->run("INSERT INTO filed_items (event_id, device, inode, size) VALUES (?,?,?,?)",
                     {event.id, static_cast<std::int64_t>(moved->device),
                      static_cast<std::int64_t>(moved->inode), moved->size});
        }
    });
}

bool Store::hasEvent(const std::string& eventID) {
    return !db_->query("SELECT 1 FROM events WHERE id=?", {eventID},
                       [](const Row& row) { return row.integer(0); })
                .empty();
}

std::optional<ItemIdentity> Store::movedItem(const std::string& eventID) {
    const auto found = db_->query(
        "SELECT device, inode, size FROM filed_items WHERE event_id=?", {eventID},
        [](const Row& row) {
            // Undoes the signed casts of `appendEvent`. A device number of 2^64-1 is stored as -1
            // and comes back here as 2^64-1.
            return ItemIdentity{static_cast<std::uint64_t>(row.integer(0)),
                                static_cast<std::uint64_t>(row.integer(1)), row.integer(2)};
        });
    if (found.empty()) return std::nullopt;
    return found.front();
}

// The count is raised inside the statement, so filings from two threads are both counted. The time
// is overwritten with `at` even if the stored one is later. The event row is separate and is
// written by `appendEvent`.
void Store::recordFiling(const std::string& folderID, TimePoint at) {
    db_->run("UPDATE folders SET last_filed_at=?, filed_count=filed_count+1 WHERE id=?",
             {EpochSeconds::fromTime(at), folderID});
}

// The rowid settles ties between equal times, putting the higher one first. SQLite reads a
// negative limit as no limit.
std::vector<FilingEvent> Store::recentEvents(std::int64_t limit) {
    return db_->query(
        "SELECT id,ts,source_name,dest_folder_id,dest_path,moved_to_path,original_path,action "
        "FROM events ORDER BY ts DESC, rowid DESC LIMIT ?",
        {limit}, readEvent);
}

std::int64_t Store::eventCount(FilingAction action) {
    const auto counts =
        db_->query("SELECT COUNT(*) FROM events WHERE action = ?", {actionText(action)},
                   [](const Row& row) { return row.integer(0); });
    return counts.empty() ? 0 : counts.front();
}

std::unordered_map<std::string, Store::FolderHistory> Store::filingHistory(
    std::optional<TimePoint> since) {
    // The query yields one value per row, so this pairs the map's key with its entry until the map
    // is built. GROUP BY gives each folder a single row, so emplace meets no duplicate key.
    struct HistoryRow {
        std::string folderID;
        FolderHistory history;
    };
    const auto rows = db_->query(
        "SELECT dest_folder_id, COUNT(*), MAX(ts) FROM events\n"
        "WHERE action = ? AND ts >= ? GROUP BY dest_folder_id",
        {actionText(FilingAction::filed), sinceTime(since)}, [](const Row& row) {
            return HistoryRow{row.text(0),
                              {row.integer(1), EpochSeconds::toTime(row.doubleValue(2))}};
        });
    std::unordered_map<std::string, FolderHistory> history;
    for (const HistoryRow& row : rows) history.emplace(row.folderID, row.history);
    return history;
}

bool Store::hasFilingFrom(const std::string& originalPath, TimePoint since) {
    return !db_->query("SELECT 1 FROM events WHERE action=? AND original_path=? AND ts>=?",
                       {actionText(FilingAction::filed), originalPath,
                        EpochSeconds::fromTime(since)},
                       [](const Row& row) { return row.integer(0); })
                .empty();
}

// --- Filings under way ---

void Store::noteStandIn(const StandIn& standIn) {
    db_->run(
        "INSERT OR REPLACE INTO stand_ins (copy_path, original_path, recorded_origin, noted_at) "
        "VALUES (?,?,?,?)",
        {standIn.copy, standIn.original, standIn.recordedOrigin,
         EpochSeconds::fromTime(standIn.notedAt)});
}

std::vector<Store::StandIn> Store::standIns() {
    return db_->query(
        "SELECT copy_path, original_path, recorded_origin, noted_at FROM stand_ins "
        "ORDER BY noted_at",
        {}, [](const Row& row) {
            return StandIn{row.text(0), row.text(1), row.text(2),
                           EpochSeconds::toTime(row.doubleValue(3))};
        });
}

void Store::clearStandIn(const std::string& copy) {
    db_->run("DELETE FROM stand_ins WHERE copy_path=?", {copy});
}

// --- Zips unpacked in parts ---

void Store::noteUnpacking(const std::string& zip, const std::string& stamp,
                          const std::string& workFolder) {
    // Notes with the same stamp are kept, so a zip unpacked through several work folders gathers
    // one row for each, and `unpackedItems` looks through them all. A new stamp drops the earlier
    // rows, and the transaction keeps a failed insert from losing them.
    inTransaction([&] {
        db_->run("DELETE FROM unpackings WHERE zip_path=? AND zip_stamp<>?", {zip, stamp});
        db_->run("INSERT OR REPLACE INTO unpackings (work_folder, zip_path, zip_stamp) "
                 "VALUES (?,?,?)",
                 {workFolder, zip, stamp});
    });
}

// Matches filed events whose original path starts with a noted work folder plus "/". For "/w/z1"
// the first 6 characters are compared with "/w/z1/": "/w/z1/a.pdf" matches and yields "a.pdf",
// while "/w/z10/a.pdf" does not. Comparing with substr takes "%" and "_" in folder names
// literally, where LIKE would not.
std::set<std::string> Store::unpackedItems(const std::string& zip, const std::string& stamp) {
    // An item's filing records where it lay: directly in the work folder it was unpacked into.
    const std::vector<std::string> origins = db_->query(
        "SELECT e.original_path FROM events e JOIN unpackings u "
        "ON substr(e.original_path, 1, length(u.work_folder) + 1) = u.work_folder || '/' "
        "WHERE u.zip_path=? AND u.zip_stamp=? AND e.action=?",
        {zip, stamp, actionText(FilingAction::filed)}, [](const Row& row) { return row.text(0); });
    std::set<std::string> items;
    for (const std::string& origin : origins) items.insert(Path::lastComponent(origin));
    return items;
}

void Store::forgetUnpacking(const std::string& zip) {
    db_->run("DELETE FROM unpackings WHERE zip_path=?", {zip});
}

// --- Folder index ---

void Store::upsertFolder(const IndexedFolder& folder) {
    db_->run(upsertFolderStatement, folderValues(folder));
}

void Store::upsertFolders(const std::vector<IndexedFolder>& folders) {
    // One statement compiled once for the whole list: indexing a place writes thousands.
    std::vector<std::vector<Value>> rows;
    // The rows are encoded before the transaction starts, so the database's lock is held for the
    // writing and not for the conversion.
    rows.reserve(folders.size());
    for (const IndexedFolder& folder : folders) rows.push_back(folderValues(folder));
    inTransaction([&] { db_->runEach(upsertFolderStatement, rows); });
}

// Needed because an upsert leaves a stored folder's keywords alone. An unknown folder id matches
// no row and changes nothing.
void Store::setKeywords(const std::vector<std::string>& keywords, const std::string& folderID) {
    db_->run("UPDATE folders SET keywords=? WHERE id=?", {encodeKeywords(keywords), folderID});
}

// Collects the pages of `eachFolder`, so the list is not a snapshot of one moment: another thread
// may change folders between two pages.
std::vector<IndexedFolder> Store::allFolders() {
    std::vector<IndexedFolder> folders;
    eachFolder([&](IndexedFolder folder) { folders.push_back(std::move(folder)); });
    return folders;
}

void Store::eachFolder(const std::function<void(IndexedFolder)>& take) {
    // A page at a time, so that a long read leaves the database to the other threads between
    // pages (the window showing at start-up reads it while the index loads), and the folders are
    // handed over outside its lock. Rows keep their rowid when they are updated, and a row stored
    // meanwhile comes after the ones read.
    constexpr std::int64_t pageSize = 1000;
    // Continues from the last rowid seen instead of skipping a number of rows, so a row deleted
    // between pages does not shift the next page past a folder still unread.
    const std::string page =
        std::string(folderColumns) + " WHERE rowid>? ORDER BY rowid LIMIT " + std::to_string(pageSize);
    std::int64_t after = 0;  // rowids are positive
    while (true) {
        std::int64_t last = after;
        // The reader records each row's rowid as it goes, and ORDER BY makes the final one the
        // highest of the page. With no rows, `last` keeps the value of `after`.
        std::vector<IndexedFolder> read = db_->query(page, {after}, [&](const Row& row) {
            last = row.integer(folderRowID);
            return readFolder(row);
        });
        // A short page marks the end. With 2500 folders the pages hold 1000, 1000 and 500; with
        // exactly 2000 a third, empty page is read before the loop stops.
        const bool more = static_cast<std::int64_t>(read.size()) == pageSize;
        // The query has returned by now, so `take` may be slow or call the store itself. An
        // exception from it ends the read, and the remaining folders are not handed over.
        for (IndexedFolder& folder : read) take(std::move(folder));
        if (!more) break;
        after = last;
    }
}

std::optional<IndexedFolder> Store::folder(const std::string& id) {
    auto folders = db_->query(std::string(folderColumns) + " WHERE id=?", {id}, readFolder);
    if (folders.empty()) return std::nullopt;
    return std::move(folders.front());
}

// The ids are gathered in full before the first delete, so no row is removed under a running read,
// and a folder another thread adds afterwards is not considered. An empty `keep` removes every
// folder found for the place.
void Store::pruneFoldersNotIn(const std::unordered_set<std::string>& keep,
                              const std::string& rootID) {
    const auto ids = db_->query("SELECT id FROM folders WHERE root_id=?", {rootID},
                                [](const Row& row) { return row.text(0); });
    for (const std::string& id : ids) {
        if (keep.contains(id)) continue;
        db_->run("DELETE FROM folders WHERE id=?", {id});
    }
}

std::vector<std::string> Store::folderIDs(const std::string& rootID, const std::string& inside) {
    const auto text = [](const Row& row) { return row.text(0); };
    if (inside.empty()) return db_->query("SELECT id FROM folders WHERE root_id=?", {rootID}, text);
    // The paths below `inside` are those from "inside/" up to, not including, "inside0" ("0"
    // follows "/"): compared bytewise, as stored text is, unlike LIKE, which reads "%" and "_"
    // in folder names as wildcards. The folder and the range are two searches of the place-and-
    // path index: with the two joined by OR, every row of the place would be read.
    const std::string below = Path::appending(inside, "");
    // For "/a/b" the range runs from "/a/b/" up to "/a/b0". It holds "/a/b/c" but neither
    // "/a/b-x", as "-" sorts before "/", nor "/a/bc", as "c" sorts after "0".
    std::string after = below;
    after.back() = '0';
    // The folder's own path is shorter than "inside/" and sorts before it, so the two halves
    // cannot return the same row and UNION ALL needs no duplicate check. The numbered parameters
    // let both halves use the one bound place id.
    return db_->query(
        "SELECT id FROM folders WHERE root_id=?1 AND path=?2 UNION ALL "
        "SELECT id FROM folders WHERE root_id=?1 AND path>=?3 AND path<?4",
        {rootID, inside, below, after}, text);
}

void Store::removeFolders(const std::vector<std::string>& ids) {
    // With nothing to delete, the lock is not taken and no transaction is opened.
    if (ids.empty()) return;
    std::vector<std::vector<Value>> rows;
    rows.reserve(ids.size());
    for (const std::string& id : ids) rows.push_back({id});
    inTransaction([&] { db_->runEach("DELETE FROM folders WHERE id=?", rows); });
}

// Reads back what `encodeKeywords` wrote, so a keyword that itself contains a line feed returns as
// two. For "tax\n\n bill" the pieces are "tax", an empty one that is dropped, and " bill", which
// is trimmed to "bill". An empty text gives an empty list.
std::vector<std::string> Store::decodeKeywords(std::string_view text) {
    std::vector<std::string> keywords;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view piece = Text::trimmedBlanks(text.substr(start, end - start));
        if (!piece.empty()) keywords.emplace_back(piece);
        start = end + 1;
    }
    return keywords;
}

// --- Learning ---

void Store::recordFilingWords(const std::string& eventID, const std::set<std::string>& words) {
    db_->run("INSERT OR REPLACE INTO filing_words (event_id, words) VALUES (?,?)",
             {eventID, encodeWords(words)});
}

std::vector<Store::FilingWords> Store::filingWords(std::optional<TimePoint> since) {
    // Parameters are bound in the order their marks appear in the text, so the put-back action of
    // the inner query comes before the filed action. With a filing at 100, a put-back at 200 and
    // another filing at 300, last_ts is 200: the first is left out, the second kept. A put-back at
    // the very same time does not cancel a filing. The LEFT JOINs keep filings that have no stored
    // words or no put-back.
    return db_->query(
        // A filing counts unless a put-back of the same name from the same folder came after it:
        // the latest put-back of each name and folder is found once and joined, where asking
        // for a later one row by row costs a scan of all events per filing.
        "SELECT e.dest_folder_id, e.source_name, w.words FROM events e\n"
        "LEFT JOIN filing_words w ON w.event_id = e.id\n"
        "LEFT JOIN (SELECT source_name, dest_folder_id, MAX(ts) AS last_ts FROM events\n"
        "    WHERE action = ? GROUP BY source_name, dest_folder_id) u\n"
        "  ON u.source_name = e.source_name AND u.dest_folder_id = e.dest_folder_id\n"
        "WHERE e.action = ? AND e.ts >= ? AND (u.last_ts IS NULL OR u.last_ts <= e.ts)",
        {actionText(FilingAction::undone), actionText(FilingAction::filed), sinceTime(since)},
        [](const Row& row) {
            const std::string stored = row.text(2);
            return FilingWords{
                row.text(0), row.text(1),
                stored.empty() ? std::nullopt : std::optional(splitAtSpaces(stored))};
        });
}

void Store::recordGuess(const std::string& eventID, const std::string& folderID, bool sure) {
    // The flag is stored as a number because `guessRecord` selects with sure = 1.
    db_->run("INSERT OR REPLACE INTO guesses (event_id, folder_id, sure) VALUES (?,?,?)",
             {eventID, folderID, std::int64_t{sure ? 1 : 0}});
}

// The comparison yields 1 or 0 in SQLite, so its sum counts the matches: three sure guesses of
// which two named the right folder give {2, 3}. SUM over no rows is NULL, which COALESCE turns
// into 0. The inner join leaves out guesses whose event is not stored.
Store::GuessRecord Store::guessRecord() {
    const auto records = db_->query(
        "SELECT COALESCE(SUM(e.dest_folder_id = g.folder_id), 0), COUNT(*)\n"
        "FROM guesses g JOIN events e ON e.id = g.event_id\n"
        "WHERE g.sure = 1 AND e.action = ?",
        {actionText(FilingAction::filed)}, [](const Row& row) {
            return GuessRecord{row.integer(0), row.integer(1)};
        });
    return records.empty() ? GuessRecord{} : records.front();
}

// --- Resets ---

void Store::forgetLearned(const std::vector<IndexedFolder>& folders) {
    inTransaction([&] {
        // The upsert below does not touch these three columns of a stored folder, so they have to
        // be cleared here, for every folder and not just the given ones. A given folder that is
        // not stored yet is inserted with the values it carries, which is why the caller resets
        // them first.
        db_->run("UPDATE folders SET keywords='', filed_count=0, last_filed_at=NULL");
        std::vector<std::vector<Value>> rows;
        rows.reserve(folders.size());
        for (const IndexedFolder& folder : folders) rows.push_back(folderValues(folder));
        db_->runEach(upsertFolderStatement, rows);
        db_->run("DELETE FROM guesses");
        db_->run("DELETE FROM filing_words");
    });
}

// A table has to be named here to be emptied. The stand_ins table is not, so `standIns` still
// returns its notes afterwards.
void Store::clearEverything() {
    db_->exec(
        "DELETE FROM folders; DELETE FROM events; DELETE FROM guesses; DELETE FROM filing_words; "
        "DELETE FROM filed_items; DELETE FROM unpackings;");
}

}  // namespace qv
