#pragma once
// The one place where documents move on disk: files an item (a file or a folder) into a
// destination folder under a free name, records the filing through the store, puts a filing
// back, and at start-up finishes the moves a previous run left unfinished.
//
// Guarantees:
// - An item at the target is never replaced: every move is the file system's move that refuses
//   to replace (FileSystem::moveNoReplace; across file systems a copy that is removed when it
//   fails). Choosing a free name and moving are two steps; when another item takes the chosen
//   name in between, nothing is replaced and the next free name is chosen (a bounded number of
//   times, then the move fails with `copyFailed`).
// - No item sits in a folder without a record that can put it back: when the move succeeded but
//   recording failed, the item is moved back (beside any item that has since taken its old
//   name) before the store's error is thrown. Should that move fail too, the item stays where
//   it went, `unrecorded` names it, and its note in the journal keeps it for the next start.
// - Every move is noted in the journal before it starts and the note cleared once recorded, so
//   that after a crash at any point `finishInterrupted` leaves each item in one place, and
//   recorded wherever it was moved.
// - A filing can be put back once, and only while the item it moved is still at its place (the
//   same file system item and size, where the filing recorded them).
// - A document still being written is never filed incomplete: a document that a process holds
//   open for writing (or, where the system cannot tell, that was written to within the settle
//   time) is not moved (`stillBeingWritten`), and a copy across file systems whose source
//   changed in any way, or was held open for writing, before the original was removed is
//   dropped, the original kept whole (`stillBeingWritten` too). The caller files it again later;
//   a document whose writer has closed it is filed at once.
//
// Threads: any thread; calls may run concurrently (the store orders its statements).

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/FilingEvent.h"
#include "model/IndexedFolder.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "storage/FilingJournal.h"
#include "support/Clock.h"

namespace qv {

class Store;

class FileMover final {
public:
    // The file mover's error; what() is the readable description.
    class MoveError : public std::runtime_error {
    public:
        enum class Kind : std::uint8_t {
            copyFailed,          // "Couldn't move the file: " + the system's message
            sourceMissing,       // "The file no longer exists."
            destinationMissing,  // "That folder no longer exists."
            alreadyPutBack,      // "This filing was already put back."
            // "<path> was moved, but the move couldn't be recorded (" + the system's message +
            // ") or undone. It stays there and is recorded at the next start."
            unrecorded,
            // "<path> isn't the item that was filed there any more, so it was left where it is."
            notFiledItem,
            // "<name> is still being written, so it stays where it is until it is complete."
            // Nothing moved; the same call succeeds once the item's writer has closed it (where
            // the system cannot tell, once it has been left alone for the settle time), so a
            // caller waits and tries again.
            stillBeingWritten,
        };
        // `systemMessage` is used by `copyFailed` and `unrecorded`, `path` (where the item is)
        // by `unrecorded`, `notFiledItem` and `stillBeingWritten` (which names only its last
        // component).
        explicit MoveError(Kind kind, const std::string& systemMessage = {}, std::string path = {});
        Kind kind() const { return kind_; }
        const std::string& path() const { return path_; }

    private:
        Kind kind_;
        std::string path_;
    };

    // What `finishInterrupted` found.
    struct Recovery {
        std::vector<FilingEvent> recorded;  // moves found done, now recorded
        std::size_t leftUndone = 0;         // moves found not done: nothing had moved
        // Moves done whose events still cannot be stored (`unrecorded`, naming where each item
        // is); their notes stay for the next start.
        std::vector<MoveError> unrecorded;
    };

    // How long the mover remembers the paths it produced (see `producedRecently`).
    static constexpr std::chrono::seconds ownMovesMemory{10};

    // How long a document must have gone unwritten before it is filed where the system cannot
    // tell whether a process holds it open for writing (FileSystem::Writers::unknown): a browser
    // or a scanner writes a file it is saving at least this often, and a file it finished is not
    // touched again.
    static constexpr std::chrono::seconds settleTime{2};

    // Whether `file` checks that the document has settled: a document from outside may still be
    // being written; an item this application has just written whole itself (an entry of an
    // unpacked archive) need not wait.
    enum class SettleCheck : std::uint8_t { required, skipped };

    // `journal` notes the moves under way; `clock` gives the events' times and ages the memory
    // of own moves; `files` looks at, names and moves the items, and tells who writes them.
    // `settle` is the time a document must have gone unwritten before it is filed where `files`
    // cannot tell whether a writer holds it open (`settleTime` in the application; zero, for
    // tools and tests that write the documents themselves, files such a document at once). The
    // file times it is compared with come from the system's wall clock, so it is measured on
    // that clock too.
    FileMover(std::shared_ptr<Store> store, std::shared_ptr<const FilingJournal> journal,
              std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
              std::shared_ptr<const FileSystem> files = FileSystem::local(),
              std::chrono::milliseconds settle = std::chrono::milliseconds::zero());

    // Moves the item at `item` into `folder.path` under `resolvedName(item, folder.path,
    // renameTo)`, then records a `filed` event (new UUID, the time after the move, the item's old
    // file name, the folder's id and display path, the new and the old full path) and counts the
    // filing on the folder. Returns the event.
    // `recordedOrigin`, when given, is recorded as the old full path (and its last component as
    // the old file name) in place of `item`'s: for an item that stands in for another, such as a
    // shrunk copy of a caught file, so that a put-back returns it where the other one was.
    // With `settleCheck` required, the document must have settled (`requireSettled`): the one at
    // `recordedOrigin` when given (a stand-in is as complete as the document it was made from),
    // else `item`.
    // Throws MoveError: `sourceMissing` when nothing is at `item`; `destinationMissing` when
    // `folder.path` is not a folder; `stillBeingWritten` when the document has not settled, or
    // changed while it was copied to another file system (nothing moved); `copyFailed` when the
    // move, or noting it in the journal, fails (nothing moved); `unrecorded` when recording and
    // moving back both failed. Throws the store's error when recording fails, after moving the
    // item back to where `item` was.
    FilingEvent file(const std::string& item, const IndexedFolder& folder,
                     const std::optional<std::string>& renameTo = std::nullopt,
                     const std::optional<std::string>& recordedOrigin = std::nullopt,
                     SettleCheck settleCheck = SettleCheck::required);

    // True when the item at `path` is still being written: a file (a link: the file it leads
    // to) that a process holds open for writing, or, where the system cannot tell, that was
    // written within the settle time (a time too far in the future tells nothing); a folder whose
    // own time or that of an item below it is that recent, or that holds such a file. False
    // when nothing is at `path`. Reads only the items' status and asks the kernel
    // (FileSystem::writersOf): microseconds per file.
    bool stillBeingWritten(const std::string& path) const;

    // Returns when the item at `path` is not `stillBeingWritten`, or nothing is there. Throws
    // MoveError `stillBeingWritten` naming `path` otherwise.
    void requireSettled(const std::string& path) const;

    // Returns when the file at `path` is still `version` (the same file, size and time: as it
    // was when a copy of it was begun) and is not `stillBeingWritten`, or when nothing is at
    // `path`. Throws MoveError `stillBeingWritten` naming `path` otherwise: what was made of the
    // file does not hold all of it, so the file must not be removed.
    void requireUnchanged(const std::string& path, const std::optional<FileStamp>& version) const;

    // Moves the item filed by `event` (at `event.movedToPath`) back to `event.originalPath`, or
    // beside it under a free name when that name is taken, recreating missing folders on the way;
    // then records an `undone` event (new UUID, the time after the move, the name and folder
    // fields of `event`, where the item went, and `event.movedToPath` as its original path).
    // The folder's filing count is not changed. Returns the new event.
    // Throws MoveError: `alreadyPutBack` when a later `undone` event came from
    // `event.movedToPath`; `sourceMissing` when nothing is at `event.movedToPath`;
    // `notFiledItem` when the item there is not the one the filing recorded (a filing recorded
    // without its item's identity is put back whatever is there); `stillBeingWritten` when it
    // changed while it was copied to another file system; `copyFailed` when the move, or
    // noting it, fails; `unrecorded` when recording and moving back both failed. Throws the
    // store's error when recording fails, after moving the item again to where it was filed.
    FilingEvent undo(const FilingEvent& event);

    // Finishes the moves the journal holds notes of, left by a run that stopped in the middle.
    // Each item is left in one place: where nothing moved, the note is dropped; where the item
    // reached its target (a copy across file systems that was complete, its original still in
    // place, counts as reached, and the original is removed) the event is stored, with the
    // item's identity and, for a filing, counted on the folder. Partial copies the moves left in
    // the folders they name are removed. Call at start-up, before anything is filed.
    // Never throws: a move whose event cannot be stored keeps its note and is listed; a count
    // that cannot be stored is logged (support/FailureLog.h).
    Recovery finishInterrupted();

    // True when `path` is where this mover filed or put back an item within the last
    // `ownMovesMemory`, so that a watcher's report of it can be recognised as the system's own.
    bool producedRecently(std::string_view path) const;

    // The final free name for `item` in `folder`: `chosenName`, made free by
    // FileSystem::freeName with the extension kept apart unless the item is a folder.
    std::string resolvedName(const std::string& item, const std::string& folder,
                             const std::optional<std::string>& renameTo) const;

    // A name safe for the file system: each of / \ : ? % * | " < > becomes "-", each control
    // character (line breaks and tabs included) becomes a space, each bidirectional control is
    // removed (`withoutDirectionControls`), then spaces are trimmed from both ends. Nothing else
    // changes. May be empty.
    static std::string sanitize(std::string_view text);

    // `text` without the invisible characters that reorder the text around them (U+061C,
    // U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069): in a name they can make
    // "invoice<U+202E>fdp.exe" show as "invoiceexe.pdf", hiding what the file is.
    static std::string withoutDirectionControls(std::string_view text);

private:
    // Moves `entry.item` into `folder` under a free form of `name`, noting the move (with
    // `entry.event.movedToPath` set to the chosen path) before it starts. Returns the target.
    // Throws MoveError `stillBeingWritten` when the item changed while it was copied, else
    // `copyFailed`, when it did not happen; the note is then cleared.
    std::string moveNoted(FilingJournal::Entry& entry, const std::string& folder,
                          const std::string& name);
    // Stores `entry.event` (with the identity of the item at its target when filed) and clears
    // its note. When storing fails, `moveBack` is tried: on success the note is cleared and the
    // store's error rethrown; otherwise the note stays and MoveError `unrecorded` is thrown.
    void record(const FilingJournal::Entry& entry,
                const std::function<std::error_code()>& moveBack);
    // The identity of the item at `path` itself, or none when nothing is there.
    std::optional<ItemIdentity> identityAt(const std::string& path) const;
    // Finishes one interrupted move for `finishInterrupted`.
    void finish(const FilingJournal::Entry& entry, Recovery& recovery);
    // True when the item at `target` is the complete copy that a move of the item at `item`
    // across file systems put in place before it was cut short (a file of the same bytes, or a
    // folder: a copy is put in place only whole); what the copy holds is then removed at `item`,
    // as the move would have done.
    bool finishCopy(const std::string& item, const std::string& target) const;

    // The name `item` is filed under before it is made free: the sanitised rename text (when
    // given and not empty after sanitising, else the item's own name without its extension)
    // followed by the item's extension (none for a folder), without direction controls (an own
    // name that is nothing else keeps them), cut to fit a folder (Path::fitted).
    std::string chosenName(const std::string& item,
                           const std::optional<std::string>& renameTo) const;

    // Adds `path` to the own moves, or takes it out again when the move was undone.
    void remember(const std::string& path);
    void forget(const std::string& path);

    const std::shared_ptr<Store> store_;
    const std::shared_ptr<const FilingJournal> journal_;
    const std::shared_ptr<const Clock> clock_;
    const std::shared_ptr<const FileSystem> files_;
    const std::chrono::milliseconds settle_;
    mutable std::mutex ownMovesMutex_;
    mutable std::deque<std::pair<TimePoint, std::string>> ownMoves_;  // guarded by ownMovesMutex_
};

}  // namespace qv
